/*
 * Keeps one line of UTF-8 text with a caret and mirrors it into a label. The caret is a byte
 * offset into the text, so edits move it by whole encoded characters, while the public calls count
 * characters. OnSelect starts an edit and OnDeselect ends it; between them the field holds the
 * platform's text input, and key, text and composition events are ignored outside that span. Edits
 * finish in Changed, which redraws and then tells listeners, while caret moves only redraw.
 */
#include "engine/ui/InputField.h"

#include "engine/core/EngineContext.h"
#include "engine/platform/Backend.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void InputField::Awake() {
    Selectable::Awake();
    if (Label* label = textComponent.get()) label->SetRichText(false);
    UpdateDisplay();
}

void InputField::OnDisable() {
    if (focused_) DeactivateInputField();
    Selectable::OnDisable();
}

// The early return keeps the unsigned subtraction from wrapping when the text is already at or
// over the limit. With a limit of 5 and 3 characters kept, three Hangul syllables are cut to two,
// which is 6 bytes.
std::size_t InputField::FitLimit(std::string_view text, std::size_t kept) const {
    if (characterLimit <= 0) return text.size();
    const auto limit = static_cast<std::size_t>(characterLimit);
    if (kept >= limit) return 0;
    return Utf8Offset(text, limit - kept);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    text_.assign(text.substr(0, FitLimit(text, 0)));
    // A shorter text could leave the caret past its end, where substr and insert throw.
    if (caret_ > text_.size()) caret_ = text_.size();
    UpdateDisplay();
}

void InputField::SetText(std::string_view text) {
    // The comparison is made after the limit is applied: with a limit of 3, setting "abcd" over
    // "abc" changes nothing and raises no event.
    const std::string before = text_;
    SetTextWithoutNotify(text);
    if (text_ != before) onValueChanged.Invoke(text_);
}

std::size_t InputField::caretPosition() const { return Utf8Length(std::string_view(text_).substr(0, caret_)); }

void InputField::SetCaretPosition(std::size_t characters) {
    caret_ = Utf8Offset(text_, characters);
    UpdateDisplay();
}

void InputField::ActivateInputField() {
    EventSystem::Of(gameObject().scene().system().context()).SetSelected(&gameObject());
    // Covers a field that is selected but not focused; OnSelect itself still refuses one that is
    // not interactable.
    if (!focused_) OnSelect();
}

void InputField::DeactivateInputField() {
    EventSystem* events = EventSystem::Find(gameObject().scene().system().context());
    if (events && events->selected() == &gameObject()) events->SetSelected(nullptr);  // ends the edit
    if (focused_) OnDeselect();  // a field being disabled hears nothing from the event system
}

void InputField::OnSelect() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    // Kept for Escape, which puts this text back.
    original_ = text_;
    caret_ = text_.size();
    composition_.clear();
    UpdateDisplay();
    // The platform's keyboard and input method, its candidates next to the field.
    glm::vec4 area{0.0f};
    if (const RectTransform* rect = RectTransform::Of(gameObject())) {
        if (const Canvas* canvas = rect->canvas()) {
            const Rect r = rect->GetWorldRect();
            // Canvas y grows upwards, so yMax is the top edge. Window corners (100, 200) and (300,
            // 240) give the area {100, 200, 200, 40}; without a canvas it stays all zero.
            const glm::vec2 topLeft = canvas->CanvasToWindow({r.xMin(), r.yMax()});
            const glm::vec2 bottomRight = canvas->CanvasToWindow({r.xMax(), r.yMin()});
            area = {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
        }
    }
    gameObject().scene().system().context().backend->StartTextInput(area);
}

void InputField::OnDeselect() {
    if (!focused_) return;
    // Cleared first, so a nested call returns at the guard and onEndEdit runs once per edit.
    // Listeners run last and find the field already released.
    focused_ = false;
    composition_.clear();
    gameObject().scene().system().context().backend->StopTextInput();
    UpdateDisplay();
    onEndEdit.Invoke(text_);
}

void InputField::Changed() {
    UpdateDisplay();
    onValueChanged.Invoke(text_);
}

void InputField::OnKeyDown(int key) {
    if (!focused_) return;
    switch (key) {
        case Key::Backspace:
            if (caret_ > 0) {
                // Erases the whole encoded character: in "a한" with the caret at byte 4, previous
                // is 1 and three bytes go.
                const std::size_t previous = Utf8PreviousStart(text_, caret_);
                text_.erase(previous, caret_ - previous);
                caret_ = previous;
                Changed();
            }
            break;
        case Key::Delete:
            if (caret_ < text_.size()) {
                std::size_t next = caret_;
                // Called only to move next past the character under the caret; the decoded value
                // is not needed.
                DecodeUtf8(text_, next);
                text_.erase(caret_, next - caret_);
                Changed();
            }
            break;
        case Key::Left:
            caret_ = Utf8PreviousStart(text_, caret_);
            UpdateDisplay();
            break;
        case Key::Right:
            if (caret_ < text_.size()) DecodeUtf8(text_, caret_);
            UpdateDisplay();
            break;
        case Key::Home:
            caret_ = 0;
            UpdateDisplay();
            break;
        case Key::End:
            caret_ = text_.size();
            UpdateDisplay();
            break;
        case Key::Return:
        case Key::KeypadEnter: {
            // Copied because onEndEdit listeners run inside the deactivation and may change the
            // text before onSubmit is raised.
            const std::string submitted = text_;
            DeactivateInputField();
            onSubmit.Invoke(submitted);
            break;
        }
        case Key::Escape:
            // Restoring comes before deactivation, so onEndEdit reports the original text.
            if (text_ != original_) {
                text_ = original_;
                caret_ = text_.size();
                Changed();
            }
            DeactivateInputField();
            break;
        default: break;
    }
}

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused_) return;
    composition_.clear();
    std::string typed;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const char32_t cp = DecodeUtf8(utf8, i);
        // DecodeUtf8 has already advanced i, so a dropped character does not stall the loop.
        if (cp < 0x20 || cp == 0x7f) continue;
        typed.append(utf8.substr(start, i - start));
    }
    const std::size_t fit = FitLimit(typed, Utf8Length(text_));
    // Nothing goes in, but the composition was cleared above and the label may still show it.
    if (fit == 0) {
        UpdateDisplay();
        return;
    }
    text_.insert(caret_, typed, 0, fit);
    caret_ += fit;
    Changed();
}

void InputField::OnTextComposition(std::string_view utf8) {
    if (!focused_) return;
    composition_.assign(utf8);
    UpdateDisplay();
}

void InputField::UpdateDisplay() {
    if (Label* label = textComponent.get()) {
        // Repeated here because the label may be assigned or switched to rich text after Awake.
        label->SetRichText(false);
        if (isPassword) {
            // Counts characters, not bytes: "한a" is four bytes but shows two stars.
            display_.assign(Utf8Length(text_) + Utf8Length(composition_), '*');
            label->SetText(display_);
        } else if (composition_.empty()) {
            label->SetText(text_);
        } else {
            // With "abcd", the caret at 2 and "X" being composed, the label shows "abXcd" while
            // text_ stays "abcd".
            display_.assign(text_, 0, caret_);
            display_ += composition_;
            display_.append(text_, caret_);
            label->SetText(display_);
        }
    }
    if (Graphic* hint = placeholder.get()) hint->SetEnabled(text_.empty() && composition_.empty());
}

}  // namespace engine
