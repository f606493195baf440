// Bad input and attacks over loopback: each gets a clear status and a JSON error, changes nothing,
// and the server keeps serving.
#include "ServerFixture.h"

#include <thread>

namespace {

using servertest::Response;
using servertest::Socket;

// Signs in three users and gives each a rank entry, so a test can set a valid owner, another valid
// user and a withdrawn token against known data. After SetUp the scores are all 5 and the version
// is 4, values the tests below compare with.
class AttackTest : public servertest::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        a = SignIn();
        b = SignIn();
        revoked = SignIn();
        // Comparing addresses picks the name for each user. The names must differ, since a name
        // already taken is refused with 409.
        for (const User* u : {&a, &b, &revoked}) {
            const std::string name = u == &a ? "Alpha" : u == &b ? "Bravo" : "Revoked";
            ASSERT_EQ(Request("PUT", "/rank/" + u->uid + ".json?auth=" + u->token,
                              R"({"username":")" + name + R"(","score":5,"rebirth":1})").status, 200);
        }
        std::string error;
        // Set through the backend, because over HTTP a write to version is refused even with a
        // user's token.
        ASSERT_TRUE(backend->SetVersion(4, error));
        // Revoking comes last: the PUT above still needs this user's token to work. The entry
        // stays behind, so a later refusal on it can only be due to the token.
        backend->Revoke(revoked.uid);
    }
    // Reads the database directly rather than over HTTP, where a read of the root is answered with
    // 401.
    nlohmann::json Everything() { return backend->database().AdminRead({}); }

    // Puts this run's tokens and user ids into a text, as they are not known when the case table
    // is written. "/rank/{B}.json?auth={TA}" becomes B's path with A's token. The braces are part
    // of each placeholder, so "{A}" does not match inside "{TA}".
    std::string Fill(std::string text) {
        auto replace = [&](const std::string& what, const std::string& with) {
            // The search starts again from the front after each replacement, so a value must never
            // contain its own placeholder or the loop would not end.
            for (std::size_t at; (at = text.find(what)) != std::string::npos;) text.replace(at, what.size(), with);
        };
        replace("{TA}", a.token);
        replace("{TB}", b.token);
        replace("{TR}", revoked.token);
        replace("{A}", a.uid);
        replace("{B}", b.uid);
        replace("{R}", revoked.uid);
        return text;
    }

    User a, b, revoked;
};

