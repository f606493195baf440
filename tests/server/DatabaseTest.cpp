// The hosted database over loopback, as the game uses it: sign-in, entries under "rank/UID",
// ordered reads, the version, and what stays true across a restart.
#include "ServerFixture.h"

#include <atomic>
#include <random>
#include <thread>

namespace {

using servertest::Response;

class DatabaseTest : public servertest::ServerTest {
protected:
    // Registers `name` for a new user with a score, as the game does (PUT, then PATCH).
    User Player(const std::string& name, int score, int rebirth = 0) {
        User u = SignIn();
        Response put = Request("PUT", "/rank/" + u.uid + ".json?auth=" + u.token,
                               R"({"username":")" + name + R"(","score":0,"rebirth":0})");
        EXPECT_EQ(put.status, 200) << put.body;
        Response patch = Request("PATCH", "/rank/" + u.uid + ".json?auth=" + u.token,
                                 "{\"score\":" + std::to_string(score) + ",\"rebirth\":" + std::to_string(rebirth) + "}");
        EXPECT_EQ(patch.status, 200) << patch.body;
        return u;
    }
    std::vector<std::string> OrderOf(const Response& r) {
        std::vector<std::string> names;
        // Members in the order of the reply's text.
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.body);
        for (const auto& [key, value] : j.items()) names.push_back(value.value("username", "-"));
        return names;
    }
};

TEST_F(DatabaseTest, SignInGivesEveryUserAnIdAndATokenOfTheirOwn) {
    User a = SignIn(), b = SignIn();
    EXPECT_GE(a.uid.size(), 20u);
    EXPECT_GE(a.token.size(), 40u);
    EXPECT_NE(a.uid, b.uid);
    EXPECT_NE(a.token, b.token);
    // The store keeps only hashes: the token itself is nowhere in what the store keeps on disk.
    backend.reset();
    const std::string bytes = StoredBytes();
    EXPECT_NE(bytes.find(a.uid), std::string::npos);
    EXPECT_EQ(bytes.find(a.token), std::string::npos);
}

TEST_F(DatabaseTest, PutReplacesPatchUpdatesTheNamedChildrenDeleteRemoves) {
    User u = Player("하나", 10, 1);
    const std::string at = "/rank/" + u.uid + ".json?auth=" + u.token;
    EXPECT_EQ(Get("/rank/" + u.uid + ".json").json(), nlohmann::json::parse(R"({"username":"하나","score":10,"rebirth":1})"));
    EXPECT_EQ(Request("PATCH", at, R"({"score":11})").status, 200);
    EXPECT_EQ(Get("/rank/" + u.uid + ".json").json(), nlohmann::json::parse(R"({"username":"하나","score":11,"rebirth":1})"));
    EXPECT_EQ(Get("/rank/" + u.uid + "/score.json").body, "11");
    // Registering again replaces the entry: the score and the rebirth count start again at 0.
    EXPECT_EQ(Request("PUT", at, R"({"username":"하나","score":0,"rebirth":0})").status, 200);
    EXPECT_EQ(Get("/rank/" + u.uid + "/score.json").body, "0");
    // A child deleted through a null in an update.
    EXPECT_EQ(Request("PATCH", at, R"({"rebirth":null})").status, 200);
    EXPECT_EQ(Get("/rank/" + u.uid + ".json").json(), nlohmann::json::parse(R"({"username":"하나","score":0})"));
    EXPECT_EQ(Request("DELETE", at).status, 200);
    EXPECT_EQ(Get("/rank/" + u.uid + ".json").body, "null");
    EXPECT_EQ(Get("/rank.json?orderBy=%22score%22&limitToLast=10").body, "{}");
}

