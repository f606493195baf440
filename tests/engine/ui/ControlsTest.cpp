#include "UiFixture.h"

#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"

using uitest::UiTest;
namespace ui = engine::ui;

namespace {

TEST_F(UiTest, TogglesFlipOnClickAndAGroupKeepsOneOn) {
    auto& group = root().AddComponent<engine::ToggleGroup>();
    std::vector<std::string> events;
    engine::Toggle* tabs[3];
    for (int i = 0; i < 3; ++i) {
        tabs[i] = &ui::MakeToggle(root(), "Tab" + std::to_string(i),
                                  {.anchor = Anchor::BottomLeft, .pos = {100.0f + 200.0f * i, 100}, .size = {150, 80}});
        tabs[i]->SetGroup(&group);
        tabs[i]->onValueChanged += [&events, i](bool on) { events.push_back(std::to_string(i) + (on ? ":on" : ":off")); };
    }
    tabs[0]->SetIsOn(true);
    EXPECT_EQ(events, (std::vector<std::string>{"0:on"}));
    tabs[0]->SetIsOn(true);  // the value it has: nothing
    EXPECT_EQ(events.size(), 1u);
    Frames(1);

    ui::Click(tabs[2]->gameObject());
    Frames(1);
    // The others go off before the new one reports on, so "the first toggle that is on" is the new one.
    EXPECT_EQ(events, (std::vector<std::string>{"0:on", "0:off", "2:on"}));
    EXPECT_EQ(group.FirstActiveToggle(), tabs[2]);
    EXPECT_TRUE(tabs[2]->graphic->enabled());
    EXPECT_FALSE(tabs[0]->graphic->enabled());

    ui::Click(tabs[2]->gameObject());  // the one that is on, in a group that needs one on
    Frames(1);
    EXPECT_TRUE(tabs[2]->isOn());
    EXPECT_EQ(events.size(), 3u);

    group.allowSwitchOff = true;
    ui::Click(tabs[2]->gameObject());
    Frames(1);
    EXPECT_FALSE(group.AnyTogglesOn());

    // A lone toggle simply flips; without notification it changes quietly.
    auto& sound = ui::MakeToggle(root(), "Sound", {.anchor = Anchor::TopLeft, .pos = {50, -50}, .size = {80, 80}}, true);
    int changes = 0;
    sound.onValueChanged = [&](bool) { ++changes; };
    Frames(1);
    ui::Click(sound.gameObject());
    Frames(1);
    EXPECT_FALSE(sound.isOn());
    sound.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(sound.isOn());
    EXPECT_EQ(changes, 1);
}

class InputFieldTest : public UiTest {
protected:
    InputFieldTest() : field(ui::MakeInputField(root(), "Name", {.anchor = Anchor::Center, .size = {600, 80}}, "이름")) {
        field.onValueChanged += [this](const std::string& t) { log.push_back("changed:" + t); };
        field.onEndEdit += [this](const std::string& t) { log.push_back("end:" + t); };
        field.onSubmit += [this](const std::string& t) { log.push_back("submit:" + t); };
        Frames(1);
    }
    engine::InputField& field;
    std::vector<std::string> log;
};

TEST_F(InputFieldTest, TypingGoesInAtTheCaretUpToTheLimitInCharacters) {
    field.characterLimit = 5;
    ui::TypeText("abc");  // not selected yet: ignored
    Frames(1);
    EXPECT_EQ(field.text(), "");

    ui::Click(field.gameObject());
    ui::TypeText("한글");
    ui::TypeText("이름입니다");  // cut at five characters
    ui::PressKey(engine::Key::Left);
    ui::PressKey(engine::Key::Backspace);  // the character before the caret: 름
    ui::TypeText("\t\n");                 // control characters are dropped
    Frames(1);
    EXPECT_TRUE(field.isFocused());
    EXPECT_EQ(field.text(), "한글이입");
    EXPECT_EQ(field.caretPosition(), 3u);
    EXPECT_EQ(log, (std::vector<std::string>{"changed:한글", "changed:한글이름입", "changed:한글이입"}));
    EXPECT_EQ(field.textComponent->text(), "한글이입");
    EXPECT_FALSE(field.placeholder->enabled());
    log.clear();

    ui::PressKey(engine::Key::Return);
    Frames(1);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(log, (std::vector<std::string>{"end:한글이입", "submit:한글이입"}));

    field.SetText("abcdefgh");  // code is cut to the limit too
    EXPECT_EQ(field.text(), "abcde");

    // Hiding the popup while the field has the keyboard ends the edit.
    ui::Click(field.gameObject());
    Frames(1);
    ASSERT_TRUE(field.isFocused());
    log.clear();
    field.gameObject().SetActive(false);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(log, (std::vector<std::string>{"end:abcde"}));
}

TEST_F(InputFieldTest, APasswordFieldShowsOneStarPerCharacterAndKeepsTheText) {
    field.isPassword = true;
    ui::Click(field.gameObject());
    ui::TypeText("pw한글");
    ui::Compose("ㄱ");   // an input method's text being composed is hidden too
    Frames(1);
    EXPECT_EQ(field.text(), "pw한글");
    EXPECT_EQ(field.textComponent->text(), "*****");
    ui::Compose("");
    ui::PressKey(engine::Key::Backspace);
    Frames(1);
    EXPECT_EQ(field.textComponent->text(), "***");
    ui::PressKey(engine::Key::Return);
    Frames(1);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(field.textComponent->text(), "***");
    field.SetTextWithoutNotify("");
    EXPECT_EQ(field.textComponent->text(), "");
    EXPECT_TRUE(field.placeholder->enabled());
}

TEST_F(InputFieldTest, EscapeRestoresAndPressingElsewhereEndsTheEdit) {
    field.SetTextWithoutNotify("Kim");
    ui::Click(field.gameObject());
    ui::TypeText("chi");
    ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_EQ(field.text(), "Kim");
    EXPECT_EQ(log, (std::vector<std::string>{"changed:Kimchi", "changed:Kim", "end:Kim"}));
    log.clear();

    ui::Click(field.gameObject());
    ui::PressKey(engine::Key::Home);
    ui::PressKey(engine::Key::Delete);
    ui::Compose("ㅎ");  // an input method's composition shows at the caret, outside the text
    Frames(1);
    EXPECT_EQ(field.textComponent->text(), "ㅎim");
    EXPECT_EQ(field.text(), "im");
    ui::TypeText("<b>");  // committed text is shown as typed, never as a tag
    ui::PointerDown({10, 10});  // the empty canvas: the field loses the keyboard
    ui::PointerUp({10, 10});
    ui::TypeText("zzz");
    Frames(1);
    EXPECT_EQ(field.text(), "<b>im");
    EXPECT_EQ(field.textComponent->plainText(), "<b>im");
    EXPECT_EQ(log, (std::vector<std::string>{"changed:im", "changed:<b>im", "end:<b>im"}));

    field.SetInteractable(false);
    ui::Click(field.gameObject());
    ui::TypeText("x");
    Frames(1);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(field.text(), "<b>im");
}

TEST_F(InputFieldTest, ThePlatformsTextInputIsOnOnlyWhileTheFieldEdits) {
    EXPECT_FALSE(backend().textInputActive());
    ui::Click(field.gameObject());
    Frames(1);
    ASSERT_TRUE(backend().textInputActive());
    // The input method's candidates go next to the field: its rect in window pixels (the canvas is
    // the 1920x1080 screen, the field 600x80 in the middle).
    EXPECT_EQ(backend().textInputArea(), glm::vec4(660, 500, 600, 80));

    ui::PressKey(engine::Key::Return);
    Frames(1);
    EXPECT_FALSE(backend().textInputActive());

    ui::Click(field.gameObject());
    Frames(1);
    ASSERT_TRUE(backend().textInputActive());
    field.gameObject().SetActive(false);  // the popup closes under the edit
    EXPECT_FALSE(backend().textInputActive());
}

}  // namespace
