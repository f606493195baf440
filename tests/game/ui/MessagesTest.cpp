// The phrases of ui/Messages.h: with the popups in the scene they reach them; without, they log.
#include "ui/Messages.h"

#include "PopupSceneFixture.h"
#include "engine/log/Log.h"

#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::LogLevel;
using MessagesTest = PopupSceneTest;

// Each notice replaces the one on the strip at once, so the text and settings can be read right
// after the call, with no frame in between.
TEST_F(MessagesTest, NoticesReachTheStrip) {
    engine::LogCapture log;
    ShowNotice("저장성공.");
    EXPECT_EQ(NoticeText(), "저장성공.");
    EXPECT_EQ(noti().currentMessage->textColor, engine::Color::white);
    EXPECT_EQ(noti().currentMessage->shakeTime, 0.0f);
    EXPECT_EQ(noti().currentMessage->autoClose, 1.5f);

    ShowErrorNotice("금액이 부족합니다.");
    EXPECT_EQ(NoticeText(), "금액이 부족합니다.");
    EXPECT_EQ(noti().messageLabel->color, engine::Color::red);
    EXPECT_EQ(noti().currentMessage->shakeTime, 0.5f);
    // The second argument replaces the default shake of 0.5 s; zero keeps the red notice still.
    ShowErrorNotice("Error Saving  TIMEOUT", 0.0f);
    EXPECT_EQ(noti().currentMessage->shakeTime, 0.0f);

    EXPECT_TRUE(log.Contains(LogLevel::Info, "Notice: 저장성공."));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Error notice: 금액이 부족합니다."));

    int reloads = 0;
    // No frame has run since the first notice, so every wait so far started at the same moment and
    // ends at 1.5 s. That matters because an earlier notice's wait closes whichever notice is
    // shown. The action is therefore still pending at 1.4 s and has run once by 1.6 s.
    ShowNotice("불러오기 성공.", [&] { ++reloads; });
    Wait(1.4);
    EXPECT_EQ(reloads, 0);
    Wait(0.2);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(Active("Canvas/NotiPopup"));
}

TEST_F(MessagesTest, AlertsAndConfirmationsReachTheAlertBox) {
    engine::LogCapture log;
    std::vector<std::string> ran;
    // The message comes first and the title second here, while QueueConfirmation takes the title
    // first. The last argument is the label of the OK button.
    QueueAlert("새 버전이 있습니다.", "업데이트", [&] { ran.push_back("update"); }, "업데이트");
    engine.RunFrames(1);
    // This reference does not keep the alert alive, so it is read only before the tap, which takes
    // the alert off the popup's list.
    const AlertMessage& alertMessage = *alert().currentMessage;
    EXPECT_EQ(alertMessage.type, AlertMessage::TYPE::ONE_BUTTON);
    EXPECT_EQ(Text(alert().titelLabel), "업데이트");
    EXPECT_EQ(Text(alert().okBtnLabel), "업데이트");
    EXPECT_FALSE(Active("Canvas/AlertPopup/Panel/Buttons/CancelButton"));
    Tap("Canvas/AlertPopup/Panel/Buttons/OkButton");
    EXPECT_EQ(ran, std::vector<std::string>{"update"});

    // Cancel goes first: it must run nothing, so "rebirth" is added once over the two rounds. The
    // log line still appears twice, because it records the question and not the answer.
    for (const char* answer : {"CancelButton", "OkButton"}) {
        QueueConfirmation("경고", "정말 환생하시겠습니까?", [&] { ran.push_back("rebirth"); });
        engine.RunFrames(1);
        EXPECT_EQ(alert().currentMessage->type, AlertMessage::TYPE::TWO_BUTTON);
        EXPECT_EQ(Text(alert().okBtnLabel), "O.K.");
        EXPECT_EQ(Text(alert().cancelBtnLable), "Cancel");
        Tap((std::string("Canvas/AlertPopup/Panel/Buttons/") + answer).c_str());
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"update", "rebirth"}));
    EXPECT_FALSE(Active("Canvas/AlertPopup"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Alert: 업데이트: 새 버전이 있습니다."));
    EXPECT_EQ(log.Count(LogLevel::Info, "Confirmation: 경고: 정말 환생하시겠습니까?"), 2);
}

TEST_F(MessagesTest, LoadingMessageOpensAndCloses) {
    ShowLoadingMessage("서버 저장중.", 0.3f);
    EXPECT_TRUE(Active("Canvas/LoadingPopup"));
    EXPECT_EQ(Text(loading().messageLabel), "서버 저장중.");
    // The delay holds back the backdrop only, while the text is up at once. After 0.4 s the 0.3 s
    // delay has passed. An autoClose of -1 leaves the message open until CloseLoadingMessage().
    EXPECT_EQ(loading().currentMessage->displayDelay, 0.3f);
    EXPECT_EQ(loading().currentMessage->autoClose, -1.0f);
    Wait(0.4);
    EXPECT_TRUE(Active("Canvas/LoadingPopup/Backdrop"));
    CloseLoadingMessage();
    EXPECT_FALSE(Active("Canvas/LoadingPopup"));

    ShowLoadingMessage("랭킹 동기화중.");
    // Without a second argument the backdrop waits 1 s.
    EXPECT_EQ(loading().currentMessage->displayDelay, 1.0f);
}

TEST(MessagesWithoutPopupsTest, PhrasesLogAndNeverCrash) {
    // Declared outside the engine's block so that it captures the lines logged both with an engine
    // and after it is gone.
    engine::LogCapture log;
    int noticeDone = 0, alertOk = 0;
    {
        // No scene is loaded, so the engine runs without any popup to show the phrases on.
        engine::Engine engine(engine::EngineOptions::Headless());
        ShowNotice("혼자");
        ShowErrorNotice("서버 오류.");
        // An empty title is left out of the log line together with its separator: "Alert: " is
        // followed directly by the message, where a titled one reads "Alert: title: message".
        QueueAlert("업데이트가 필요합니다.", {}, [&] { ++alertOk; });
        QueueConfirmation({}, "삭제할까요?", [&] { ++alertOk; });
        ShowLoadingMessage("데이터 로드중.", 0.3f);
        CloseLoadingMessage();
        // With no strip to wait for, the notice's action follows in this frame's main-thread phase.
        ShowNotice("불러오기 성공.", [&] { ++noticeDone; });
        EXPECT_EQ(noticeDone, 0);
        engine.RunFrames(1);
        EXPECT_EQ(noticeDone, 1);
    }
    // Without an engine at all it runs at once.
    ShowNotice("엔진 없음", [&] { ++noticeDone; });
    // The count goes from 1 to 2 without a frame being run, since there is no main-thread phase
    // left to wait for.
    EXPECT_EQ(noticeDone, 2);
    EXPECT_EQ(alertOk, 0);  // nobody can press an alert that is not shown

    for (const char* line : {"Notice: 혼자", "Error notice: 서버 오류.", "Alert: 업데이트가 필요합니다.",
                             "Confirmation: 삭제할까요?", "Loading: 데이터 로드중.", "Loading closed",
                             "Notice: 엔진 없음"})
        EXPECT_TRUE(log.Contains(LogLevel::Info, line)) << line;
    // A missing popup is a normal case for these phrases, so they leave nothing above Info level.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

}  // namespace
}  // namespace gametest
