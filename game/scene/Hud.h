// The battle screen's heads-up display, the boss result popup and the two screen covers, built under
// the canvas (1920x1080) and bound to the HUD manager and the stage flow.
//
//   engine::GameObject& hud = BuildHud(canvas, ui);          first: the panels under every popup
//   BuildBossResultPopup(canvas, ui);                        over the HUD
//   ... the other popups, then the message popups ...
//   BuildScreenCovers(canvas, ui);                           last: over everything
//
// Objects of BuildHud (paths from the canvas):
//   Hud                                   full screen, lets touches through where nothing is
//     TopBar                              top left: the purse (rounded chips, a thin rim)
//       GoldBack / Gold (goldLable)       the gold in Korean units, a coin (GoldIcon) before it
//       GoldArea (goldArea)               where the floating gold numbers rise: beside the gold chip
//       GemBack / Gem (gemLable)          the rubies
//     StageBack / Stage (stageLabel)      top centre: "STAGE 1-1"
//     KillCounter (killmobCountLabel)     top right: "<color=red>N</color> / 10" or "보스도전"
//     BossButton (bossBtn)                under it: GameManager::TryBossMob
//     RunAwayButton                       "후퇴", shown only while the boss fights:
//                                         GameManager::RunAwayBoss
//     LootBack / LootLog (lootLogLabel)   bottom left, over the sleep control: the last five loot
//                                         lines on a dark panel as tall as they are
//     SleepButton                         bottom left: "절전" (enters the sleep mode at once)
// Objects of BuildBossResultPopup:
//   BossResultPopup                       a dim full-screen backdrop that takes every touch
//     Panel                               the card: Title "BOSS CLEAR", Stage (stageLabel),
//                                         GoldRow/Value (clearGoldLabel), GemRow/Value
//                                         (clearGemLabel), AdRow/Value (adClearGoldLabel)
//       Buttons/AgainButton               "다시 도전": AgainStage
//       Buttons/AdButton                  "광고 보고 30배": ShowAd
//       Buttons/NextButton                "다음 스테이지": NextStage
// Objects of BuildScreenCovers:
//   FadeCurtain (fadeOutImage)            black, opaque and catching touches until the first FadeIn
//   SleepScreen (sleepModeScreen)         black, a crescent moon and the text; any touch on it wakes the game
//                                         (SetSleepMode(false)); inactive until the sleep mode
#pragma once

namespace engine {
class GameObject;
}
class BossResultPopup;
class UIManager;

engine::GameObject& BuildHud(engine::GameObject& canvas, UIManager& ui);
BossResultPopup& BuildBossResultPopup(engine::GameObject& canvas, UIManager& ui);
void BuildScreenCovers(engine::GameObject& canvas, UIManager& ui);
