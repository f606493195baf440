// The autoplay of `myriad sim`: a player who glances at the battle screen ten times a second of game
// time and presses the scene's own controls with engine::ui clicks and touches, exactly where a
// finger would land. It never calls the game: what it knows it reads off the screen (which controls
// are up and take presses), and what it does goes through the same input phase and hit test as a
// player's touch.
//
//   Autoplay player({.policy = AutoplayPolicy::Boss, .watchVideo = true});
//   for (;;) { engine.Frame(); player.Look(); }   // one look every lookFrames frames
//
// What it presses, on each look: the first row that applies, one press per look.
//
//   on the screen                         boss                 farm                 idle
//   the sleep screen is up                touch it, lift the   same                 same
//                                         finger at the next
//                                         look (wakes)
//   the fever button is full and the      press it             same                 same
//   fever's look is not on
//   the boss result is open               AdButton once when   AgainButton          -
//                                         watchVideo, then
//                                         NextButton (on the
//                                         last stage, 8-10:
//                                         AgainButton)
//   the boss button takes presses         press it, unless     same                 -
//                                         resting
//   a minute since the last touch         touch the battlefield where nothing takes clicks (keeps
//                                         the sleep mode away); lift the finger at the next look
//
// Resting: a boss fight that ends without the result (time ran out, "보스 처치 실패.") is a loss.
// After a loss the boss and farm policies go on killing ordinary monsters for a rest before the
// next attempt; the rest is one minute and doubles with every loss in a row, up to 16 minutes, and
// starts again from one minute after a win. Without upgrades a boss that is too strong stays too
// strong, so such a run settles into farming with an attempt every 16 minutes.
//
// After AdButton the player waits for the video's outcome (the popup closes on its own when the
// game moves on); if the result is still open 5 s after the video was asked for, NextButton.
//
// Items (the inventory, every three minutes of game time when nothing above applies; one press a
// look, like everything else): the player opens the inventory with the HUD's button and goes
// through the four tabs. On each tab it scrolls the list down a row at a time with the wheel and,
// on every row it sees, presses "모두 합성" where five copies or more are held (answering O.K. when
// the game asks about the equipped item: the merged copy is better); it remembers the row with the
// highest bonus ("Current") among those it holds a copy of. At the end of the list it scrolls back
// to that row, equips it when it is not equipped, and levels it up while the price (read off the
// button) fits what is left of the round's budget: half the gold shown when the round began, the
// rest staying for the upgrades. Then the next tab; after the last, the close control.
//
// Spending (every policy but idle), read off the screen like the rest (AutoplaySpending.cpp):
//   the upgrade list   every SHOP_EVERY s it opens the list (Hud/UpgradeButton) and reads the three
//                      cells: value now, value next, price and the price's colour (white: the gold
//                      covers it). It buys the ability whose next level adds the most expected
//                      damage per gold (a hit of attack A, critical damage C % and rate P % is worth
//                      A x (1 - P/100 + P/100 x C/100)): a tap for one level; when the same ability
//                      stays the best for a second look, it holds the control (one level every
//                      0.05 s) and lets go as soon as it is no longer the best or its price turns
//                      red. When the best is out of reach it closes the list (CloseButton).
//   the gacha          with at least 250 rubies on the HUD it opens the store (Hud/GachaButton) and
//                      draws 11 of the next category in turn (sword, accessory, sword, armor);
//                      the result's further 11 while the rubies last, then its CloseButton.
//   artifacts          every ARTIFACTS_EVERY s, and at once after a rebirth of its own, it glances at the player info (Hud/MyInfoButton,
//                      the rebirth count, CloseButton); when the count has grown since its last
//                      visit (coins come only with a rebirth), it opens the artifact popup
//                      (Hud/ArtifactButton), reads both tabs (날개, 펫) and buys, while the coins
//                      cover it, the row that adds the most damage over the best one of its kind it
//                      owns (a wing's percent of the base attack speed, a pet's multiple of the
//                      attack), reading again after each purchase; then it wears the best of each
//                      kind and presses the CloseButton (AutoplayArtifacts.cpp).
//   alerts             an alert on screen is answered first: OK when it came up right after one of
//                      its own presses or has no Cancel, else Cancel.
//
// Online (AutoplayOnline.cpp), every policy:
//   the name popup     while it is up, one step a look: the field pressed, its text cleared and
//                      the player's name typed (AutoplaySettings::playerName; after a refusal the
//                      name with "-2", "-3", ... after it), the "등록" button pressed, then the
//                      answer awaited (the button takes no presses meanwhile); the popup gone is
//                      the name registered
//   the ranking        RANKING_FIRST s into the run and then every RANKING_EVERY s of game time
//                      (boss and farm policies), when nothing
//                      else is open: Hud/RankButton, the ranking awaited (its loading message),
//                      the player's own rank read off the pinned row, the close control; a refusal
//                      ("서버 오류.") leaves the popup shut and the next visit comes at its time
// Missions (every policy but idle): every MISSIONS_EVERY s, when the HUD's mission button shows its
// red dot (something can be claimed), it opens the list (Hud/MissionButton) and goes down it: it taps
// every "받기" that takes presses (one step a tap, one tap a look, so a mission of many steps is tapped
// again while its button stays on), rolls the wheel when the rows in view have nothing left, and at
// the end of the list closes it (CloseButton).
//
// The long game (the boss policy only; AutoplayLife.cpp), read off the screen like the rest:
//   the stage          the HUD's stage label tells the stage played; the kill counter ("N / 10",
//                      then "보스도전") how long ten ordinary kills take there. The highest stage
//                      open in this life is the one after the last boss it beat (or, at the start,
//                      the stage it finds itself on).
//   stepping back      after the second lost boss fight in a row on the highest open stage, when ten
//                      kills there took longer than SLOW_TEN_KILLS, it opens the stage list
//                      (Hud/StageButton) and moves ("이동") to the stage before: a monster a level
//                      lower pays about the same gold per second (gold and hit points grow alike)
//                      and falls in about half the time, so the rest brings twice the loot.
//   forward            resting on a stage below the highest open one, as soon as the rest is over
//                      it moves back up to the highest open stage through the list, for the boss.
//   rebirth            when the life has stalled, no boss won for REBIRTH_STALL and the last two
//                      fights lost, it opens the player info (Hud/MyInfoButton) and reads the coins
//                      a rebirth pays now (on the last stage, 8-10, it asks REBIRTH_STALL after its
//                      boss first fell: that life can go no further); "--" (2-10 not beaten in this life) or fewer than
//                      REBIRTH_MIN_COINS: the popup is closed and the question waits REBIRTH_RECHECK.
//                      Else "환생" and O.K. on the confirmation: the life starts again at 1-1 with
//                      the coins, what the game keeps and a faster climb.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

