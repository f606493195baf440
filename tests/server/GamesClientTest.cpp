// The game's games-service client against a real server over loopback: accounts made and signed in
// to through the prompt, the session kept between runs (never the password), and the saved games of
// the cloud copy with their played time and conflicts, every answer on the engine's main thread.
#include "ServerFixture.h"

#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/time/MainThread.h"
#include "online/HttpGamesClient.h"

#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using engine::SavedGameStatus;
using Answer = engine::SignInPrompt::Answer;

// The tests search the kept session file, the engine log and the server log for this exact text,
// so it must be a string that would not turn up there by chance. Its 15 characters also clear the
// eight-character minimum that a refused account is told about.
constexpr char PASSWORD[] = "correct horse 7";

// The prompt as a player answers it: the answers given in turn (nullopt: the player closes it), and
// every problem the prompt was shown with.
class AnsweringPrompt final : public engine::SignInPrompt {
public:
    // Taken from the front, one for each time the prompt is shown. Once the queue is empty the
    // prompt stays up unanswered, which is how a test plays a player who has not decided yet.
    std::deque<std::optional<Answer>> answers;
    // One entry per showing, with an empty string when there is nothing to complain about, so the
    // size is also the number of times the player was asked.
    std::vector<std::string> problems;
    int closed = 0;
    bool onMainThread = true;

    void AskAccount(std::string problem, std::function<void(std::optional<Answer>)> answer) override {
        // Sticky: a single call off the main thread leaves this false for the rest of the prompt's
        // life.
        onMainThread = onMainThread && engine::MainThread::IsMainThread();
        problems.push_back(std::move(problem));
        // The callback is dropped without being called, so the sign-in stays pending until the
        // client's prompt is taken away.
        if (answers.empty()) return;   // the player looks at it
        std::optional<Answer> next = std::move(answers.front());
        // Removed before the callback runs, so that a prompt shown again from inside `answer`
        // would find the next answer at the front and not the same one twice.
        answers.pop_front();
        answer(std::move(next));
    }
    void CloseAccountPrompt() override { ++closed; }
};

