// The player's Escape key on the main scene: the popup on top closes when it may be left that way,
// alerts are cancelled only through a Cancel they show, the boss result and the loading message stay.
#include "game/scene/MainSceneFixture.h"

#include "ui/AlertPopup.h"
#include "ui/LoadingPopup.h"
#include "ui/Messages.h"
#include "ui/NotiPopup.h"
#include "ui/PopupBase.h"
#include "ui/PopupEscape.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Backend.h"
#include "engine/services/RewardedVideo.h"
#include "engine/ui/Build.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

namespace {

namespace ui = engine::ui;

// A feature popup as the list popups are: no rule of its own.
class ListPopup : public PopupBase {};

class PopupEscapeTest : public gametest::MainSceneTest {
protected:
    PopupEscapeTest() {
        Play();
        Seconds(1.0);  // the curtain has lifted
    }
    void Escape() {
        ui::PressKey(engine::Key::Escape);
        Frames(1);
    }
    // A full-screen feature popup placed among the canvas's children at `index` (1: right over the
    // HUD, under the boss result and the message popups, as the HUD's popups are built).
    static ListPopup& MakeListPopup(const char* name, int index = 1) {
        engine::GameObject& canvas = *engine::GameObject::Find("Canvas");
        engine::Image& back = ui::MakeImage(canvas, name, {.anchor = engine::Anchor::Stretch, .size = {0, 0}},
                                            engine::Color{0, 0, 0, 0.5f});
        back.transform().SetSiblingIndex(index);
        return back.gameObject().AddComponent<ListPopup>();
    }
    static AlertPopup& alert() { return *AlertPopup::instance; }
    static NotiPopup& noti() { return *NotiPopup::instance; }
};

TEST_F(PopupEscapeTest, TheTopFeaturePopupClosesFirst) {
    ListPopup& lower = MakeListPopup("Lower", 1);
    ListPopup& upper = MakeListPopup("Upper", 2);
    lower.Show();
    upper.Show();
    upper.escapeRule = EscapeRule::Stay;  // a popup that must be answered
    Escape();
    EXPECT_TRUE(upper.isShown());
    EXPECT_TRUE(lower.isShown());
    upper.escapeRule = EscapeRule::Hide;
    Escape();
    EXPECT_FALSE(upper.isShown());
    EXPECT_TRUE(lower.isShown());
    Escape();
    EXPECT_FALSE(lower.isShown());
    Escape();  // nothing left: harmless
    EXPECT_TRUE(gm().stageStarted());
}

TEST_F(PopupEscapeTest, AnAlertIsCancelledOnlyThroughACancelItShows) {
    int ok = 0, cancel = 0;
    QueueConfirmation("경고", "정말 하시겠습니까?", [&] { ++ok; });
    alert().currentMessage->onCompleteCancel = [&] { ++cancel; };
    QueueAlert("클라이언트를 업데이트 해주세요.", {}, [&] { ++ok; }, "업데이트");
    Frames(1);
    Escape();  // the one-button alert on top: its answer is the player's
    EXPECT_TRUE(alert().isShown());
    EXPECT_EQ(alert().messageList.size(), 2u);
    EXPECT_EQ(ok, 0);
    alert().OnOK();  // the player answers it
    EXPECT_EQ(ok, 1);
    ASSERT_EQ(alert().messageList.size(), 1u);
    Escape();  // the confirmation beneath: Cancel
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(alert().isShown());
}

TEST_F(PopupEscapeTest, TheBossResultAndTheLoadingMessageStay) {
    gm().TryBossMob();
    KillNow();
    Frames(2);
    ASSERT_TRUE(result().isShown());
    const BigInteger gold = user().gold();
    const int rubies = user().ruby();
    ListPopup& beneath = MakeListPopup("Beneath");
    beneath.Show();
    Escape();
    EXPECT_TRUE(result().isShown()) << "the money waits for the player's choice";
    EXPECT_TRUE(beneath.isShown()) << "nothing beneath closes either";
    EXPECT_EQ(user().gold(), gold);
    EXPECT_EQ(user().ruby(), rubies);

    ShowLoadingMessage("데이터 로드중.", 0.3f);
    Frames(1);
    Escape();
    EXPECT_TRUE(LoadingPopup::instance->isShown());
}

TEST_F(PopupEscapeTest, NoticesArePassedOverAndCloseEarlyWhenAlone) {
    ListPopup& list = MakeListPopup("List");
    list.Show();
    int done = 0;
    ShowNotice("저장성공.", [&] { ++done; });
    Frames(1);
    Escape();
    EXPECT_FALSE(list.isShown()) << "the popup under the notice closes";
    EXPECT_TRUE(noti().isShown());
    EXPECT_EQ(done, 0);
    Escape();
    EXPECT_FALSE(noti().isShown());
    EXPECT_EQ(done, 1) << "its action is not lost";
    Seconds(2);
    EXPECT_EQ(done, 1);
}

TEST_F(PopupEscapeTest, EscapeBelongsToAnEditingFieldAVideoAndTheSleepScreen) {
    ListPopup& list = MakeListPopup("NamePopup");
    engine::InputField& field = ui::MakeInputField(list.gameObject(), "Name", {.size = {600, 80}}, "이름");
    list.Show();
    Frames(1);
    ASSERT_TRUE(ui::Click(field.gameObject()));
    ui::TypeText("용사");
    Frames(1);
    ASSERT_TRUE(field.isFocused());
    Escape();
    EXPECT_FALSE(field.isFocused()) << "the field's Escape undoes the edit";
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(list.isShown());
    Escape();
    EXPECT_FALSE(list.isShown());

    // While a video is on screen, Escape is the video's.
    engine::ScriptedRewardedVideo& scripted = videos();
    scripted.placements = {"stageClear"};
    scripted.delaySeconds = 3.0f;
    list.Show();
    scripted.Show("stageClear", nullptr);
    Escape();
    EXPECT_TRUE(list.isShown());
    Seconds(3.1);
    Escape();
    EXPECT_FALSE(list.isShown());

    hud().SetSleepMode(true, true);
    Frames(1);
    ASSERT_TRUE(hud().isSleepMode());
    Escape();
    EXPECT_FALSE(hud().isSleepMode());
}

}  // namespace