enum class AutoplayPolicy { Boss, Farm, Idle };

// "boss", "farm", "idle"; false for any other text.
bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out);
std::string_view ToString(AutoplayPolicy policy);

struct AutoplaySettings {
    AutoplayPolicy policy = AutoplayPolicy::Boss;
    bool watchVideo = false;   // press AdButton on the boss result before moving on
    int lookFrames = 6;        // frames between looks (6: ten looks a second at 60 frames a second)
    bool buyUpgrades = true;   // visit the upgrade list and the gacha (boss and farm policies)
    bool useInventory = true;  // the inventory rounds (boss and farm policies)
    std::string playerName;    // the name the name popup gets ("" types "player")
    bool visitRanking = true;  // the ranking visits (boss and farm policies)
    bool buyArtifacts = true;  // the artifact visits after rebirths (boss and farm policies)
    bool claimMissions = true; // open the mission list and claim (boss and farm policies)
};

// What the player did so far.
struct AutoplayCounts {
    std::int64_t bossAttempts = 0;   // presses of the boss button
    std::int64_t bossWins = 0;       // boss results seen
    std::int64_t bossLosses = 0;     // boss fights that ended without a result
    std::int64_t videos = 0;         // presses of AdButton
    std::int64_t fevers = 0;         // presses of the fever button
    std::int64_t wakes = 0;          // touches of the sleep screen
    std::int64_t touches = 0;        // touches of the battlefield
    std::int64_t upgradeTaps = 0;    // taps on an ability's upgrade control
    std::int64_t upgradeHolds = 0;   // held presses of it
    std::int64_t gachaDraws = 0;     // presses of a draw button
    std::int64_t gachaItems = 0;     // items those presses paid for
    std::int64_t rubiesSpent = 0;    // rubies those presses paid
    std::int64_t alerts = 0;         // alerts answered
    std::int64_t itemRounds = 0;     // times the inventory was opened
    std::int64_t itemMerges = 0;     // presses of "모두 합성" (and O.K. on its question)
    std::int64_t itemEquips = 0;     // presses of "장착"
    std::int64_t itemLevelUps = 0;   // presses of "강화"
    double itemGold = 0.0;           // gold spent on those, as the price labels read (8 digits shown)
    std::int64_t nameTries = 0;      // names sent with the name popup's button
    std::string registeredName;      // the name the popup took ("" while none)
    std::int64_t rankingVisits = 0;  // presses of the ranking button
    std::int64_t rankingShown = 0;   // rankings that opened
    std::string lastRank;            // the pinned row's rank as it read ("1위", "순위권밖"), "" before one
    std::int64_t missionRounds = 0;    // times the mission list was opened
    std::int64_t missionsClaimed = 0;  // taps on a mission's "받기" that took them
    std::int64_t rebirths = 0;       // rebirths confirmed (the battle started again at 1-1)
    std::int64_t rebirthCoins = 0;   // the coins those rebirths paid, as the player info showed them
    std::int64_t stageMoves = 0;     // presses of "이동" in the stage list
    std::int64_t artifactBuys = 0;   // presses of an artifact's "구매"
    std::int64_t artifactEquips = 0; // presses of an artifact's "장착"
};