// Sends each case over HTTP and then compares the whole database with a snapshot. Cases share one
// server and one state, which works in any order because none of them may change anything.
TEST_F(AttackTest, EveryRefusalIsClearAndChangesNothing) {
    struct Case {
        const char* what;
        const char* method;
        std::string target;
        std::string body;
        int status;
    };
    // 10240 characters: small enough to pass the body limit, so the expected status is 400 for the
    // name and not 413.
    const std::string name10k(10 * 1024, 'n');
    // 71680 spaces are not valid JSON either, so expecting 413 rather than 400 shows that size is
    // judged before content.
    const std::string big(70 * 1024, ' ');
    // The 20 opening and 20 closing brackets balance, so this is well-formed JSON and the 400
    // cannot come from a syntax error.
    const std::string deep = std::string(20, '[') + std::string(20, ']');
    // 401 is expected where no valid token is given, 403 where a valid token lacks the right. Each
    // case should have a single reason to fail: the taken name is written by B to B's own entry,
    // so only the name can be at fault. The score 2147483648 is one more than the largest signed
    // 32-bit integer.
    const Case cases[] = {
        {"a foreign write to rank/OTHER", "PATCH", "/rank/{B}.json?auth={TA}", R"({"score":999})", 403},
        {"a foreign delete", "DELETE", "/rank/{B}.json?auth={TA}", "", 403},
        {"a write to version with a token", "PUT", "/version.json?auth={TA}", "99", 403},
        {"a write to version without one", "PUT", "/version.json", "99", 401},
        {"a missing token", "PATCH", "/rank/{A}.json", R"({"score":999})", 401},
        {"a wrong token", "PATCH", "/rank/{A}.json?auth=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", R"({"score":999})", 401},
        {"a token of strange bytes", "PATCH", "/rank/{A}.json?auth=%00%FF%22", R"({"score":999})", 401},
        {"a revoked token", "PATCH", "/rank/{R}.json?auth={TR}", R"({"score":999})", 401},
        {"an oversized body", "PUT", "/rank/{A}.json?auth={TA}", big, 413},
        {"malformed JSON", "PATCH", "/rank/{A}.json?auth={TA}", R"({"score":)", 400},
        {"deeply nested JSON", "PUT", "/rank/{A}.json?auth={TA}", deep, 400},
        {"a path with ..", "GET", "/rank/../version.json", "", 400},
        {"a path with .. written", "PUT", "/rank/{A}/../{B}.json?auth={TA}", R"({"score":1})", 400},
        {"a path with %2e", "GET", "/rank/%2e%2e/version.json", "", 400},
        {"a path with %2E written", "PATCH", "/rank/%2E%2E/{B}.json?auth={TA}", R"({"score":1})", 400},
        {"a path with NUL", "GET", "/rank/a%00b.json", "", 400},
        {"a path with an escaped slash", "PATCH", "/rank/{A}%2F..%2F{B}.json?auth={TA}", R"({"score":1})", 400},
        {"a path without .json", "GET", "/rank", "", 404},
        {"a write without .json", "PATCH", "/rank/{A}?auth={TA}", R"({"score":1})", 404},
        {"a path too long", "GET", "/" + std::string(600, 'a') + ".json", "", 414},
        {"a query on a child with no index", "GET", "/rank.json?orderBy=%22rebirth%22&limitToLast=5", "", 400},
        {"an unknown query parameter", "GET", "/rank.json?orderBy=%22score%22&limitToLast=5&shallow=true", "", 400},
        {"a name of 10 KB", "PUT", "/rank/{A}.json?auth={TA}", R"({"username":")" + name10k + R"(","score":0,"rebirth":0})", 400},
        {"a name with a control character", "PATCH", "/rank/{A}.json?auth={TA}", R"({"username":"Al\u0007pha"})", 400},
        {"a name with a new line", "PATCH", "/rank/{A}.json?auth={TA}", R"({"username":"Al\npha"})", 400},
        {"a name with a colour tag", "PATCH", "/rank/{A}.json?auth={TA}", R"({"username":"<color=red>A</color>"})", 400},
        {"a name with spaces around it", "PATCH", "/rank/{A}.json?auth={TA}", R"({"username":" Alpha2 "})", 400},
        {"an empty name", "PATCH", "/rank/{A}.json?auth={TA}", R"({"username":""})", 400},
        {"a name that is a number", "PATCH", "/rank/{A}.json?auth={TA}", R"({"username":5})", 400},
        {"a name already taken", "PATCH", "/rank/{B}.json?auth={TB}", R"({"username":"Alpha"})", 409},
        {"a score as text", "PATCH", "/rank/{A}.json?auth={TA}", R"({"score":"999"})", 400},
        {"a negative score", "PATCH", "/rank/{A}.json?auth={TA}", R"({"score":-1})", 400},
        {"a score past 32 bits", "PATCH", "/rank/{A}.json?auth={TA}", R"({"score":2147483648})", 400},
        {"a score with a fraction", "PATCH", "/rank/{A}.json?auth={TA}", R"({"score":1.5})", 400},
        {"a score that is an object", "PATCH", "/rank/{A}.json?auth={TA}", R"({"score":{"v":1}})", 400},
        {"a rebirth count as text", "PATCH", "/rank/{A}.json?auth={TA}", R"({"rebirth":"1"})", 400},
        {"a member the entry does not have", "PATCH", "/rank/{A}.json?auth={TA}", R"({"admin":true})", 400},
        {"an entry that is not an object", "PUT", "/rank/{A}.json?auth={TA}", "5", 400},
        {"a key a path cannot hold", "PUT", "/rank/{A}.json?auth={TA}", R"({"a.b":1})", 400},
        {"an update of a place and a place inside it", "PATCH", "/rank/{A}.json?auth={TA}", R"({"score":1,"score/x":2})", 400},
        {"a score write without a user id, with a token", "PATCH", "/rank/.json?auth={TA}", R"({"score":1,"rebirth":0})", 403},
        {"a score write without a user id or a token", "PATCH", "/rank/.json", R"({"score":1,"rebirth":0})", 401},
        {"a write replacing the whole list", "PUT", "/rank.json?auth={TA}", "{}", 403},
        {"a read of the root", "GET", "/.json", "", 401},
        {"a write of the root", "PUT", "/.json?auth={TA}", "{}", 403},
        {"a database POST", "POST", "/rank.json?auth={TA}", R"({"score":1})", 405},
        {"a filter on a write", "PATCH", "/rank/{A}.json?auth={TA}&orderBy=%22score%22", R"({"score":1})", 400},
        {"a sign-in by GET", "GET", "/auth/anonymous", "", 405},
    };
    // Taken once, before the loop. If a case did change something, the later ones would fail too,
    // so the first failing trace names the culprit.
    const nlohmann::json before = Everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Response r = Request(c.method, Fill(c.target), Fill(c.body));
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_TRUE(r.json().is_object() && r.json().contains("error")) << r.body;
        EXPECT_EQ(Everything(), before);
        // Doubles as proof that the server still answers after each refusal.
        EXPECT_EQ(Get("/version.json").body, "4");
    }
}

