// BuffBtn: the HUD badge of a permanent buff ("Atk", "Speed" or "Gold"). The buff is always in
// force, so the badge shows a full icon, no time and takes no presses.
//
//   icon       the buff's picture (an Image; its fill amount is kept at 1)
//   buffKey    "Atk", "Speed" or "Gold", set in the scene
//   timeLabel  the time left (kept empty: the buff never runs out)
//   info       the buff's record as the buff manager holds it (nullptr before it is known)
//   btn        the badge's button, taken from its own object before the first frame unless set
// Before the first frame and then every frame: info = BuffManager::ShareBuff(buffKey), fill 1, empty
// label, button not interactable.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "records/BuffInfo.h"

#include <memory>
#include <string>

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

class BuffBtn : public engine::Behaviour {
public:
    engine::Ref<engine::Image> icon;
    std::string buffKey;
    engine::Ref<engine::Label> timeLabel;
    std::shared_ptr<ActiveBuffInfo> info;
    engine::Ref<engine::Button> btn;

protected:
    void Start() override;
    void Update() override;

private:
    void Show();
};