class Autoplay {
public:
    // Paths of what it looks at and presses, from the scene's roots.
    static constexpr char BOSS_BUTTON[] = "Canvas/Hud/BossButton";
    static constexpr char RUN_AWAY_BUTTON[] = "Canvas/Hud/RunAwayButton";
    static constexpr char FEVER_BUTTON[] = "Canvas/Hud/BuffButtons/FeverButton";
    static constexpr char RESULT_POPUP[] = "Canvas/BossResultPopup";
    static constexpr char NEXT_BUTTON[] = "Canvas/BossResultPopup/Panel/Buttons/NextButton";
    static constexpr char AGAIN_BUTTON[] = "Canvas/BossResultPopup/Panel/Buttons/AgainButton";
    static constexpr char AD_BUTTON[] = "Canvas/BossResultPopup/Panel/Buttons/AdButton";
    static constexpr char SLEEP_SCREEN[] = "Canvas/SleepScreen";
    static constexpr char FEVER_LOOK[] = "FeverEffect";   // the fever's look on the battlefield
    static constexpr char STAGE_LABEL[] = "Canvas/Hud/Stage";
    static constexpr char LAST_STAGE_TEXT[] = "STAGE 8-10";
    static constexpr char UPGRADE_BUTTON[] = "Canvas/Hud/UpgradeButton";
    static constexpr char UPGRADE_POPUP[] = "Canvas/UpgradePopup";
    static constexpr char UPGRADE_CLOSE[] = "Canvas/UpgradePopup/Panel/CloseButton";
    static constexpr char UPGRADE_CELL[] = "Canvas/UpgradePopup/Panel/List/Content/Cell ";   // + 0, 1, 2
    static constexpr char GACHA_BUTTON[] = "Canvas/Hud/GachaButton";
    static constexpr char GACHA_STORE[] = "Canvas/GachaStorePopup";
    static constexpr char GACHA_ROWS[] = "Canvas/GachaStorePopup/Panel/Rows/";               // + category
    static constexpr char GACHA_RESULT[] = "Canvas/GachaResultPopup";
    static constexpr char GACHA_RESULT_BUTTONS[] = "Canvas/GachaResultPopup/Panel/Buttons";
    static constexpr char RUBY_LABEL[] = "Canvas/Hud/TopBar/Gem";
    static constexpr char ALERT_CANCEL[] = "Canvas/AlertPopup/Panel/Buttons/CancelButton";

