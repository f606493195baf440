// The games service over loopback: accounts, sign-in and saved games with their statuses.
#include "ServerFixture.h"

#include <sodium.h>

namespace {

using servertest::Response;

// Sends plain HTTP requests to the games service and checks the status code together with the
// status name in the JSON body. Register makes an account and returns its token, Saves sends that
// token as a bearer header, and B64 builds the encoded form in which saved bytes travel. A saved
// game has to be opened before it can be committed, and each commit names the revision it was
// based on, which is how the server notices that two devices have diverged.
class GamesTest : public servertest::ServerTest {
protected:
    std::string Register(const std::string& name, const std::string& password = "a good password") {
        Response r = Request("POST", "/games/register", nlohmann::json{{"name", name}, {"password", password}}.dump());
        EXPECT_EQ(r.status, 201) << r.body;
        // A reply without a token gives an empty string, which Saves then treats as not signed in.
        return r.json().value("token", "");
    }
    Response Saves(const std::string& method, const std::string& token, const std::string& rest, const std::string& body = {}) {
        // An empty token leaves the Authorization header out altogether, which is a different case
        // from sending a wrong one.
        return Request(method, "/games/saves/" + rest, body, token.empty() ? "" : "Authorization: Bearer " + token + "\r\n");
    }
    static std::string B64(const std::string& bytes) {
        // The length libsodium reports includes the closing zero byte, so the string is cut back
        // at that zero below. "phone" is 5 bytes: the buffer is 9, and 8 characters remain.
        std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        out.resize(std::strlen(out.c_str()));
        return out;
    }
};

TEST_F(GamesTest, AccountsSignInWithTheirPasswordOnly) {
    Register("player1", "a good password");
    Response ok = Request("POST", "/games/signin", R"({"name":"player1","password":"a good password"})");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.json()["status"], "Success");
    // A wrong password and an unknown name must get the same answer, so the reply does not reveal
    // which accounts exist.
    for (const char* body : {R"({"name":"player1","password":"a bad password"})", R"({"name":"nobody","password":"a good password"})"}) {
        Response r = Request("POST", "/games/signin", body);
        EXPECT_EQ(r.status, 401) << body;
        EXPECT_EQ(r.json()["status"], "AuthenticationError") << body;
    }
    Response again = Request("POST", "/games/register", R"({"name":"player1","password":"another password"})");
    EXPECT_EQ(again.status, 409);
    // A short password, markup in the name, a dot in the name, a name that is not a string, JSON
    // that is not an object and broken JSON each have to come back as a 400 with a status the
    // client can read.
    for (const char* body : {R"({"name":"short","password":"1234"})", R"({"name":"<b>x</b>","password":"a good password"})",
                             R"({"name":"a.b","password":"a good password"})", R"({"name":5,"password":"a good password"})",
                             R"([1,2])", "{"}) {
        Response r = Request("POST", "/games/register", body);
        EXPECT_EQ(r.status, 400) << body;
        EXPECT_EQ(r.json()["status"], "BadInputError") << body;
    }
    // The password is stored only as an Argon2id hash.
    nlohmann::json stored;
    // The server is let go first, so the bytes searched are what remains in storage once it has
    // stopped.
    backend.reset();
    const std::string bytes = StoredBytes();
    EXPECT_EQ(bytes.find("a good password"), std::string::npos);
    // Also proves that the account data was really read; the check above would pass on empty
    // bytes.
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

TEST_F(GamesTest, ASavedGameOpensCommitsAndReadsBack) {
    const std::string token = Register("saver");
    Response open = Saves("POST", token, "cloudGameData/open", R"({"conflict":"longestPlaytime"})");
    ASSERT_EQ(open.status, 200) << open.body;
    EXPECT_EQ(open.json()["status"], "Success");
    // Revision 0 is a saved game that has been opened but not yet committed.
    EXPECT_EQ(open.json()["metadata"]["revision"], 0);
    Response empty = Saves("GET", token, "cloudGameData");
    EXPECT_EQ(empty.json()["data"], "");   // an empty saved game: the game reports it as a load error

    const std::string content = R"({"userData":"{\"gold\":\"12\"}","missionData":"{}"})";
    // The commit states the revision it started from, here 0. As that is still the current one
    // there is no conflict, and the revision moves to 1.
    Response commit = Saves("PUT", token, "cloudGameData", nlohmann::json{{"revision", 0}, {"data", B64(content)}}.dump());
    ASSERT_EQ(commit.status, 200) << commit.body;
    EXPECT_EQ(commit.json()["metadata"]["revision"], 1);
    // The size counts the decoded bytes, not the longer base64 text that was sent.
    EXPECT_EQ(commit.json()["metadata"]["size"], content.size());
    Response read = Saves("GET", token, "cloudGameData");
    EXPECT_EQ(read.json()["data"], B64(content));

