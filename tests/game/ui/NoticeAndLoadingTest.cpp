// The notice strip and the loading message built by the scene piece.
#include "PopupSceneFixture.h"

#include "engine/core/GameObject.h"

#include <cmath>
#include <memory>
#include <vector>

namespace gametest {
namespace {

constexpr char kNotice[] = "Canvas/NotiPopup";
constexpr char kLoading[] = "Canvas/LoadingPopup";
constexpr char kBackdrop[] = "Canvas/LoadingPopup/Backdrop";

std::shared_ptr<NotiMessage> Notice(std::string text, std::vector<std::string>* closed = nullptr) {
    auto m = std::make_shared<NotiMessage>();
    m->message = text;
    if (closed) m->onComplete = [closed, text] { closed->push_back(text); };
    return m;
}

using NotiPopupTest = PopupSceneTest;
using LoadingPopupTest = PopupSceneTest;

TEST_F(NotiPopupTest, ClosesAfterItsTimeAndRunsItsCompletion) {
    EXPECT_FALSE(Active(kNotice));
    std::vector<std::string> closed;
    auto m = Notice("저장성공.", &closed);
    m->textColor = engine::Color::green;
    noti().ShowMessage(m);
    EXPECT_EQ(NoticeText(), "저장성공.");
    EXPECT_EQ(noti().messageLabel->color, engine::Color::green);
    Wait(1.4);
    EXPECT_TRUE(Active(kNotice));
    EXPECT_TRUE(closed.empty());
    Wait(0.2);
    EXPECT_FALSE(Active(kNotice));
    EXPECT_EQ(closed, std::vector<std::string>{"저장성공."});
    EXPECT_EQ(noti().currentMessage, nullptr);
}

TEST_F(NotiPopupTest, TwoNoticesASecondApartCloseTogether) {
    std::vector<std::string> closed;
    noti().ShowMessage(Notice("first", &closed));
    Wait(1.0);
    noti().ShowMessage(Notice("second", &closed));
    EXPECT_EQ(NoticeText(), "second");
    Wait(0.4);
    EXPECT_TRUE(Active(kNotice));
    Wait(0.2);
    EXPECT_FALSE(Active(kNotice));
    EXPECT_EQ(closed, std::vector<std::string>{"second"});
    // The second notice's own wait went with the hiding.
    Wait(2.0);
    EXPECT_EQ(closed, std::vector<std::string>{"second"});
}

TEST_F(NotiPopupTest, NoticeWithoutAutoCloseStaysUntilATimedOneCloses) {
    std::vector<std::string> closed;
    auto stays = Notice("stays", &closed);
    stays->autoClose = 0.0f;
    noti().ShowMessage(stays);
    Wait(5.0);
    EXPECT_EQ(NoticeText(), "stays");
    EXPECT_TRUE(Active(kNotice));

    noti().ShowMessage(Notice("timed", &closed));
    Wait(1.6);
    EXPECT_FALSE(Active(kNotice));
    EXPECT_EQ(closed, std::vector<std::string>{"timed"});
}

TEST_F(NotiPopupTest, CompletionThatShowsANoticeKeepsItOnScreen) {
    std::vector<std::string> closed;
    auto first = Notice("first");
    first->onComplete = [&] { noti().ShowMessage(Notice("next", &closed)); };
    noti().ShowMessage(first);
    Wait(1.6);
    EXPECT_TRUE(Active(kNotice));
    EXPECT_EQ(NoticeText(), "next");
    Wait(1.6);
    EXPECT_FALSE(Active(kNotice));
    EXPECT_EQ(closed, std::vector<std::string>{"next"});
}

TEST_F(NotiPopupTest, CompletionNoticeOutlivesTheWaitsOfTheNoticesBeforeIt) {
    std::vector<std::string> closed;
    noti().ShowMessage(Notice("first"));
    Wait(1.0);
    auto second = Notice("second");
    second->onComplete = [&] { noti().ShowMessage(Notice("next", &closed)); };
    noti().ShowMessage(second);
    Wait(0.6);  // the first notice's wait closes the strip, running the second's completion
    EXPECT_EQ(NoticeText(), "next");
    // The second notice's own wait, due 1 s after that close, went with it: "next" has its 1.5 s.
    Wait(1.3);
    EXPECT_TRUE(Active(kNotice));
    EXPECT_TRUE(closed.empty());
    Wait(0.3);
    EXPECT_FALSE(Active(kNotice));
    EXPECT_EQ(closed, std::vector<std::string>{"next"});
}

TEST_F(NotiPopupTest, ShakeJoltsTheStripAndLeavesItWhereItRests) {
    engine::Transform& strip = noti().transform();
    const glm::vec3 rest = strip.localPosition();
    auto shaken = Notice("refused");
    shaken->shakeTime = 0.5f;
    noti().ShowMessage(shaken);

    float furthest = 0.0f;
    for (int frame = 0; frame < 12; ++frame) {
        engine.RunFrames(1);
        const glm::vec3 p = strip.localPosition();
        EXPECT_EQ(p.x, std::round(p.x));  // whole units
        EXPECT_EQ(p.y, std::round(p.y));
        EXPECT_LE(std::abs(p.x - rest.x), 10.0f);
        EXPECT_LE(std::abs(p.y - rest.y), 10.0f);
        EXPECT_EQ(p.z, rest.z);  // in the screen plane only
        furthest = std::max(furthest, std::abs(p.x - rest.x) + std::abs(p.y - rest.y));
    }
    EXPECT_GT(furthest, 0.0f);

    // A second shake in the middle of the first starts from the resting place: no drift.
    noti().ShowMessage(shaken);
    Wait(0.6);
    EXPECT_EQ(strip.localPosition(), rest);
}

TEST_F(NotiPopupTest, HidingCancelsTheWaitAndShowingDoesNotResumeIt) {
    std::vector<std::string> closed;
    noti().ShowMessage(Notice("cut short", &closed));
    Wait(0.5);
    noti().Hide();
    noti().Hide();  // hiding a hidden popup changes nothing
    Wait(0.2);
    noti().Show();
    EXPECT_EQ(NoticeText(), "cut short");
    Wait(3.0);
    EXPECT_TRUE(Active(kNotice));
    EXPECT_TRUE(closed.empty());
}

TEST_F(NotiPopupTest, LetsTapsThrough) {
    noti().ShowMessage(Notice("over the button"));
    engine.RunFrames(1);
    Tap("Canvas/Under");
    EXPECT_EQ(underClicks, 1);
}

TEST_F(LoadingPopupTest, ClosedWithinItsDelayNeverShowsTheBackdrop) {
    std::vector<std::string> done;
    auto m = std::make_shared<LoadingMessage>();
    m->message = "랭킹 동기화중.";
    m->onComplete = [&] { done.push_back("complete"); };
    loading().ShowMessage(m);
    EXPECT_TRUE(Active(kLoading));
    EXPECT_EQ(Text(loading().messageLabel), "랭킹 동기화중.");
    EXPECT_FALSE(Active(kBackdrop));
    Wait(0.8);
    loading().Hide();
    Wait(2.0);
    EXPECT_FALSE(Active(kLoading));
    EXPECT_FALSE(loading().bgPanel->activeSelf());
    // The caller's close runs no completion and keeps the message.
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(loading().currentMessage, m);
}

TEST_F(LoadingPopupTest, BackdropComesUpAfterTheDelayAndHoldsThePointer) {
    LoadingMessage m;
    m.message = "서버 저장중.";
    m.displayDelay = 0.3f;
    loading().ShowMessage(m);
    engine.RunFrames(1);
    // The text is up at once and already holds the taps meant for what lies beneath.
    Tap("Canvas/Under");
    EXPECT_EQ(underClicks, 0);
    Wait(0.1);
    EXPECT_FALSE(Active(kBackdrop));
    Wait(0.2);
    EXPECT_TRUE(Active(kBackdrop));

    // With no delay the backdrop is left as it is.
    LoadingMessage again;
    again.message = "데이터 로드중.";
    again.displayDelay = 0.0f;
    loading().ShowMessage(again);
    EXPECT_TRUE(Active(kBackdrop));
}

TEST_F(LoadingPopupTest, AutoCloseRunsTheCompletionAndLetsGo) {
    std::vector<std::string> done;
    LoadingMessage m;
    m.message = "잠시만요";
    m.autoClose = 1.0f;
    m.onComplete = [&] { done.push_back("complete"); };
    loading().ShowMessage(m);
    Wait(0.9);
    EXPECT_TRUE(Active(kLoading));
    Wait(0.2);
    EXPECT_FALSE(Active(kLoading));
    EXPECT_EQ(done, std::vector<std::string>{"complete"});
    EXPECT_EQ(loading().currentMessage, nullptr);
}

TEST_F(LoadingPopupTest, CompletionMessageKeepsItsOwnBackdropDelay) {
    LoadingMessage first;
    first.message = "first";
    first.autoClose = 0.5f;
    first.onComplete = [&] {
        LoadingMessage next;
        next.message = "next";
        loading().ShowMessage(next);
    };
    loading().ShowMessage(first);
    Wait(0.6);
    EXPECT_TRUE(Active(kLoading));
    EXPECT_EQ(Text(loading().messageLabel), "next");
    // The first message's backdrop wait (due at 1 s) went with its close: the backdrop of "next"
    // comes 1 s after it was shown.
    Wait(0.6);
    EXPECT_FALSE(Active(kBackdrop));
    Wait(0.4);
    EXPECT_TRUE(Active(kBackdrop));
}

}  // namespace
}  // namespace gametest
