// The plain parsers of what arrives from outside: request paths, queries, bodies and rules files.
#include "server/db/Request.h"
#include "server/rules/Rules.h"

#include <gtest/gtest.h>

namespace {

using server::db::ParseJsonBody;
using server::db::ParseQuery;
using server::db::ParseRequestPath;

// Each row goes through ParseRequestPath with a limit of 512 bytes. A status of 0 means the path
// must be accepted and its decoded keys must match in order; any other status is the refusal
// expected, and the row's keys are then not compared.
TEST(RequestPath, KeysComeOutDecodedAndCheckedOneByOne) {
    struct Case {
        const char* raw;
        int status;   // 0: accepted
        std::vector<std::string> keys;
    };
    // One slash, 600 letters and the five bytes of .json make 606, over the limit of 512, so its
    // row expects 414. The string has a name because the table keeps only a pointer to its
    // characters.
    const std::string longPath = "/" + std::string(600, 'a') + ".json";
    const Case cases[] = {
        {"/.json", 0, {}},
        {"/version.json", 0, {"version"}},
        {"/rank/UID.json", 0, {"rank", "UID"}},
        {"/rank/.json", 0, {"rank"}},
        {"/rank/%EC%B2%A0.json", 0, {"rank", "철"}},
        {"/rank/a%20b.json", 0, {"rank", "a b"}},
        {"/rank", 404, {}},
        {"/rank.jso", 404, {}},
        {"/rank.json/x", 404, {}},
        {"rank.json", 400, {}},
        {"/../rank.json", 400, {}},
        {"/rank/...json", 400, {}},
        {"/rank/%2e%2e.json", 400, {}},
        {"/rank/%2E.json", 400, {}},
        {"/rank/a%00b.json", 400, {}},
        {"/rank/a%0Ab.json", 400, {}},
        {"/rank/a%2Fb.json", 400, {}},
        {"/rank//x.json", 400, {}},
        {"/rank/a$b.json", 400, {}},
        {"/rank/a%5Bb.json", 400, {}},
        {"/rank/%zz.json", 400, {}},
        {"/rank/%4.json", 400, {}},
        {"/rank/%FF.json", 400, {}},
        {longPath.c_str(), 414, {}},
    };
    for (const Case& c : cases) {
        auto r = ParseRequestPath(c.raw, 512);
        if (c.status == 0) {
            ASSERT_TRUE(r.ok()) << c.raw << ": " << r.error->message;
            EXPECT_EQ(r.value.keys, c.keys) << c.raw;
        } else {
            // Ends the test if a bad path was accepted, because the next line dereferences the
            // error.
            ASSERT_FALSE(r.ok()) << c.raw;
            EXPECT_EQ(r.error->status, c.status) << c.raw;
        }
    }
}

TEST(RequestQuery, FiltersAreJsonValuesAndNeedAnOrder) {
    // %22 is an encoded double quote, so orderBy arrives as a JSON text and comes out without its
    // quotes; auth is taken as plain text, not as JSON.
    auto ok = ParseQuery("orderBy=%22score%22&limitToLast=1000&auth=T0k-en_");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(*ok.value.orderBy, "score");
    EXPECT_EQ(*ok.value.limitToLast, 1000u);
    EXPECT_EQ(*ok.value.auth, "T0k-en_");
    EXPECT_EQ(ok.value.Canonical().find("T0k"), std::string::npos);   // the cache key holds no token

    auto eq = ParseQuery("orderBy=\"username\"&equalTo=%22%EC%B2%A0%EC%88%98%22");
    ASSERT_TRUE(eq.ok());
    EXPECT_EQ(*eq.value.equalTo, "철수");
    auto range = ParseQuery("orderBy=%22score%22&startAt=10&endAt=20.5");
    ASSERT_TRUE(range.ok());
    EXPECT_EQ(*range.value.startAt, 10);
    EXPECT_EQ(*range.value.endAt, 20.5);

    // Among the refusals are a value that is not JSON, a slash in the child name, a repeated
    // parameter, a limit without orderBy, a limit that is zero, negative or written with an
    // exponent, both limits together, equalTo beside startAt, and an unknown parameter.
    for (const char* bad : {"orderBy=score", "orderBy=%22a/b%22", "orderBy=%22score%22&orderBy=%22score%22",
                            "limitToLast=5", "orderBy=%22score%22&limitToLast=0", "orderBy=%22score%22&limitToLast=-1",
                            "orderBy=%22score%22&limitToLast=1e3", "orderBy=%22score%22&limitToFirst=1&limitToLast=1",
                            "orderBy=%22score%22&equalTo=nope", "orderBy=%22score%22&equalTo={}",
                            "orderBy=%22score%22&equalTo=1&startAt=0", "print=pretty", "orderBy=%22score%22&limitToLast=%",
                            "x%00=1"}) {
        auto r = ParseQuery(bad);
        EXPECT_FALSE(r.ok()) << bad;
        if (!r.ok()) {
            EXPECT_EQ(r.error->status, 400) << bad;
        }
    }
}

TEST(RequestBody, SizeAndDepthAreBoundedBeforeParsing) {
    server::db::BodyLimits limits{.maxBytes = 100, .maxDepth = 3};
    // Two objects and one array reach exactly the depth of 3; the next line adds one more array,
    // which makes 4 and is refused.
    EXPECT_TRUE(ParseJsonBody(R"({"a":{"b":[1]}})", limits).ok());
    EXPECT_EQ(ParseJsonBody(R"({"a":{"b":[[1]]}})", limits).error->status, 400);
    EXPECT_TRUE(ParseJsonBody(R"({"a":"[[[[[[[["})", limits).ok());   // brackets inside a text do not nest
    // The escaped quote does not end the text, so the brackets after it still do not count as
    // depth.
    EXPECT_TRUE(ParseJsonBody(R"({"a":"\"[[[[[[[["})", limits).ok());
    // 101 blanks pass the limit of 100 by one byte. The 413 shows that size is judged first, since
    // blanks alone are not valid JSON and would give 400.
    EXPECT_EQ(ParseJsonBody(std::string(101, ' '), limits).error->status, 413);
    EXPECT_EQ(ParseJsonBody("{\"a\":", limits).error->status, 400);
    EXPECT_EQ(ParseJsonBody("\"\xff\"", limits).error->status, 400);
    EXPECT_EQ(ParseJsonBody("", limits).error->status, 400);
    // 100000 brackets fit in the 1048576 bytes allowed here, so size cannot be the reason for this
    // refusal.
    const std::string deep(100000, '[');
    EXPECT_EQ(ParseJsonBody(deep, {.maxBytes = 1 << 20, .maxDepth = 32}).error->status, 400);
}

TEST(RulesFile, TheShippedRulesReadAndBrokenOnesAreNamed) {
    auto shipped = server::rules::Rules::Parse(server::rules::DefaultRulesText());
    ASSERT_TRUE(shipped.ok()) << shipped.error->message;
    const server::db::DbPath rank{{"rank"}};
    EXPECT_EQ(shipped.value.IndexesAt(rank), (std::vector<std::string>{"score", "username"}));
    EXPECT_TRUE(shipped.value.CanRead({{"version"}}, std::nullopt));
    EXPECT_FALSE(shipped.value.CanWrite({{"version"}}, std::string("anyone")));
    // The second argument is the signed-in id: U1 may write below rank/U1, while U2 may not write
    // U1's entry and U1 may not write the whole of rank.
    EXPECT_TRUE(shipped.value.CanWrite({{"rank", "U1", "score"}}, std::string("U1")));
    EXPECT_FALSE(shipped.value.CanWrite({{"rank", "U1"}}, std::string("U2")));
    EXPECT_FALSE(shipped.value.CanWrite({{"rank"}}, std::string("U1")));
    // An empty key list is the root, which stays unreadable even with an id given.
    EXPECT_FALSE(shipped.value.CanRead({{}}, std::string("U1")));

    struct Case {
        const char* text;
        const char* mentions;
    };
    const Case broken[] = {
        {"", "not valid JSON"},
        {"[]", "one object"},
        {R"({"rules": {}, "more": 1})", "one object"},
        {R"({"rules": {".read": "sometimes"}})", "unknown rule"},
        {R"({"rules": {"a": {".write": "auth.uid == $who"}}})", "names no '$' key"},
        {R"({"rules": {"$a": {}, "$b": {}}})", "at most one"},
        {R"({"rules": {"$a": {"$a": {}}}})", "already taken"},
        {R"({"rules": {"a": {".validate": {"type": "colour"}}}})", "unknown type"},
        {R"({"rules": {"a": {".validate": {"maxLength": -1}}}})", "whole number"},
        {R"({"rules": {"a": {".validate": {"shiny": true}}}})", "unknown check"},
        {R"({"rules": {"a": {".indexOn": ["x/y"]}}})", "not a child key"},
        {R"({"rules": {"a": {".indexOn": 3}}})", "child name"},
        {R"({"rules": {"l": {"$e": {"n": {".validate": {"unique": true}}}}}})", ".indexOn"},
        {R"({"rules": {"a.b": {}}})", "is not a key"},
        {R"({"rules": {".sometimes": true}})", "is not a key"},
    };
    for (const Case& c : broken) {
        auto r = server::rules::Rules::Parse(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        // Only a part of the message is looked for, so the rest of its wording can change, while a
        // file refused for a different reason still fails the test.
        EXPECT_NE(r.error->message.find(c.mentions), std::string::npos) << c.text << " -> " << r.error->message;
    }
}

}  // namespace