// Each test plays one or more devices against the fixture's server. Client() stands for starting
// the game on a device, and the helpers below turn the client's callbacks into return values by
// running engine frames until the answer is in. A helper that gets no answer records a test
// failure and returns a failing value, so the test goes on without reading an empty optional.
class GamesClientTest : public servertest::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        engine = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 1));
    }
    void TearDown() override {
        // Teardown runs opposite to set-up: clients, then the engine, then the server. The test
        // body has returned by now, so its own pointers are gone and these are the references the
        // fixture still holds.
        clients.clear();
        engine.reset();
        ServerTest::TearDown();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    // The device name picks the session file, "a" giving a-games.json. Clients made for the same
    // device therefore share a kept session, as two runs of one installation do, while different
    // devices start out as strangers.
    std::string Credential(const std::string& device = "a") const { return (dir.path() / (device + "-games.json")).string(); }
    // A run of the game on `device`: a client reading that device's kept session.
    std::shared_ptr<HttpGamesClient> Client(const std::string& device = "a", std::string url = {}, double seconds = 8) {
        auto client = HttpGamesClient::Make(url.empty() ? Url() : url, {.connectSeconds = 2, .requestSeconds = seconds,
                                                                       .credentialFile = Credential(device)});
        // Keeps the client alive until TearDown even when the caller passes a temporary such as
        // *Client(). An earlier run's client may thus still exist when the next one for that
        // device is made.
        clients.push_back(client);
        return client;
    }

    template <class F>
    bool Until(F done, double seconds = 15) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the clock, so one that already holds returns true without
        // running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            // Frames give the main thread its chance to hand over answers that have come in; the
            // short sleep after each leaves real time for the network instead of spinning.
            engine->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool SignIn(HttpGamesClient& client, AnsweringPrompt& prompt) {
        client.SetSignInPrompt(&prompt);
        // Empty means no answer yet, which a plain bool could not tell from a refused sign-in.
        std::optional<bool> outcome;
        client.SignIn([&](bool ok) { outcome = ok; });
        EXPECT_TRUE(Until([&] { return outcome.has_value(); }));
        // The client was given the address of a prompt on the caller's stack, and `clients`
        // outlives that prompt, so it has to be taken back here. If the wait ran out, this also
        // ends the pending sign-in while `outcome` is still in scope.
        client.SetSignInPrompt(nullptr);
        return outcome.value_or(false);
    }
    bool MakeAccount(HttpGamesClient& client, const std::string& name) {
        AnsweringPrompt prompt;
        // One answer is queued, so the name must be free and acceptable. A refusal shows the
        // prompt again with nothing left to answer, and SignIn fails after its 15-second wait.
        prompt.answers.push_back(Answer{.createAccount = true, .name = name, .password = PASSWORD});
        return SignIn(client, prompt);
    }

    std::pair<SavedGameStatus, engine::SavedGame> Open(engine::CloudSave& cloud, std::string name = "cloudGameData") {
        std::optional<std::pair<SavedGameStatus, engine::SavedGame>> got;
        cloud.Open(name, [&](SavedGameStatus s, engine::SavedGame g) { got.emplace(s, g); });
        EXPECT_TRUE(Until([&] { return got.has_value(); }));
        // No answer in time comes back as InternalError with a blank saved game, on top of the
        // failure recorded above.
        return got.value_or(std::make_pair(SavedGameStatus::InternalError, engine::SavedGame{}));
    }
    // `game` must come from Open: it carries the version the commit is based on, which is how a
    // conflict is noticed. The saved game returned describes the version that was kept, which
    // after a conflict may be the other device's. `played` is in milliseconds.
    std::pair<SavedGameStatus, engine::SavedGame> Commit(engine::CloudSave& cloud, const engine::SavedGame& game,
                                                          const std::string& bytes, long long played) {
        std::optional<std::pair<SavedGameStatus, engine::SavedGame>> got;
        cloud.Commit(game, bytes, played, [&](SavedGameStatus s, engine::SavedGame g) { got.emplace(s, g); });
        EXPECT_TRUE(Until([&] { return got.has_value(); }));
        return got.value_or(std::make_pair(SavedGameStatus::InternalError, engine::SavedGame{}));
    }
    std::pair<SavedGameStatus, std::string> Read(engine::CloudSave& cloud, const engine::SavedGame& game) {
        std::optional<std::pair<SavedGameStatus, std::string>> got;
        cloud.Read(game, [&](SavedGameStatus s, std::string b) { got.emplace(s, std::move(b)); });
        EXPECT_TRUE(Until([&] { return got.has_value(); }));
        return got.value_or(std::make_pair(SavedGameStatus::InternalError, std::string()));
    }
    // A file that cannot be opened reads as an empty string, so a check that some text is absent
    // also passes when the file does not exist.
    static std::string FileText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::unique_ptr<engine::Engine> engine;
    std::vector<std::shared_ptr<HttpGamesClient>> clients;
};

TEST_F(GamesClientTest, AnAccountMadeOnceSignsInSilentlyOnLaterRunsAndThePasswordIsKeptNowhere) {
    engine::LogCapture log;
    {
        auto first = Client();
        EXPECT_FALSE(first->isSignedIn());
        AnsweringPrompt prompt;
        prompt.answers.push_back(Answer{.createAccount = true, .name = "  모험가  ", .password = PASSWORD});
        EXPECT_TRUE(SignIn(*first, prompt));
        EXPECT_TRUE(prompt.onMainThread);
        // One showing with no problem text: the first answer was accepted.
        EXPECT_EQ(prompt.problems, std::vector<std::string>{""});
        EXPECT_EQ(prompt.closed, 1);
        EXPECT_TRUE(first->isSignedIn());
        EXPECT_EQ(first->playerName(), "모험가") << "trimmed";
    }
    // The session is kept for the owner only, and holds the server's token, not the password.
    struct stat st {};
    ASSERT_EQ(::stat(Credential().c_str(), &st), 0);
    // st_mode also holds the file type, so the mask leaves the permission bits: 0600 is read and
    // write for the owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string kept = FileText(Credential());
    EXPECT_EQ(kept.find(PASSWORD), std::string::npos);
    // Shows that the file really had content; the password check above would pass on an empty text
    // too.
    EXPECT_NE(kept.find("token"), std::string::npos);

    // The next run is signed in before anything is asked, and its session works.
    auto later = Client();
    // No frame has run and Activate has not been called, so the kept session is read while the
    // client is being made.
    EXPECT_TRUE(later->isSignedIn());
    later->Activate();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "signed in as 모험가"));
    AnsweringPrompt unused;
    EXPECT_TRUE(SignIn(*later, unused));
    EXPECT_TRUE(unused.problems.empty()) << "no prompt for a kept sign-in";
    // isSignedIn is the client's own view; opening a saved game makes the server accept the kept
    // token as well.
    EXPECT_EQ(Open(*later).first, SavedGameStatus::Success);

    // Signing in to the same account from another device works with the password.
    auto other = Client("b");
    AnsweringPrompt prompt;
    prompt.answers.push_back(Answer{.createAccount = false, .name = "모험가", .password = PASSWORD});
    EXPECT_TRUE(SignIn(*other, prompt));

    for (const engine::LogEntry& e : log.entries()) EXPECT_EQ(e.text.find(PASSWORD), std::string::npos) << e.text;
    // The local LogCapture named `log` hides the fixture's member, hence `this->log` for the
    // server's lines, which are read under their mutex.
    std::lock_guard lock(logMutex);
    for (const std::string& line : this->log) EXPECT_EQ(line.find(PASSWORD), std::string::npos) << line;
}

