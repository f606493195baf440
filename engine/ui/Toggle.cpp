/*
 * Keeps a toggle's value, check mark and group in step. Clicks and both setters end in Set, which
 * may refuse a change, then stores the value, shows it, has the group turn the others off and runs
 * the handlers last. The group writes its members' isOn_ directly instead of calling Set, so its
 * changes skip the refusal rule. It holds plain pointers, which is why a toggle unregisters when
 * it is destroyed or changes group.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine {

Toggle::~Toggle() {
    if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_.get() == group) return;
    if (ToggleGroup* old = group_.get()) old->Unregister(*this);
    group_ = group;
    if (group) {
        group->Register(*this);
        // A toggle that joins while on wins over the member that was on, whose handlers run.
        if (isOn_) group->TurnOthersOff(*this, true);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* g = group_.get();
    if (!on && g && !g->allowSwitchOff) {
        // The last toggle on in the group stays on.
        bool another = false;
        for (Toggle* t : g->toggles_) another |= t != this && t->isOn_;
        if (!another) return;
    }
    isOn_ = on;
    ShowGraphic();
    // isOn_ is already true here, so handlers of the toggles being turned off see the new choice.
    if (on && g) g->TurnOthersOff(*this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* check = graphic.get()) check->SetEnabled(isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

// Its toggles hold it by Ref, which dies with it.
ToggleGroup::~ToggleGroup() = default;

void ToggleGroup::Register(Toggle& t) {
    if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.push_back(&t);
}

void ToggleGroup::Unregister(Toggle& t) { std::erase(toggles_, &t); }

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->isOn(); });
}

Toggle* ToggleGroup::FirstActiveToggle() const {
    for (Toggle* t : toggles_)
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::TurnOthersOff(Toggle& keep, bool notify) {
    // Indexed, with the size read on each pass, because a handler run below may register a toggle
    // and reallocate the vector.
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        Toggle* t = toggles_[i];
        if (t == &keep || !t->isOn_) continue;
        t->isOn_ = false;
        t->ShowGraphic();
        if (notify) t->onValueChanged.Invoke(false);
    }
}

// Works even when allowSwitchOff is false, since that rule is checked only in Set.
void ToggleGroup::SetAllTogglesOff(bool notify) {
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        Toggle* t = toggles_[i];
        if (!t->isOn_) continue;
        t->isOn_ = false;
        t->ShowGraphic();
        if (notify) t->onValueChanged.Invoke(false);
    }
}

}  // namespace engine