    // Another account sees nothing of it.
    const std::string other = Register("other");
    // Saved games belong to an account, so the same name under another token is simply not found.
    EXPECT_EQ(Saves("GET", other, "cloudGameData").status, 404);
}

TEST_F(GamesTest, AConflictKeepsTheLongestPlayedVersion) {
    const std::string token = Register("twodevices");
    Saves("POST", token, "cloudGameData/open", "{}");
    // `revision` is the one the device opened at, not the one it expects to create; passing 0
    // again after a commit plays a device that has fallen behind.
    auto commit = [&](int revision, int played, const std::string& data) {
        return Saves("PUT", token, "cloudGameData",
                     nlohmann::json{{"revision", revision}, {"data", B64(data)}, {"playedTimeMs", played}}.dump());
    };
    ASSERT_EQ(commit(0, 5000, "phone").status, 200);
    // A tablet opened at revision 0 too, and played less: the phone's version stays.
    Response stale = commit(0, 1000, "tablet");
    // A conflict is settled by the server and is not an error: the losing commit still gets 200,
    // with the conflict flag telling the client to look at what was kept.
    EXPECT_EQ(stale.status, 200);
    EXPECT_EQ(stale.json()["conflict"], true);
    // 1000 ms lost to the stored 5000 ms.
    EXPECT_EQ(Saves("GET", token, "cloudGameData").json()["data"], B64("phone"));
    // Played longer: its version wins.
    EXPECT_EQ(commit(0, 9000, "tablet").json()["conflict"], true);
    // 9000 ms beats the stored 5000 ms, so the outdated commit replaces it even though it too was
    // flagged as a conflict.
    EXPECT_EQ(Saves("GET", token, "cloudGameData").json()["data"], B64("tablet"));
}

TEST_F(GamesTest, BadRequestsGetTheStatusNamesTheGameShows) {
    const std::string token = Register("careful");
    struct Case {
        const char* what;
        std::string method, token, rest, body;
        int http;
        const char* status;
    };
    // The rows share one account and rely on its saved game not existing: both open requests are
    // refused, so the commit before open gets its 404 wherever it stands. In the bad save name,
    // %2F is an encoded slash, making the name "../x".
    const Case cases[] = {
        {"no token", "GET", "", "cloudGameData", "", 401, "AuthenticationError"},
        {"a wrong token", "GET", "nottherighttoken", "cloudGameData", "", 401, "AuthenticationError"},
        {"a bad save name", "GET", token, "..%2Fx", "", 400, "BadInputError"},
        {"a commit before open", "PUT", token, "cloudGameData", R"({"revision":0,"data":""})", 404, "BadInputError"},
        {"data that is not base64", "PUT", token, "cloudGameData", R"({"revision":0,"data":"***"})", 400, "BadInputError"},
        {"an unknown policy", "POST", token, "cloudGameData/open", R"({"conflict":"coinflip"})", 400, "BadInputError"},
        {"broken JSON", "POST", token, "cloudGameData/open", "{", 400, "BadInputError"},
    };
    for (const Case& c : cases) {
        // Adds the row's description to a failure message, since the checks below are the same
        // lines for each row.
        SCOPED_TRACE(c.what);
        Response r = Saves(c.method, c.token, c.rest, c.body);
        EXPECT_EQ(r.status, c.http) << r.body;
        // A reply without a status compares as an empty string and fails the check instead of
        // throwing.
        EXPECT_EQ(r.json().value("status", ""), c.status) << r.body;
    }
}

}  // namespace