TEST_F(GamesClientTest, ARefusedAnswerKeepsThePromptUpWithTheReasonUntilThePlayerClosesIt) {
    ASSERT_TRUE(MakeAccount(*Client("owner"), "taken"));
    auto client = Client();
    AnsweringPrompt prompt;
    // Each refusal appears as the problem of the next showing, so answers[0], the taken name,
    // produces problems[1]. Eight answers give eight showings: the first with no problem, then
    // seven refusals, and the closing nullopt ends the last one.
    prompt.answers = {Answer{.createAccount = true, .name = "taken", .password = PASSWORD},
                      Answer{.createAccount = false, .name = "taken", .password = "wrong password"},
                      Answer{.createAccount = false, .name = "nobody", .password = PASSWORD},
                      Answer{.createAccount = true, .name = "new", .password = "short"},
                      Answer{.createAccount = true, .name = "a<b>", .password = PASSWORD},
                      Answer{.createAccount = false, .name = "   ", .password = PASSWORD},
                      Answer{.createAccount = false, .name = "taken", .password = ""},
                      std::nullopt};
    std::vector<std::optional<bool>> outcomes(2);
    client->SetSignInPrompt(&prompt);
    client->SignIn([&](bool ok) { outcomes[0] = ok; });
    client->SignIn([&](bool ok) { outcomes[1] = ok; });   // asked again while the prompt is up: one prompt
    ASSERT_TRUE(Until([&] { return outcomes[0].has_value() && outcomes[1].has_value(); }));
    EXPECT_FALSE(*outcomes[0]);
    EXPECT_FALSE(*outcomes[1]);
    // A wrong password and an unknown name get the same message, so the prompt does not tell which
    // names exist.
    EXPECT_EQ(prompt.problems, (std::vector<std::string>{"", "이미 사용 중인 이름입니다.", "이름 또는 비밀번호가 틀렸습니다.",
                                                        "이름 또는 비밀번호가 틀렸습니다.", "비밀번호는 8자 이상이어야 합니다.",
                                                        "이름에 쓸 수 없는 글자가 있습니다.", "이름을 입력해 주세요.",
                                                        "비밀번호를 입력해 주세요."}));
    // The player closed the prompt, so the client has nothing to close; CloseAccountPrompt is
    // counted in the test above, where an account is accepted.
    EXPECT_EQ(prompt.closed, 0);
    EXPECT_FALSE(client->isSignedIn());
    EXPECT_EQ(FileText(Credential()), R"({"declined":true})") << "only the answer is kept";

    // Without a prompt (no scene lends one) nobody signs in, at once.
    client->SetSignInPrompt(nullptr);
    std::optional<bool> bare;
    client->SignIn([&](bool ok) { bare = ok; });
    // Checked without Until: the callback has to run inside SignIn itself, before any frame.
    EXPECT_EQ(bare, false);
}

