// The one palette of the game's interface: every panel, chip, button and text colour of the HUD
// and the popups, named by what it is for. Scene code takes its colours from here, never from a
// literal of its own, so that the whole interface changes colour in one place.
//
//   kit::Text(hud, "Gold", layout, "0", {.size = 38, .color = kit::palette::Gold});
//   kit::ColouredButton(row, "OkButton", layout, "O.K.", {.face = kit::palette::Confirm});
#pragma once

#include "engine/core/Color.h"

namespace kit::palette {

using engine::Color;

// ---- behind and under windows ------------------------------------------------------------------
inline constexpr Color Dim{0.0f, 0.0f, 0.0f, 0.66f};          // the backdrop of a window popup
inline constexpr Color StoreDim{0.0f, 0.0f, 0.0f, 0.60f};     // the backdrop of the upgrade list and the gacha store
inline constexpr Color ResultDim{0.0f, 0.0f, 0.0f, 0.70f};    // the backdrop of the gacha result
inline constexpr Color MessageDim{0.0f, 0.0f, 0.0f, 0.62f};   // the backdrop of the alert and the loading card
inline constexpr Color Panel{0.10f, 0.12f, 0.17f, 0.97f};     // a window, the alert, the loading card
inline constexpr Color DeepPanel{0.08f, 0.09f, 0.14f, 0.97f}; // the gacha result's window
inline constexpr Color Overlay{0.05f, 0.06f, 0.09f, 0.98f};   // a sheet over a window's rows (the gacha odds)
inline constexpr Color PanelEdge{1.0f, 1.0f, 1.0f, 0.10f};    // the thin light rim of a message panel
inline constexpr Color TitleBand{0.17f, 0.20f, 0.29f, 1.0f};  // the alert's title band
inline constexpr Color WindowRim{1.0f, 0.82f, 0.36f, 0.40f};  // the golden rim of a feature window
inline constexpr Color ResultRim{1.0f, 0.82f, 0.36f, 0.45f};  // the golden rim of the boss result
inline constexpr Color GoldRule{1.0f, 0.82f, 0.36f, 0.30f};   // a thin golden rule across a window
inline constexpr Color Strip{0.06f, 0.07f, 0.10f, 0.84f};     // the notice strip

// ---- the HUD's chips -----------------------------------------------------------------------------
inline constexpr Color Chip{0.06f, 0.08f, 0.14f, 0.84f};
inline constexpr Color SolidChip{0.06f, 0.08f, 0.14f, 0.93f};  // under a gold rim: the rim must not show through
inline constexpr Color ChipEdge{1.0f, 1.0f, 1.0f, 0.16f};
inline constexpr Color GoldEdge{1.0f, 0.82f, 0.30f, 0.50f};
inline constexpr Color LogBack{0.02f, 0.03f, 0.06f, 0.55f};   // the loot log's panel
inline constexpr Color LogEdge{1.0f, 1.0f, 1.0f, 0.08f};
inline constexpr Color RowBack{1.0f, 1.0f, 1.0f, 0.07f};      // a row of a window (the boss result's)
inline constexpr Color CellBack{1.0f, 1.0f, 1.0f, 0.06f};     // a cell of a window's list
inline constexpr Color MyRow{1.0f, 0.80f, 0.36f, 0.30f};       // the player's own row of the ranking
inline constexpr Color FieldBack{0.03f, 0.04f, 0.07f, 0.95f};  // a text entry (the name)
inline constexpr Color GlowRed{1.0f, 0.2f, 0.15f, 0.85f};     // the glows of the rarest gacha grades
inline constexpr Color GlowCyan{0.2f, 0.95f, 1.0f, 0.8f};
inline constexpr Color GlowGreen{0.3f, 1.0f, 0.4f, 0.75f};
inline constexpr Color GlowYellow{1.0f, 0.9f, 0.25f, 0.7f};
inline constexpr Color RowEdge{1.0f, 1.0f, 1.0f, 0.05f};
inline constexpr Color HudButton{0.10f, 0.12f, 0.19f, 0.88f}; // a quiet HUD control (the sleep button)
inline constexpr Color MenuButton{0.10f, 0.12f, 0.19f, 0.90f};  // a HUD menu button with an icon
inline constexpr Color MenuRim{1.0f, 0.82f, 0.36f, 0.55f};      // its golden rim

// ---- pictures drawn in code ------------------------------------------------------------------------
inline constexpr Color CoinRim = Color::FromBytes(240, 176, 40);  // the coin before the gold (its face is Gold)
inline constexpr Color Glint{1.0f, 1.0f, 0.9f, 0.9f};
inline constexpr Color Moon{0.78f, 0.82f, 1.0f, 0.8f};            // the sleep screen's crescent
inline constexpr Color SleepTitle{0.85f, 0.87f, 0.95f, 0.8f};
inline constexpr Color SleepHint{0.7f, 0.72f, 0.8f, 0.7f};

// ---- the buff corner ---------------------------------------------------------------------------
inline constexpr Color FeverFace = Color::FromBytes(10, 8, 14, 235);
inline constexpr Color FeverHole = Color::FromBytes(10, 8, 14, 255);
inline constexpr Color FeverCharge = Color::FromBytes(255, 120, 30);
inline constexpr Color FeverIcon = Color::FromBytes(255, 220, 120);
inline constexpr Color FeverCharging{0.62f, 0.62f, 0.66f, 1.0f};  // the fever button while it charges
inline constexpr Color BadgeFace = Color::FromBytes(6, 6, 9, 235);  // as dark as the icons' own corners
inline constexpr Color BadgeRim{1.0f, 1.0f, 1.0f, 0.14f};
inline constexpr Color AtkBuff = Color::FromBytes(255, 90, 80);
inline constexpr Color SpeedBuff = Color::FromBytes(90, 200, 255);
inline constexpr Color GoldBuff = Color::FromBytes(255, 210, 60);

// ---- text ------------------------------------------------------------------------------------------
inline constexpr Color Title = Color::FromBytes(255, 208, 92);   // window titles
inline constexpr Color AlertTitle{1.0f, 0.83f, 0.40f, 1.0f};
inline constexpr Color Body{0.92f, 0.93f, 0.96f, 1.0f};          // body text on a panel
inline constexpr Color Muted{0.66f, 0.70f, 0.78f, 1.0f};         // secondary text
inline constexpr Color Faint{1.0f, 1.0f, 1.0f, 0.6f};            // a sign between values (▶)
inline constexpr Color Gold = Color::FromBytes(255, 214, 74);    // gold amounts
inline constexpr Color Ruby = Color::FromBytes(255, 92, 140);    // ruby amounts
inline constexpr Color Bonus = Color::FromBytes(120, 230, 150);  // what is gained: the video's 30x, the next level
inline constexpr Color Shadow{0.0f, 0.0f, 0.0f, 0.85f};          // the drop shadow of HUD text
inline constexpr Color DarkEdge{0.0f, 0.0f, 0.0f, 0.9f};         // text over busy pictures and coloured notices

// ---- the inventory's rows ----------------------------------------------------------------------------
inline constexpr Color IconFrame{0.03f, 0.04f, 0.07f, 0.9f};     // the dark frame round an item's icon
inline constexpr Color GradeBadge{0.0f, 0.0f, 0.0f, 0.78f};      // the grade letter's badge
inline constexpr Color LevelBadge{0.0f, 0.0f, 0.0f, 0.7f};       // the "Lv N" badge
inline constexpr Color SuccessFlash{1.0f, 0.85f, 0.3f, 0.30f};   // a level-up that succeeded
inline constexpr Color FailFlash{0.9f, 0.15f, 0.2f, 0.30f};      // one whose roll failed
inline constexpr Color LockedCover{0.11f, 0.13f, 0.18f, 1.0f};   // over a kind never obtained
inline constexpr Color LockHole{0.07f, 0.08f, 0.11f, 1.0f};      // the padlock's shackle opening

// ---- buttons ---------------------------------------------------------------------------------------
inline constexpr Color Danger = Color::FromBytes(214, 48, 56);   // the boss challenge, a window's close
inline constexpr Color Neutral = Color::FromBytes(86, 96, 118);  // the retreat, undoing (unequip)
inline constexpr Color Secondary = Color::FromBytes(74, 82, 100);  // trying again, a quiet choice (확인, 확률 보기)
inline constexpr Color Cancel{0.29f, 0.32f, 0.39f, 1.0f};        // the alert's Cancel
inline constexpr Color Confirm{0.22f, 0.53f, 0.95f, 1.0f};       // the alert's O.K.
inline constexpr Color Go = Color::FromBytes(56, 126, 240);      // going on, levelling up
inline constexpr Color Reward = Color::FromBytes(46, 168, 98);   // a paid reward, equipping
inline constexpr Color Merge = Color::FromBytes(168, 92, 220);
inline constexpr Color MergeAll = Color::FromBytes(120, 70, 170);
inline constexpr Color Draw = Color::FromBytes(150, 70, 210);    // a gacha draw of many
inline constexpr Color Disabled{0.29f, 0.29f, 0.31f, 0.9f};      // a button not yet available: a flat dark grey, below Neutral
inline constexpr Color Tab{1.0f, 1.0f, 1.0f, 0.08f};             // a tab that is off
inline constexpr Color TabOn = Color::FromBytes(255, 196, 64);   // the tab that is on

}  // namespace kit::palette
