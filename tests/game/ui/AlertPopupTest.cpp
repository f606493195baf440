// The alert box built by the scene piece, answered by taps on its buttons.
#include "PopupSceneFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace gametest {
namespace {

constexpr char kOk[] = "Canvas/AlertPopup/Panel/Buttons/OkButton";
constexpr char kCancel[] = "Canvas/AlertPopup/Panel/Buttons/CancelButton";
constexpr char kTitle[] = "Canvas/AlertPopup/Panel/Title";

std::shared_ptr<AlertMessage> Alert(std::string message, AlertMessage::TYPE type = AlertMessage::TYPE::TWO_BUTTON) {
    auto m = std::make_shared<AlertMessage>();
    m->message = std::move(message);
    m->type = type;
    return m;
}

using AlertPopupTest = PopupSceneTest;

TEST_F(AlertPopupTest, StartsHiddenAndEmpty) {
    EXPECT_FALSE(Active("Canvas/AlertPopup"));
    EXPECT_TRUE(alert().messageList.empty());
    EXPECT_EQ(alert().currentMessage, nullptr);
}

TEST_F(AlertPopupTest, AlertsAreAnsweredNewestFirst) {
    std::vector<std::string> answers;
    std::vector<std::shared_ptr<AlertMessage>> sent;
    for (const char* name : {"A", "B", "C"}) {
        auto m = Alert(name);
        m->onCompleteOK = [&answers, name, m = m.get()] {
            // The answered alert is still shown, current and in the list while its callback runs.
            EXPECT_EQ(alert().currentMessage.get(), m);
            EXPECT_EQ(alert().messageList.back().get(), m);
            EXPECT_TRUE(Active("Canvas/AlertPopup"));
            answers.push_back(std::string(name) + " ok");
        };
        m->onCompleteCancel = [&answers, name] { answers.push_back(std::string(name) + " cancel"); };
        sent.push_back(m);
        alert().AddMessage(m);
    }
    engine.RunFrames(1);
    EXPECT_EQ(AlertText(), "C");
    EXPECT_EQ(alert().messageList.size(), 3u);

    Tap(kOk);
    EXPECT_EQ(AlertText(), "B");
    EXPECT_EQ(alert().currentMessage, sent[1]);
    Tap(kCancel);
    EXPECT_EQ(AlertText(), "A");
    Tap(kOk);
    EXPECT_FALSE(Active("Canvas/AlertPopup"));
    EXPECT_TRUE(alert().messageList.empty());
    EXPECT_EQ(alert().currentMessage, nullptr);
    EXPECT_EQ(answers, (std::vector<std::string>{"C ok", "B cancel", "A ok"}));
}

TEST_F(AlertPopupTest, ButtonsFollowTheType) {
    // An alert built without a type has both buttons with their default labels.
    alert().AddMessage(std::make_shared<AlertMessage>());
    engine.RunFrames(1);
    EXPECT_TRUE(Active(kOk));
    EXPECT_TRUE(Active(kCancel));
    EXPECT_EQ(Text(alert().okBtnLabel), "O.K.");
    EXPECT_EQ(Text(alert().cancelBtnLable), "Cancel");

    struct Case {
        int type;
        bool ok, cancel;
    };
    // Each alert goes over the one before; an unknown type keeps the buttons of the one before it.
    const Case cases[] = {{0, true, false}, {2, false, false}, {7, false, false}, {1, true, true}, {7, true, true},
                          {0, true, false}};
    for (const Case& c : cases) {
        auto m = Alert("type " + std::to_string(c.type), static_cast<AlertMessage::TYPE>(c.type));
        m->okBtnText = "확인";
        m->cancelBtnText = "취소";
        alert().AddMessage(m);
        engine.RunFrames(1);
        EXPECT_EQ(Active(kOk), c.ok) << c.type;
        EXPECT_EQ(Active(kCancel), c.cancel) << c.type;
        // The labels are set also when their button is hidden.
        EXPECT_EQ(Text(alert().okBtnLabel), "확인");
        EXPECT_EQ(Text(alert().cancelBtnLable), "취소");
    }
    // A single button sits in the middle of the panel.
    const auto* panel = engine::GameObject::Find("Canvas/AlertPopup/Panel");
    EXPECT_NEAR(engine::ui::CenterOf(*engine::GameObject::Find(kOk)).x, engine::ui::CenterOf(*panel).x, 0.5f);
}

TEST_F(AlertPopupTest, EmptyTitleHidesTheTitleArea) {
    auto titled = Alert("body");
    titled->title = "경고";
    alert().AddMessage(titled);
    EXPECT_TRUE(Active(kTitle));
    EXPECT_EQ(Text(alert().titelLabel), "경고");

    alert().AddMessage(Alert("no title"));
    EXPECT_FALSE(Active(kTitle));

    auto next = Alert("again");
    next->title = "주의";
    alert().AddMessage(next);
    EXPECT_TRUE(Active(kTitle));
    EXPECT_EQ(Text(alert().titelLabel), "주의");

    // Answering brings the untitled one back without its title area.
    engine.RunFrames(1);
    Tap(kOk);
    EXPECT_EQ(AlertText(), "no title");
    EXPECT_FALSE(Active(kTitle));
}

TEST_F(AlertPopupTest, TheAutoCloseWaitBelongsToThePopup) {
    std::vector<std::string> answers;
    auto a = Alert("A");
    a->autoClose = 2.0f;
    a->onCompleteOK = [&] { answers.push_back("A"); };
    auto b = Alert("B");
    b->onCompleteOK = [&] { answers.push_back("B"); };

    alert().AddMessage(a);
    Wait(1.0);
    alert().AddMessage(b);
    Wait(0.9);
    EXPECT_EQ(AlertText(), "B");
    EXPECT_TRUE(answers.empty());

    // A's wait ends and answers OK on B, which is shown; A comes back with its full 2 s again.
    Wait(0.2);
    EXPECT_EQ(answers, std::vector<std::string>{"B"});
    EXPECT_EQ(AlertText(), "A");
    Wait(1.8);
    EXPECT_EQ(answers, std::vector<std::string>{"B"});
    EXPECT_TRUE(Active("Canvas/AlertPopup"));
    Wait(0.3);
    EXPECT_EQ(answers, (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(Active("Canvas/AlertPopup"));
}

TEST_F(AlertPopupTest, ButtonlessAlertWithoutAutoCloseStays) {
    for (float autoClose : {0.0f, -1.0f}) {
        auto stuck = Alert("stuck", AlertMessage::TYPE::NO_BUTTON);
        stuck->autoClose = autoClose;
        alert().AddMessage(stuck);
        Wait(10.0);
        EXPECT_EQ(alert().currentMessage, stuck);

        // A newer alert answered brings it back, and it stays.
        alert().AddMessage(Alert("newer", AlertMessage::TYPE::ONE_BUTTON));
        engine.RunFrames(1);
        Tap(kOk);
        EXPECT_EQ(alert().currentMessage, stuck);
        EXPECT_FALSE(Active(kOk));
        EXPECT_FALSE(Active(kCancel));
        Wait(5.0);
        EXPECT_TRUE(Active("Canvas/AlertPopup"));
    }
    EXPECT_EQ(alert().messageList.size(), 2u);
}

TEST_F(AlertPopupTest, CallbackMayQueueAnotherAlert) {
    auto first = Alert("first", AlertMessage::TYPE::ONE_BUTTON);
    first->onCompleteOK = [] { alert().AddMessage(Alert("follow-up", AlertMessage::TYPE::ONE_BUTTON)); };
    alert().AddMessage(first);
    engine.RunFrames(1);
    Tap(kOk);
    ASSERT_EQ(alert().messageList.size(), 1u);
    EXPECT_EQ(AlertText(), "follow-up");
    Tap(kOk);
    EXPECT_FALSE(Active("Canvas/AlertPopup"));
}

TEST_F(AlertPopupTest, BackdropTakesTheTapsMeantForPanelsBeneath) {
    Tap("Canvas/Under");
    EXPECT_EQ(underClicks, 1);

    alert().AddMessage(Alert("blocking"));
    engine.RunFrames(1);
    EXPECT_FALSE(engine::ui::IsClickable(*engine::GameObject::Find("Canvas/Under")));
    Tap("Canvas/Under");
    EXPECT_EQ(underClicks, 1);
    EXPECT_EQ(alert().currentMessage->message, "blocking");  // the backdrop is not a button either

    Tap(kOk);
    Tap("Canvas/Under");
    EXPECT_EQ(underClicks, 2);
}

}  // namespace
}  // namespace gametest