    static constexpr double TOUCH_EVERY = 60.0;      // seconds between touches of the battlefield
    static constexpr double FIRST_REST = 60.0;       // seconds of farming after a lost boss fight
    static constexpr double LONGEST_REST = 960.0;
    static constexpr double VIDEO_PATIENCE = 5.0;    // seconds to wait for the video's outcome
    static constexpr double WAKE_FADE = 1.0;         // seconds for the sleep screen to go after a wake
    static constexpr double SHOP_EVERY = 20.0;       // seconds between visits of the upgrade list
    static constexpr int ELEVEN_DRAW_RUBIES = 250;
    static constexpr double ITEMS_EVERY = 180.0;     // seconds between rounds of the inventory
    static constexpr int ITEM_ROUND_LOOKS = 900;     // a round that takes longer is closed
    static constexpr char INVENTORY_BUTTON[] = "Canvas/Hud/InventoryButton";
    static constexpr char INVENTORY_POPUP[] = "Canvas/InventoryPopup";
    static constexpr char INVENTORY_CLOSE[] = "Canvas/InventoryPopup/Panel/CloseButton";
    static constexpr char INVENTORY_LIST[] = "Canvas/InventoryPopup/Panel/List";
    static constexpr char INVENTORY_ROWS[] = "Canvas/InventoryPopup/Panel/List/Content";
    static constexpr char INVENTORY_TABS[] = "Canvas/InventoryPopup/Panel/Tabs";
    static constexpr char ALERT_POPUP[] = "Canvas/AlertPopup";
    static constexpr char ALERT_OK[] = "Canvas/AlertPopup/Panel/Buttons/OkButton";
    static constexpr char AWAY_POPUP[] = "Canvas/AwayPopup";
    static constexpr char AWAY_OK[] = "Canvas/AwayPopup/Panel/OkButton";
    static constexpr char GOLD_LABEL[] = "Canvas/Hud/TopBar/Gold";
    static constexpr char NAME_POPUP[] = "Canvas/UserNamePopup";
    static constexpr char NAME_FIELD[] = "Canvas/UserNamePopup/Panel/NameField";
    static constexpr char NAME_OK[] = "Canvas/UserNamePopup/Panel/OkButton";
    static constexpr char RANK_BUTTON[] = "Canvas/Hud/RankButton";
    static constexpr char RANKING_POPUP[] = "Canvas/RankingPopup";
    static constexpr char RANKING_CLOSE[] = "Canvas/RankingPopup/Panel/CloseButton";
    static constexpr char MY_RANK[] = "Canvas/RankingPopup/Panel/MyRank/Rank";
    static constexpr double RANKING_FIRST = 120.0;    // game seconds before the first visit of the ranking
    static constexpr double RANKING_EVERY = 1800.0;   // and between visits
    static constexpr double RANKING_PATIENCE = 15.0;  // game seconds to wait for it to open
    static constexpr double MISSIONS_EVERY = 60.0;   // seconds between looks at the mission button
    static constexpr int MISSION_ROUND_LOOKS = 600;  // a round that takes longer is closed
    static constexpr char MISSION_BUTTON[] = "Canvas/Hud/MissionButton";
    static constexpr char MISSION_BADGE[] = "Canvas/Hud/MissionButton/Badge";
    static constexpr char MISSION_POPUP[] = "Canvas/MissionPopup";
    static constexpr char MISSION_CLOSE[] = "Canvas/MissionPopup/Panel/CloseButton";
    static constexpr char MISSION_LIST[] = "Canvas/MissionPopup/Panel/List";
    static constexpr char MISSION_ROWS[] = "Canvas/MissionPopup/Panel/List/Content";
    static constexpr char KILL_COUNTER[] = "Canvas/Hud/KillCounter";
    static constexpr char MYINFO_BUTTON[] = "Canvas/Hud/MyInfoButton";
    static constexpr char MYINFO_POPUP[] = "Canvas/MyInfoPopup";
    static constexpr char MYINFO_CLOSE[] = "Canvas/MyInfoPopup/Panel/CloseButton";
    static constexpr char REBIRTH_COINS[] = "Canvas/MyInfoPopup/Panel/Rebirth/Coin/Value";
    static constexpr char REBIRTH_BUTTON[] = "Canvas/MyInfoPopup/Panel/Rebirth/RebirthButton";
    static constexpr char STAGE_BUTTON[] = "Canvas/Hud/StageButton";
    static constexpr char STAGE_POPUP[] = "Canvas/StagePopup";
    static constexpr char STAGE_CLOSE[] = "Canvas/StagePopup/Panel/CloseButton";
    static constexpr char STAGE_AREA[] = "Canvas/StagePopup/Panel/Pager/AreaTitle";
    static constexpr char STAGE_PREV[] = "Canvas/StagePopup/Panel/Pager/PrevButton";
    static constexpr char STAGE_NEXT[] = "Canvas/StagePopup/Panel/Pager/NextButton";
    static constexpr char STAGE_LIST[] = "Canvas/StagePopup/Panel/List";
    static constexpr char STAGE_ROWS[] = "Canvas/StagePopup/Panel/List/Content";