// Writes raw bytes to a socket, since a normal client would not produce such requests. After each
// one an ordinary request must still succeed.
TEST_F(AttackTest, BrokenHttpIsRefusedAndTheServerKeepsServing) {
    const char* broken[] = {
        "NONSENSE\r\n\r\n",
        "GET\r\n\r\n",
        "GET /version.json HTTP/9.9\r\n\r\n",
        "GET /version.json HTTP/1.1\r\nX-Long: {LONG}\r\n\r\n",
        "PUT /version.json HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n",
    };
    const std::string longLine(20000, 'x');
    // Taken by value, so the long header can be filled into a copy; 6 is the length of "{LONG}".
    for (std::string text : broken) {
        if (auto at = text.find("{LONG}"); at != std::string::npos) text.replace(at, 6, longLine);
        // Cut to 60 characters to keep the 20000-character header out of the failure message.
        SCOPED_TRACE(text.substr(0, 60));
        {
            Socket s(port);
            s.Send(text);
            const std::string reply = s.ReadAll(3);
            // Closing without an answer is accepted. If there is an answer, it must start with a
            // 4xx status line; rfind with position 0 matches only at the start.
            if (!reply.empty()) {
                EXPECT_EQ(reply.rfind("HTTP/1.1 4", 0), 0u) << reply;
            }
        }
        EXPECT_EQ(Get("/version.json").status, 200);
    }
}

TEST_F(AttackTest, ASlowClientGetsATimeoutWhileOthersAreServed) {
    Socket slow(port);
    ASSERT_TRUE(slow.connected());
    // Announces 40 bytes but sends only the 9 of {"score":, so the server is left waiting for 31
    // more.
    slow.Send("PATCH /rank/" + a.uid + ".json?auth=" + a.token + " HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n{\"score\":");
    // While it hangs, other players are served at once.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Get("/version.json").status, 200);
    bool closed = false;
    const auto started = std::chrono::steady_clock::now();
    // Waits up to 5 seconds, longer than the 4 allowed below, so a late timeout is measured and
    // reported as late.
    Response r = servertest::ParseResponse(slow.ReadAll(5.0, &closed));
    EXPECT_TRUE(closed) << "the server should close a request that never ends";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(r.status, 408) << r.body;
    // Still the score from SetUp: the unfinished body was not applied.
    EXPECT_EQ(Get("/rank/" + a.uid + "/score.json").body, "5");

    // The same for a request whose head never ends, one byte at a time.
    Socket trickle(port);
    trickle.Send("GET /version.json HTTP/1.1\r\nX-Slow: ");
    bool trickleClosed = false;
    // At most 30 rounds of about 0.1 seconds, so some 3 seconds in all. A time limit that started
    // afresh with every byte would not run out here; the head as a whole has to be limited.
    for (int i = 0; i < 30 && !trickleClosed; ++i) {
        trickle.Send("a");
        trickle.ReadAll(0.1, &trickleClosed);
    }
    EXPECT_TRUE(trickleClosed);
    EXPECT_EQ(Get("/version.json").status, 200);
}

// Lowers the connection limit to 3 so that a test can fill the server with a handful of sockets.
class ConnectionLimitTest : public servertest::ServerTest {
protected:
    server::http::Limits TestLimits() override {
        auto limits = ServerTest::TestLimits();
        limits.maxConnections = 3;
        // Idle connections have to stay open until the refusal has been checked; if they closed
        // sooner, places would come free and the 503 would not appear.
        limits.keepAliveSeconds = 3;
        return limits;
    }
};