TEST_F(GamesClientTest, TheStartUpAsksOnceAndAClosedPromptIsNotShownAtStartAgain) {
    // Unlike the fixture's SignIn, this calls Activate first and signs in within the same frame,
    // which is what makes the client treat the request as the start-up's and respect an earlier
    // refusal.
    auto startUp = [&](HttpGamesClient& client, AnsweringPrompt& prompt) {
        client.SetSignInPrompt(&prompt);
        client.Activate();
        std::optional<bool> outcome;
        client.SignIn([&](bool ok) { outcome = ok; });
        EXPECT_TRUE(Until([&] { return outcome.has_value(); }));
        client.SetSignInPrompt(nullptr);
        // Defaults to true so that a start-up that gets no answer cannot pass for a declined one.
        return outcome.value_or(true);
    };
    AnsweringPrompt first;
    first.answers.push_back(std::nullopt);   // the player closes it
    EXPECT_FALSE(startUp(*Client(), first));
    EXPECT_EQ(first.problems.size(), 1u) << "asked at the first start";

    AnsweringPrompt second;
    // A new client on the same device reads the refusal left by the first run and answers false
    // without showing the prompt.
    EXPECT_FALSE(startUp(*Client(), second));
    EXPECT_TRUE(second.problems.empty()) << "not asked at start again";

    // The options panel's sign-in asks all the same, and an account made there is kept.
    auto client = Client();
    AnsweringPrompt panel;
    panel.answers.push_back(Answer{.createAccount = true, .name = "later", .password = PASSWORD});
    EXPECT_TRUE(SignIn(*client, panel));
    AnsweringPrompt third;
    // The account made in the panel has replaced the kept refusal, so this start-up signs in from
    // the session.
    EXPECT_TRUE(startUp(*Client(), third));
    EXPECT_TRUE(third.problems.empty());

    // A start-up that asks nothing (Activate alone): the player's sign-in a frame later is theirs.
    auto declined = Client("d");
    AnsweringPrompt no;
    no.answers.push_back(std::nullopt);
    EXPECT_FALSE(startUp(*declined, no));   // the player says no at start
    declined->Activate();
    // One frame separates Activate from the sign-in below. Without it the request would count as
    // the start-up's and the earlier refusal would keep the prompt away.
    engine->RunFrames(1);
    AnsweringPrompt asked;
    asked.answers.push_back(std::nullopt);
    EXPECT_FALSE(SignIn(*declined, asked));
    EXPECT_EQ(asked.problems.size(), 1u) << "the options panel's sign-in asks";
}

TEST_F(GamesClientTest, APromptThatGoesAwayWhileAskingEndsTheSignIn) {
    auto client = Client();
    AnsweringPrompt prompt;   // no answers: the player looks at it
    client->SetSignInPrompt(&prompt);
    std::optional<bool> outcome;
    client->SignIn([&](bool ok) { outcome = ok; });
    EXPECT_FALSE(outcome.has_value());
    client->SetSignInPrompt(nullptr);   // its scene closed
    // Set by SetSignInPrompt(nullptr) itself, since no frame runs in between; a caller waiting on
    // the sign-in is not left hanging.
    EXPECT_EQ(outcome, false);
}