TEST_F(DatabaseTest, AnOrderedReadComesInOrderAndKeepsUpWithWrites) {
    Player("thirty", 30);
    Player("ten", 10);
    User twenty = Player("twenty", 20, 2);
    const std::string top = "/rank.json?orderBy=" + Quoted("score") + "&limitToLast=";
    EXPECT_EQ(OrderOf(Get(top + "1000")), (std::vector<std::string>{"ten", "twenty", "thirty"}));
    EXPECT_EQ(OrderOf(Get(top + "2")), (std::vector<std::string>{"twenty", "thirty"}));
    EXPECT_EQ(OrderOf(Get("/rank.json?orderBy=" + Quoted("score") + "&limitToFirst=1")), (std::vector<std::string>{"ten"}));
    EXPECT_EQ(OrderOf(Get("/rank.json?orderBy=" + Quoted("score") + "&startAt=15&endAt=30")),
              (std::vector<std::string>{"twenty", "thirty"}));
    // The result kept ready is replaced after a write.
    EXPECT_EQ(Request("PATCH", "/rank/" + twenty.uid + ".json?auth=" + twenty.token, R"({"score":40,"rebirth":2})").status, 200);
    EXPECT_EQ(OrderOf(Get(top + "1000")), (std::vector<std::string>{"ten", "thirty", "twenty"}));
    EXPECT_EQ(OrderOf(Get(top + "2")), (std::vector<std::string>{"thirty", "twenty"}));
    // Equal scores keep one order (by key) in every read.
    User tie = Player("tie", 30);
    auto order = OrderOf(Get(top + "1000"));
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.back(), "twenty");
    EXPECT_EQ(OrderOf(Get(top + "1000")), order);
    (void)tie;
}

TEST_F(DatabaseTest, TheKeptRankingFollowsEveryWriteAsAFreshReadWould) {
    // The ranking read is kept between writes and takes each changed entry in; the same read with
    // a bound ("startAt") is computed from the index every time and serves as the reference.
    std::vector<User> players;
    for (int i = 0; i < 12; ++i) players.push_back(Player("p" + std::to_string(i), i * 10));
    const std::string kept = "/rank.json?orderBy=" + Quoted("score") + "&limitToLast=4";
    const std::string fresh = "/rank.json?orderBy=" + Quoted("score") + "&startAt=0&limitToLast=4";
    std::mt19937 rng(3);
    for (int step = 0; step < 120; ++step) {
        User& u = players[rng() % players.size()];
        const std::string at = "/rank/" + u.uid + ".json?auth=" + u.token;
        const int roll = static_cast<int>(rng() % 8);
        if (roll == 0) {
            ASSERT_EQ(Request("DELETE", at).status, 200);
        } else {
            const int score = static_cast<int>(rng() % 200);
            ASSERT_EQ(Request("PATCH", at, R"({"username":"n)" + u.uid.substr(0, 6) + R"(","score":)" +
                                              std::to_string(score) + R"(,"rebirth":0})")
                          .status,
                      200);
        }
        ASSERT_EQ(Get(kept).json(), Get(fresh).json()) << "step " << step;
        ASSERT_EQ(OrderOf(Get(kept)), OrderOf(Get(fresh))) << "step " << step;
    }
}

TEST_F(DatabaseTest, TheNameCountIsExactAndCaseSensitive) {
    Player("Hero", 1);
    auto count = [&](const std::string& encodedName) {
        Response r = Get("/rank.json?orderBy=" + Quoted("username") + "&equalTo=" + Quoted(encodedName));
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().size();
    };
    EXPECT_EQ(count("Hero"), 1u);
    EXPECT_EQ(count("hero"), 0u);
    EXPECT_EQ(count("Her"), 0u);
    // The same letters in another case register; the same name does not.
    User other = SignIn();
    EXPECT_EQ(Request("PUT", "/rank/" + other.uid + ".json?auth=" + other.token, R"({"username":"hero","score":0,"rebirth":0})").status, 200);
    Response taken = Request("PUT", "/rank/" + other.uid + ".json?auth=" + other.token, R"({"username":"Hero","score":0,"rebirth":0})");
    EXPECT_EQ(taken.status, 409);
    EXPECT_TRUE(taken.json().contains("error"));
    EXPECT_EQ(Get("/rank/" + other.uid + "/username.json").body, "\"hero\"");   // nothing changed
    EXPECT_EQ(count("hero"), 1u);
}

