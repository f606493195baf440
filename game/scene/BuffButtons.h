// The buff corner of the HUD: the fever button and the badges of the three permanent buffs, at the
// bottom right of the 1920x1080 canvas, under `hud` (a full-screen interface object).
//
//   BuffButtons buttons = BuildBuffButtons(hud, UIManager::instance());
//
// Objects (paths below `hud`):
//   BuffButtons                       the group, anchored bottom right, 40 units from both edges
//     FeverButton                     180x180: background Image, Button, CoolTimeBtn (ui.feverBtn);
//                                     a press calls BuffManager::ActiveFeverTime()
//       Fill                          the gauge: radial fill from the top, clockwise
//       Icon                          the fever picture, "Icons/buff_fever"
//       Text                          "FEVER"
//     AtkBuff, SpeedBuff, GoldBuff    110x110 badges in a row above it (flush with its right edge, so
//                                     the corner is only the fever button wide at the bottom row),
//                                     right to left in this order:
//                                     background Image, Button, BuffBtn ("Atk", "Speed", "Gold")
//       Icon                          the buff's picture: "Icons/buff_atk", "Icons/buff_speed",
//                                     "Icons/buff_gold" (a picture that is not there yet is logged by
//                                     the resource store; the icon then shows its tint only)
//       Time                          the time label (empty: the buffs never run out)
#pragma once

#include <array>

namespace engine {
class GameObject;
}
class BuffBtn;
class CoolTimeBtn;
class UIManager;

namespace buffpath {
inline constexpr char FEVER_ICON[] = "Icons/buff_fever";
inline constexpr char ATK_ICON[] = "Icons/buff_atk";
inline constexpr char SPEED_ICON[] = "Icons/buff_speed";
inline constexpr char GOLD_ICON[] = "Icons/buff_gold";
}  // namespace buffpath

struct BuffButtons {
    CoolTimeBtn* fever = nullptr;
    std::array<BuffBtn*, 3> buffs{};   // Atk, Speed, Gold
};

BuffButtons BuildBuffButtons(engine::GameObject& hud, UIManager& ui);