TEST_F(GamesClientTest, ASavedGameKeepsItsBytesAndPlayedTimeAndAConflictKeepsTheLongerPlayed) {
    auto a = Client("a");
    ASSERT_TRUE(MakeAccount(*a, "player"));
    auto b = Client("b");
    AnsweringPrompt prompt;
    // createAccount is left at its default, which signs in to the existing account; asking to
    // create it would be refused because device a has taken the name.
    prompt.answers.push_back(Answer{.name = "player", .password = PASSWORD});
    ASSERT_TRUE(SignIn(*b, prompt));

    auto [opened, game] = Open(*a);
    ASSERT_EQ(opened, SavedGameStatus::Success);
    EXPECT_TRUE(game.isOpen);
    EXPECT_EQ(game.name, "cloudGameData");
    // A new saved game reads as empty.
    auto [emptyStatus, empty] = Read(*a, game);
    EXPECT_EQ(emptyStatus, SavedGameStatus::Success);
    EXPECT_TRUE(empty.empty());

    // Mixes Korean text, a control character, a byte that is not valid UTF-8 and a zero byte. The
    // zero is added as a separate string because building from a single literal would stop at it.
    const std::string bytes = std::string("{\"userData\":\"골드 1억\",\"x\":\"\x01\xff\"}") + std::string(1, '\0') + "end";
    auto [committed, after] = Commit(*a, game, bytes, 3'600'000);
    ASSERT_EQ(committed, SavedGameStatus::Success);
    EXPECT_EQ(after.playedTimeMs, 3'600'000);
    auto [readStatus, read] = Read(*b, Open(*b).second);
    EXPECT_EQ(readStatus, SavedGameStatus::Success);
    EXPECT_EQ(read, bytes) << "byte for byte, on the other device";

    // Both devices open the same version; the one played longer wins whichever commits last.
    engine::SavedGame atA = Open(*a).second, atB = Open(*b).second;
    ASSERT_EQ(Commit(*b, atB, "played longer", 9'000'000).first, SavedGameStatus::Success);
    // Device a is now behind. Its 5,000,000 ms lose to the 9,000,000 ms stored by b, yet the
    // status is Success; the played time that comes back shows whose version stayed.
    auto [late, kept] = Commit(*a, atA, "played less", 5'000'000);
    EXPECT_EQ(late, SavedGameStatus::Success);
    EXPECT_EQ(kept.playedTimeMs, 9'000'000);
    EXPECT_EQ(Read(*a, Open(*a).second).second, "played longer");
    // Without a conflict the newer commit replaces the copy, whatever its played time.
    ASSERT_EQ(Commit(*a, Open(*a).second, "moved back", 1'000).first, SavedGameStatus::Success);
    EXPECT_EQ(Read(*b, Open(*b).second).second, "moved back");
}

TEST_F(GamesClientTest, WithoutASessionOrWithOneTheServerRefusesEveryRequestSaysAuthenticationError) {
    auto client = Client();
    auto [status, game] = Open(*client);
    EXPECT_EQ(status, SavedGameStatus::AuthenticationError) << "not signed in: nothing goes out";
    EXPECT_EQ(engine::ToString(status), "AuthenticationError");

    // A kept session the server does not know (revoked, another server's): the first refusal ends it.
    {
        // Written in its own block so that the stream is closed, and the text on disk, before the
        // client that reads it is made.
        std::ofstream out(Credential());
        out << R"({"name":"ghost","player":"p","token":"not-a-token"})";
    }
    auto stale = Client();
    // The kept file is taken at its word until the server is asked.
    EXPECT_TRUE(stale->isSignedIn());
    EXPECT_EQ(Open(*stale).first, SavedGameStatus::AuthenticationError);
    EXPECT_FALSE(stale->isSignedIn());
    // The refusal removes the file as well, so the next run does not start with the same dead
    // token.
    EXPECT_FALSE(std::filesystem::exists(Credential()));

    // A kept file that is not a session is no sign-in.
    {
        std::ofstream out(Credential());
        out << "{not json";
    }
    EXPECT_FALSE(Client()->isSignedIn());

    // A signed-in player who signs out is asked again, and the kept session is gone.
    auto signedIn = Client("c");
    ASSERT_TRUE(MakeAccount(*signedIn, "leaver"));
    signedIn->SignOut();
    EXPECT_FALSE(signedIn->isSignedIn());
    // Holds whether the file was deleted or rewritten without a token.
    EXPECT_EQ(FileText(Credential("c")).find("token"), std::string::npos);
    EXPECT_FALSE(Client("c")->isSignedIn());
}

TEST_F(GamesClientTest, ASilentOrDeadServerAnswersTimeoutErrorWithinTheTimeLimit) {
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind picks a free one; getsockname below reads back which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // With a backlog the system completes connections although nothing calls accept, so connecting
    // succeeds and it is the request limit that has to end the wait.
    ASSERT_EQ(::listen(silent, 16), 0);
    socklen_t len = sizeof addr;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    {
        // A kept session is needed for Open to reach the network; without one it would answer
        // AuthenticationError at once. The token's value does not matter, as nothing reads it.
        std::ofstream out(Credential());
        out << R"({"name":"p","player":"p","token":"t"})";
    }
    auto client = Client("a", "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), 1.0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Open(*client).first, SavedGameStatus::TimeoutError);
    // The request limit is one second; five leaves room for a slow machine and stays well under
    // Until's 15, so giving up in the helper cannot pass as the client's own timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(client->isSignedIn()) << "an unreachable server ends no session";

    AnsweringPrompt prompt;
    // The first answer runs into the time limit and brings the prompt back with the reason; the
    // second closes it, which ends the sign-in.
    prompt.answers = {Answer{.name = "p", .password = PASSWORD}, std::nullopt};
    auto fresh = Client("b", "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), 1.0);
    EXPECT_FALSE(SignIn(*fresh, prompt));
    EXPECT_EQ(prompt.problems.at(1), "서버에 연결할 수 없습니다.");
    clients.clear();
    ::close(silent);
}

}  // namespace
