// InputField: a one-line text entry (the player's name). Pressing it selects it (EventSystem.h);
// while selected it takes the keyboard: typed and input-method text goes in at the caret, Backspace
// and Delete remove a character, Left/Right/Home/End move the caret, Return (or keypad Enter)
// submits, Escape restores the text the edit began with. Pressing anywhere else ends the edit.
//
//   text(), SetText(s) (runs onValueChanged when it changes), SetTextWithoutNotify(s)
//   characterLimit     characters (code points: a Hangul syllable is one), 0 = no limit; typing past
//                      it is cut off, and SetText cuts longer texts too
//   onValueChanged(text)   after every change by typing or SetText
//   onEndEdit(text)        when the edit ends (Return, Escape, a press elsewhere, deactivation)
//   onSubmit(text)         on Return, after onEndEdit
//   textComponent      the label showing the text (shown as typed: its rich text is switched off,
//                      so "<color=red>" typed by a player stays those characters)
//   placeholder        a graphic shown while the text is empty
//   isPassword         the label shows one '*' per character instead of the text (a password)
//   isFocused(), caretPosition() (characters), compositionText() (an input method's text being
//   composed, shown at the caret but not part of text() until committed)
//   ActivateInputField(), DeactivateInputField()
// While a field edits it holds the platform's text input (Backend::StartTextInput, with the field's
// place on screen for the input method's candidates); the edit's end gives it back (StopTextInput).
// Control characters (line breaks, tabs) in typed text are dropped. A field that is not
// interactable does not take the keyboard.
#pragma once

#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <string>
#include <string_view>

namespace engine {

class InputField : public Selectable, public ISelectHandler, public IDeselectHandler, public IKeyboardHandler {
public:
    Ref<Label> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    bool isPassword = false;   // set before the field shows text
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;
    UIEvent<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    bool isFocused() const { return focused_; }
    std::size_t caretPosition() const;
    void SetCaretPosition(std::size_t characters);
    const std::string& compositionText() const { return composition_; }

    void ActivateInputField();
    void DeactivateInputField();

    void OnSelect() override;
    void OnDeselect() override;
    void OnKeyDown(int key) override;
    void OnTextInput(std::string_view utf8) override;
    void OnTextComposition(std::string_view utf8) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    // Cuts `text` to what the limit leaves room for after `kept` characters; returns its bytes.
    std::size_t FitLimit(std::string_view text, std::size_t kept) const;
    void Changed();
    void UpdateDisplay();

    std::string text_;
    std::string original_;
    std::string composition_;
    std::string display_;
    std::size_t caret_ = 0;  // bytes
    bool focused_ = false;
};

}  // namespace engine
