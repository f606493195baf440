// Toggle: an on/off control, optionally one of a group of which one is on (tabs).
//
//   isOn(), SetIsOn(bool)          setting the value it already has does nothing; a change runs
//                                  onValueChanged(isOn)
//   SetIsOnWithoutNotify(bool)     changes the value (and the group) without running handlers
//   onValueChanged                 UIEvent<bool>
//   graphic                        the check mark: enabled exactly while on
//   SetGroup(group) / group()
// A click flips it while interactable; in a group that does not allow switching off, clicking the
// toggle that is on does nothing.
//
// ToggleGroup: at most one of its toggles is on. Switching one on switches the others off first
// (they run onValueChanged(false)), then the new one runs onValueChanged(true). allowSwitchOff:
// whether all may be off (false by default: switching the last one off is refused).
//   AnyTogglesOn(), FirstActiveToggle(), SetAllTogglesOff(), toggles()
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <vector>

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    ~Toggle() override;

    UIEvent<bool> onValueChanged;
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(const PointerEventData& e) override;

protected:
    void OnEnable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

class ToggleGroup : public Behaviour {
public:
    ~ToggleGroup() override;

    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    Toggle* FirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    const std::vector<Toggle*>& toggles() const { return toggles_; }

private:
    friend class Toggle;
    void Register(Toggle& t);
    void Unregister(Toggle& t);
    void TurnOthersOff(Toggle& keep, bool notify);

    std::vector<Toggle*> toggles_;
};

}  // namespace engine
