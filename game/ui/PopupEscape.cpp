/*
 * Turns one Escape key press into at most one action on the screen. The key handler lives from
 * OnEnable() to OnDisable() and hands the press to OnEscape(), which first checks what may hold
 * the key, then wakes a sleeping screen, and only then looks for a popup. Popups are collected
 * bottom to top and walked backwards, so the one drawn last is asked first and its escapeRule
 * decides.
 */
#include "ui/PopupEscape.h"

#include "ui/PopupBase.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

#include <vector>

namespace {

// The popups under `t`, in drawing order (parents before children, siblings in order).
void CollectPopups(engine::Transform& t, std::vector<PopupBase*>& out) {
    // An inactive object hides everything beneath it, so its whole branch is skipped.
    if (!t.gameObject().activeInHierarchy()) return;
    if (PopupBase* popup = t.gameObject().GetComponent<PopupBase>()) out.push_back(popup);
    for (engine::Transform* child : t.children()) CollectPopups(*child, out);
}

}  // namespace

void PopupEscape::OnEnable() {
    engine::Ref<PopupEscape> self = this;
    handler_ = gameObject().scene().system().engine().AddInputHandler([self](const engine::InputEvent& e) {
        if (e.type != engine::InputEventType::KeyDown || e.key != engine::Key::Escape) return;
        // The handler holds a Ref, not a bare pointer, and checks it on each press before using
        // the component.
        if (PopupEscape* escape = self.get(); escape && escape->isActiveAndEnabled()) escape->OnEscape();
    });
}

void PopupEscape::OnDisable() {
    if (handler_) gameObject().scene().system().engine().RemoveInputHandler(handler_);
    handler_ = 0;
}

// Sampled at the end of the frame, because a field may drop its focus on the same Escape press
// before this handler runs.
void PopupEscape::LateUpdate() { fieldHadKeyboard_ = FieldHasKeyboard(); }

bool PopupEscape::FieldHasKeyboard() const {
    engine::EventSystem* events = engine::EventSystem::Find(gameObject().scene().system().engine());
    if (!events || !events->selected()) return false;
    const engine::InputField* field = events->selected()->GetComponent<engine::InputField>();
    return field && field->isFocused();
}

bool PopupEscape::OnEscape() {
    engine::Engine& engine = gameObject().scene().system().engine();
    // The input method's Escape belongs to the field, even when the field has just let go of it.
    if (fieldHadKeyboard_ || FieldHasKeyboard()) return false;
    if (rewardedVideo && rewardedVideo->isShowing()) return false;

    if (UIManager::IsCreated()) {
        UIManager& ui = UIManager::instance();
        // The curtain counts only while it catches touches: UIManager::FadeIn() clears
        // raycastTarget at its end, so a transparent curtain left active does not block Escape.
        if (ui.fadeOutImage && ui.fadeOutImage->gameObject().activeInHierarchy() && ui.fadeOutImage->raycastTarget &&
            ui.fadeOutImage->enabled())
            return false;
        // Waking uses up the press, so no popup closes with it.
        if (ui.isSleepMode()) {
            ui.SetSleepMode(false);
            return true;
        }
    }

    // Every shown popup, in drawing order over the canvases from the bottom up.
    std::vector<PopupBase*> popups;
    if (engine::EventSystem* events = engine::EventSystem::Find(engine)) {
        const std::vector<engine::Canvas*>& canvases = events->canvases();   // top first
        for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) CollectPopups((*it)->transform(), popups);
    }
    PopupBase* passedOver = nullptr;
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        PopupBase& popup = **it;
        switch (popup.escapeRule) {
            case EscapeRule::PassOver:
                // The walk runs from the top down, so the first one kept is the topmost. It stays
                // open if a popup further down decides.
                if (!passedOver) passedOver = &popup;
                continue;
            case EscapeRule::Hide:
                popup.Hide();
                return true;
            case EscapeRule::Cancel: return popup.EscapeCancel();
            case EscapeRule::Stay: return false;
        }
    }
    if (passedOver) {
        passedOver->EscapeClose();
        return true;
    }
    return false;
}