TEST_F(DatabaseTest, TwoPlayersRacingForOneNameGetItOnceBetweenThem) {
    constexpr int kPlayers = 8;
    std::vector<User> users;
    for (int i = 0; i < kPlayers; ++i) users.push_back(SignIn());
    for (int round = 0; round < 5; ++round) {
        const std::string name = "name" + std::to_string(round);
        std::atomic<int> won{0}, refused{0};
        std::vector<std::thread> threads;
        for (const User& u : users)
            threads.emplace_back([&, u] {
                Response r = Request("PUT", "/rank/" + u.uid + ".json?auth=" + u.token,
                                     R"({"username":")" + name + R"(","score":0,"rebirth":0})");
                (r.status == 200 ? won : refused)++;
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(won.load(), 1) << name;
        EXPECT_EQ(refused.load(), kPlayers - 1) << name;
        EXPECT_EQ(Get("/rank.json?orderBy=" + Quoted("username") + "&equalTo=" + Quoted(name)).json().size(), 1u);
    }
}

TEST_F(DatabaseTest, TheVersionIsTheOperatorsAndEveryoneReadsIt) {
    EXPECT_EQ(Get("/version.json").body, "null");
    std::string error;
    ASSERT_TRUE(backend->SetVersion(7, error)) << error;
    EXPECT_EQ(Get("/version.json").body, "7");
    User u = SignIn();
    EXPECT_EQ(Request("PUT", "/version.json?auth=" + u.token, "8").status, 403);
    EXPECT_EQ(Get("/version.json").body, "7");
}

TEST_F(DatabaseTest, EverythingSurvivesARestartAndARevokedTokenStaysRevoked) {
    User kept = Player("kept", 5);
    User gone = Player("gone", 6);
    std::string error;
    ASSERT_TRUE(backend->SetVersion(3, error));
    EXPECT_EQ(backend->Revoke(gone.uid), 1u);
    Restart();
    EXPECT_EQ(Get("/version.json").body, "3");
    EXPECT_EQ(OrderOf(Get("/rank.json?orderBy=" + Quoted("score") + "&limitToLast=5")),
              (std::vector<std::string>{"kept", "gone"}));
    EXPECT_EQ(Request("PATCH", "/rank/" + kept.uid + ".json?auth=" + kept.token, R"({"score":9})").status, 200);
    EXPECT_EQ(Request("PATCH", "/rank/" + gone.uid + ".json?auth=" + gone.token, R"({"score":9})").status, 401);
    EXPECT_EQ(Get("/rank/" + gone.uid + "/score.json").body, "6");
}

TEST_F(DatabaseTest, AnEntryMadeByAScoreAloneHasNoNameAndStillRanks) {
    User u = SignIn();
    EXPECT_EQ(Request("PATCH", "/rank/" + u.uid + ".json?auth=" + u.token, R"({"score":3,"rebirth":0})").status, 200);
    Player("named", 1);
    auto j = nlohmann::ordered_json::parse(Get("/rank.json?orderBy=" + Quoted("score") + "&limitToLast=10").body);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j.begin().value().value("username", "-"), "named");
    EXPECT_FALSE(j[u.uid].contains("username"));
}

}  // namespace

namespace {

// A POST with neither a length nor chunks has an empty body: answered at once, not after the
// client gives up (httplib alone would read on to the end of the connection).
TEST_F(DatabaseTest, ASignInWithoutABodyIsAnsweredAtOnce) {
    servertest::Socket s(port);
    s.Send("POST /auth/anonymous HTTP/1.1\r\nHost: x\r\n\r\n");
    Response r = servertest::ParseResponse(s.ReadResponse(0.5));
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.json().contains("token")) << r.body;
}

}  // namespace