    static constexpr double REBIRTH_STALL = 900.0;      // seconds without a boss won that stall a life
    static constexpr double REBIRTH_STALL_BELOW_BEST = 3600.0;   // the same below the earlier lives' best
    static constexpr int REBIRTH_MIN_COINS = 10;        // the least a rebirth pays
    static constexpr double REBIRTH_RECHECK = 600.0;    // seconds before asking again after a no
    static constexpr double SLOW_TEN_KILLS = 60.0;      // ten kills slower than this: step back
    static constexpr int STAGE_PICK_LOOKS = 100;        // a visit of the stage list that takes longer is closed
    static constexpr double ARTIFACTS_EVERY = 300.0;   // seconds between glances at the rebirth count
    static constexpr char REBIRTH_COUNT[] = "Canvas/MyInfoPopup/Panel/Stats/RebirthCount/Value";
    static constexpr char ARTIFACT_BUTTON[] = "Canvas/Hud/ArtifactButton";
    static constexpr char ARTIFACT_POPUP[] = "Canvas/ArtifactPopup";
    static constexpr char ARTIFACT_CLOSE[] = "Canvas/ArtifactPopup/Panel/CloseButton";
    static constexpr char ARTIFACT_ROWS[] = "Canvas/ArtifactPopup/Panel/List/Content";

    explicit Autoplay(AutoplaySettings settings);

    // Called once after every frame; looks and presses every lookFrames frames. Presses take effect
    // in the next frame.
    void Look();

    const AutoplayCounts& counts() const { return counts_; }
    const AutoplaySettings& settings() const { return settings_; }

private:
    // An object of the current scene (shown or not), looked up once per scene: a stage change
    // reloads the scene, and the old object is gone.
    struct Control {
        const char* path;
        engine::Ref<engine::GameObject> object;
        engine::GameObject* Get();
    };

    void Decide(double now);
    bool Press(Control& control);
    bool Clickable(Control& control);
    bool Shown(Control& control);
    // Puts a finger down at a canvas point; it is lifted at the next look.
    bool Touch(glm::vec2 point);

    // The stage label reads the last stage.
    bool AtLastStage();
    // The long game (AutoplayLife.cpp): true when this look pressed something.
    void WatchLife(double now, bool won, bool lost);
    bool Life(double now);
    bool Rebirth(double now);
    bool PickStage();
    int StageShown();   // the stage index the HUD's label reads, or -1
    // Spending (AutoplaySpending.cpp): true when this look pressed something.
    bool AnswerAlert(double now);
    bool Spend(double now);
    bool ShopUpgrades(double now);
    bool ShopGacha(double now);
    void ReleaseHold();
    int RubiesShown();
    // Online (AutoplayOnline.cpp): true when this look pressed something or waits on the screen.
    bool EnterName();
    bool VisitRanking(double now);
    // The inventory round (see above): true when it pressed something this look.
    bool Items(double now);
    bool ItemSweep();
    // The mission round (AutoplayMissions.cpp): true when it pressed something this look.
    bool Missions(double now);
    void EndItemRound();
    // The artifact visit (see above; AutoplayArtifacts.cpp): true when it pressed something.
    bool Artifacts(double now);
    void EndArtifactVisit();
    enum class ArtifactStep { Closed, Info, Open, Rows };
    struct ArtifactRow {
        int index = -1;                      // the row's data index on its tab
        long long value = -1;                // the shown percent
        bool owned = false, worn = false, buyable = false;
    };