TEST_F(ConnectionLimitTest, MoreConnectionsThanTheLimitAreTurnedAwayThenServedAgain) {
    // Three kept-alive connections hold every place.
    std::vector<std::unique_ptr<Socket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<Socket>(port));
        held.back()->Send("GET /version.json HTTP/1.1\r\nHost: x\r\n\r\n");
        // Reading each reply before opening the next socket makes sure the connection has been
        // accepted and holds its place.
        EXPECT_EQ(servertest::ParseResponse(held.back()->ReadResponse(3)).status, 200);
    }
    // Needs a fourth connection while all three places are taken.
    Response over = Get("/version.json");
    EXPECT_EQ(over.status, 503);
    EXPECT_TRUE(over.json().contains("error")) << over.body;
    // The held connections still work.
    held[0]->Send("GET /version.json HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(servertest::ParseResponse(held[0]->ReadResponse(3)).status, 200);
    // Destroying the sockets gives up their places.
    held.clear();
    Response again;
    // The server may notice the closed sockets a little later, so this retries up to 50 times with
    // 20 ms pauses, about a second of sleeping.
    for (int i = 0; i < 50 && again.status != 200; ++i) {
        again = Get("/version.json");
        if (again.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(again.status, 200);
}

// Sends secrets by each route used here (JSON body, Authorization header, query string) and then
// searches every log line for them.
TEST_F(AttackTest, TheRequestLogHoldsNoTokenAndNoPassword) {
    const std::string password = "correct horse battery staple";
    Request("POST", "/games/register", R"({"name":"logcheck","password":")" + password + R"("})");
    Response signin = Request("POST", "/games/signin", R"({"name":"logcheck","password":")" + password + R"("})");
    const std::string gamesToken = signin.json().value("token", "");
    // An empty token would be found in every line, because searching for an empty string always
    // succeeds, so the test stops here instead.
    ASSERT_FALSE(gamesToken.empty()) << signin.body;
    Request("GET", "/games/saves/cloudGameData", "", "Authorization: Bearer " + gamesToken + "\r\n");
    Request("PATCH", "/rank/" + a.uid + ".json?auth=" + a.token, R"({"score":6})");
    Request("GET", "/rank.json?orderBy=%22score%22&limitToLast=3&auth=" + b.token);
    // Percent-encoded NUL and escape bytes, which must not reach the log as raw control
    // characters.
    Request("GET", "/rank/%00%1b[31m.json");
    const auto lines = LogLines();
    // One line for each of the six requests above, at least. Without this, an empty log would pass
    // the loop unchecked.
    ASSERT_GE(lines.size(), 6u);
    bool sawPatch = false;
    for (const std::string& line : lines) {
        for (const std::string& secret : {a.token, b.token, revoked.token, gamesToken, password})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        // The cast keeps bytes above 0x7F from turning negative where char is signed and failing
        // the comparison.
        for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << line;
        // The status follows the path directly, so the expected line has no query string, which is
        // where the token was.
        sawPatch = sawPatch || line.rfind("PATCH /rank/" + a.uid + ".json 200 ", 0) == 0;
    }
    EXPECT_TRUE(sawPatch);
}

}  // namespace

namespace {

// Allows 128 connections, more than the 100 players below, so that none is turned away by the
// limit itself.
class BurstTest : public servertest::ServerTest {
protected:
    server::http::Limits TestLimits() override {
        auto limits = ServerTest::TestLimits();
        limits.maxConnections = 128;
        return limits;
    }
};

// Players connecting all at once are all answered (the listening queue holds them; httplib's own
// queue of 5 lost some of their first requests).
TEST_F(BurstTest, ABurstOfPlayersConnectingAtOnceIsServed) {
    constexpr int kPlayers = 100;
    std::vector<std::unique_ptr<Socket>> sockets;
    // Every socket connects and sends before any reply is read, so all 100 are open together.
    for (int i = 0; i < kPlayers; ++i) {
        sockets.push_back(std::make_unique<Socket>(port));
        sockets.back()->Send("GET /version.json HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    int answered = 0;
    // Each comparison adds 1 or 0, so a failure reports how many players were answered.
    for (auto& s : sockets) answered += servertest::ParseResponse(s->ReadResponse(10)).status == 200;
    EXPECT_EQ(answered, kPlayers);
}

}  // namespace