    enum class ItemStep { Closed, Tab, Sweep, Equip, Level, Close };
    struct ItemRow {
        int index = -1;
        engine::GameObject* row = nullptr;
    };

    AutoplaySettings settings_;
    AutoplayCounts counts_;
    int framesToLook_ = 0;

    Control boss_{BOSS_BUTTON, {}};
    Control runAway_{RUN_AWAY_BUTTON, {}};
    Control fever_{FEVER_BUTTON, {}};
    Control result_{RESULT_POPUP, {}};
    Control next_{NEXT_BUTTON, {}};
    Control again_{AGAIN_BUTTON, {}};
    Control ad_{AD_BUTTON, {}};
    Control sleep_{SLEEP_SCREEN, {}};
    Control feverLook_{FEVER_LOOK, {}};
    Control stageLabel_{STAGE_LABEL, {}};
    Control upgradeButton_{UPGRADE_BUTTON, {}};
    Control upgradePopup_{UPGRADE_POPUP, {}};
    Control upgradeClose_{UPGRADE_CLOSE, {}};
    Control gachaButton_{GACHA_BUTTON, {}};
    Control gachaStore_{GACHA_STORE, {}};
    Control gachaResult_{GACHA_RESULT, {}};
    Control gachaResultButtons_{GACHA_RESULT_BUTTONS, {}};
    Control rubyLabel_{RUBY_LABEL, {}};
    Control alertCancel_{ALERT_CANCEL, {}};

    bool fighting_ = false;        // a boss fight is on (the retreat control is up)
    bool resultOpen_ = false;      // the boss result was open at the last look
    bool resultThisFight_ = false;
    double restUntil_ = 0.0;
    double rest_ = FIRST_REST;
    double videoAskedAt_ = -1.0;   // game time AdButton was pressed for the open result, or -1
    double lastTouch_ = 0.0;
    double lastWake_ = -WAKE_FADE;
    bool touching_ = false;        // a finger is down on the battlefield since the last look
    glm::vec2 touchPoint_{0.0f};

    double lastShop_ = 0.0;            // game time the upgrade list was last closed
    double lastPress_ = -1.0;          // game time of the last press of a spending control
    int lastBest_ = -1;                // the ability chosen at the last look of the list
    engine::Ref<engine::GameObject> held_;   // the upgrade control held down, or none
    int gachaTurn_ = 0;                // which category draws next
    Control inventoryButton_{INVENTORY_BUTTON, {}};
    Control inventory_{INVENTORY_POPUP, {}};
    Control inventoryClose_{INVENTORY_CLOSE, {}};
    Control inventoryList_{INVENTORY_LIST, {}};
    Control inventoryRows_{INVENTORY_ROWS, {}};
    Control inventoryTabs_{INVENTORY_TABS, {}};
    Control alert_{ALERT_POPUP, {}};
    Control alertOk_{ALERT_OK, {}};
    Control away_{AWAY_POPUP, {}};
    Control awayOk_{AWAY_OK, {}};
    Control goldLabel_{GOLD_LABEL, {}};
    Control namePopup_{NAME_POPUP, {}};
    Control nameField_{NAME_FIELD, {}};
    Control nameOk_{NAME_OK, {}};
    Control rankButton_{RANK_BUTTON, {}};
    Control rankingPopup_{RANKING_POPUP, {}};
    Control rankingClose_{RANKING_CLOSE, {}};
    enum class NameStep { Field, Type, Send, Answer };
    NameStep nameStep_ = NameStep::Field;
    std::string nameSent_;
    double lastRanking_ = RANKING_FIRST - RANKING_EVERY;
    double rankingAskedAt_ = -1.0;   // game time the ranking button was pressed, or -1
    ItemStep itemStep_ = ItemStep::Closed;
    double lastItems_ = 0.0;
    int itemTab_ = 0;
    int itemLooks_ = 0;
    int bestRow_ = -1;          // the data index of the best held row of the tab
    double bestBonus_ = -1.0;
    double itemBudget_ = 0.0;   // gold the round may still spend on levels
    int mergedAt_ = -1;         // the row merged at the last look (its count is read again first)
    int equipTries_ = 0;        // wheel rolls spent looking for the best row
    Control missionButton_{MISSION_BUTTON, {}};
    Control missionBadge_{MISSION_BADGE, {}};
    Control missionPopup_{MISSION_POPUP, {}};
    Control missionClose_{MISSION_CLOSE, {}};
    Control missionList_{MISSION_LIST, {}};
    Control missionRows_{MISSION_ROWS, {}};
    double lastMissions_ = 0.0;
    bool missionRound_ = false;   // the list is open for this round
    int missionLooks_ = 0;

    // The long game.
    Control killCounter_{KILL_COUNTER, {}};
    Control myInfoButton_{MYINFO_BUTTON, {}};
    Control myInfo_{MYINFO_POPUP, {}};
    Control myInfoClose_{MYINFO_CLOSE, {}};
    Control rebirthCoins_{REBIRTH_COINS, {}};
    Control rebirthButton_{REBIRTH_BUTTON, {}};
    Control stageButton_{STAGE_BUTTON, {}};
    Control stagePopup_{STAGE_POPUP, {}};
    Control stageClose_{STAGE_CLOSE, {}};
    Control stageArea_{STAGE_AREA, {}};
    Control stagePrev_{STAGE_PREV, {}};
    Control stageNext_{STAGE_NEXT, {}};
    Control stageList_{STAGE_LIST, {}};
    Control stageRows_{STAGE_ROWS, {}};
    int stage_ = -1;               // the stage played, as the label read at the last look
    std::string stageText_;        // that label's text
    int topOpen_ = -1;             // the highest stage open in this life, as far as it knows
    int bestBefore_ = -1;          // the highest stage open in the earlier lives it played
    double stall_ = REBIRTH_STALL;
    double stallBelowBest_ = REBIRTH_STALL_BELOW_BEST;
    double lastWin_ = 0.0;         // game time of the last boss won (or of the life's start)
    double endReachedAt_ = -1.0;   // game time the last stage's boss first fell in this life, or -1
    int lossesInRow_ = 0;
    double tenKillsFrom_ = -1.0;   // game time the kill counter read 0 on this stage, or -1
    double tenKills_ = -1.0;       // seconds the last ten kills on this stage took, or -1
    double rebirthAskedAt_ = -1.0; // game time "환생" was pressed, until the new life shows
    int rebirthOffer_ = 0;         // the coins the player info showed then
    double rebirthNotBefore_ = 0.0;
    bool myInfoOpened_ = false;    // the player info is open for the rebirth question
    int stageTarget_ = -1;         // the stage the list is open for, or -1
    int stageLooks_ = 0;
    bool stageGoPressed_ = false;  // "이동" pressed: waiting for the reload
    Control rebirthCount_{REBIRTH_COUNT, {}};
    Control artifactButton_{ARTIFACT_BUTTON, {}};
    Control artifactPopup_{ARTIFACT_POPUP, {}};
    Control artifactClose_{ARTIFACT_CLOSE, {}};
    Control artifactRows_{ARTIFACT_ROWS, {}};
    ArtifactStep artifactStep_ = ArtifactStep::Closed;
    double lastArtifacts_ = 0.0;
    long long artifactRebirths_ = 0;   // the rebirth count at the last visit of the artifacts
    std::int64_t rebirthsSeen_ = 0;    // its own rebirths, as counted at the last glance
    int artifactTab_ = 0;              // the tab read next; past the last: all read
    int artifactLooks_ = 0;
    std::vector<ArtifactRow> artifactRead_[2];   // the rows of each tab, as read last
};
