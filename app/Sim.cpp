/*
 * Plays the real main scene without a display for a set game time and reports what came of it.
 * RunSim first turns the option texts into a Plan, chooses a data folder and has the caller's
 * prepare callback open the save, so bad input stops before the game is built. Then a frame loop
 * advances the engine, moves the calendar clock and lets the autoplay look at the result, while
 * kills arrive over the event bus and a Snapshot is read from the player's record. The engine has
 * to be gone before the store is closed, and the summary is printed last from values copied out
 * beforehand.
 */
#include "app/Sim.h"

#include "app/Autoplay.h"
#include "app/Online.h"

#include "battle/GameManager.h"
#include "core/BigInteger.h"
#include "core/EventHandler.h"
#include "core/EventUtil.h"
#include "core/GameEvent.h"
#include "data/GameDataBase.h"
#include "data/UpgradeDB.h"
#include "online/FireBaseManager.h"
#include "core/GameDataConfig.h"
#include "features/away/AwayManager.h"
#include "player/StoredRecord.h"
#include "player/UserDataManager.h"
#include "player/UserInfo.h"
#include "scene/ApplicationQuit.h"
#include "scene/MainScene.h"

#include "engine/config/Paths.h"
#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/services/RewardedVideo.h"
#include "engine/services/WallClock.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <array>
#include <iostream>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The engine is stepped with this fraction, but time is counted in whole frames and divided by
// FRAMES_PER_SECOND, so no rounding error builds up over a long run.
constexpr double FRAME_SECONDS = 1.0 / 60.0;
constexpr int FRAMES_PER_SECOND = 60;
// 60 * 60 = 3600 frames, so a run of 90 game seconds gives one row, at frame 3600, and its last
// half minute shows only in the summary.
constexpr std::int64_t FRAMES_PER_ROW = 60 * FRAMES_PER_SECOND;   // one csv row per game minute
constexpr double DEFAULT_SECONDS = 600.0;
// 10000 hours are 36,000,000 s or 2,160,000,000 frames, more than a signed 32-bit int holds; frame
// counts are therefore std::int64_t throughout.
constexpr double LONGEST_HOURS = 10000.0;
constexpr double LONGEST_AWAY_HOURS = 1000000.0;   // over a hundred years: a clock far off
constexpr double PROGRESS_EVERY = 0.25;   // wall seconds between redraws of the progress bar

// This text promises the order of the summary keys and of the csv columns. A change to the prints
// at the end of RunSim, or to WriteCsvHeader and WriteCsvRow, has to be made here too.
constexpr char HELP_FOOTER[] = R"(
Also the common options of myriad, before or after "sim": --assets DIR (the content), --data-dir DIR
(see "The save" below), --config FILE (the settings, myriad.toml). The start is prepared as the game
prepares it (settings, content, save), and a sim that cannot start says why in one line.

The run: the real main scene (autosave on) with the headless backend at fixed 1/60 s frames, as fast
as the machine goes, for the game time given (--seconds, or --hours; 600 s when neither is given).
The same seed, policy and save give the same run: the same summary (except wall_seconds and speed)
and the same csv.

The clock: the game's calendar clock starts where the save's last save left it (the real clock for
a new save) and moves with the game time, so a sim that goes on from a save was never away from it.
--away H puts H hours between the last save and the start, as if the player had closed the game for
that long: the start pays the time away (at most 8 hours; a negative H is a clock moved back, which
pays nothing) and shows the "오프라인 보상" popup, which the autoplay closes. A new save pays nothing.

Policies (what the autoplay presses, with clicks on the scene's own buttons):
  boss   challenges the boss as soon as the boss button takes presses and moves on after a win
         (with --video other than none it first presses the video button); after a lost fight it
         farms ordinary monsters for a rest (1 min, doubling with every loss in a row, at most
         16 min) before it tries again. The long game: after two lost fights in a row on its highest
         stage, when ten kills there take over a minute, it steps back a stage through the stage
         list for the rest and moves up again when the rest is over; when no boss has fallen for
         15 min (60 min below the best stage of its earlier lives) and the player info offers at
         least 10 coins, it rebirths ("환생", O.K.)
  farm   the same fights, but it stays on the stage after a win ("다시 도전"), never asking for
         the video
  idle   presses only the fever button and keeps the screen awake
Every policy presses the fever button when it is full and touches the screen once a game minute
(so the sleep mode never takes over; should it, a touch on the sleep screen wakes the game).
boss and farm also spend, through the HUD's buttons: every 20 s the upgrade list, buying (taps, and
held presses) the ability whose next level adds the most expected damage per gold while its price is
white; with 250 rubies the gacha's 11-item draw (sword, accessory, sword, armor in turn), again from
the result while the rubies last. Any policy answers an alert: OK after its own press or when the
alert has only OK, else Cancel.

--video: what the rewarded video service does for placement "stageClear": finished (gold x 30),
skipped or failed (a notice, then the plain gold), or none (no video is ever ready, and the
autoplay does not ask for one).

The save:
  without --data-dir    a new temporary data folder, removed when the sim ends (with its log):
                        the player's own save is never read or written
  --data-dir DIR        the save in DIR is played on and kept there (a later sim on DIR goes on
                        from it); the log goes to DIR/myriad.log. The player's own data folder is
                        refused: a sim never plays on the player's save
  --data-dir DIR --fresh   starts from a new save in DIR; a save already there is not deleted but
                        moved aside to prefs.sqlite3.before-sim-<time> (and its journal with it);
                        with no save there, nothing is moved or said

The summary on stdout, one `key: value` line each, in this order:
  game_seconds wall_seconds speed (game seconds per wall second) frames kills boss_kills stage
  best_stage gold ruby battle_point item_merges item_equips item_levelups item_gold atk_level
  cri_level cri_rate_level upgrade_levels_bought upgrade_gold_spent upgrade_taps upgrade_holds
  gacha_draws gacha_items rubies_spent alerts_answered rebirths rebirth_coins stage_moves
  missions_claimed artifacts online player_name name_tries ranking_visits ranking_shown rank saving
  failed_writes away_seconds away_gold
kills and boss_kills count the monsters killed during this run (bosses included in kills). stage is
the stage being played and best_stage the furthest stage unlocked, both as the stage label shows
them without "STAGE " (world-stage, "1-3"). gold is the whole number in decimal digits. The
ability levels are the record's; upgrade_levels_bought and upgrade_gold_spent are the levels this run
bought and what they cost (from the upgrade table); the taps, holds, draws (presses of a draw
button), gacha items, rubies spent and alerts answered are what the autoplay did; rebirths,
rebirth_coins and stage_moves are its rebirths, the coins they paid (as the player info showed them)
and its moves through the stage list; missions_claimed the mission steps it claimed (taps of "받기");
artifacts is the number of artifacts the record owns (the autoplay buys them after rebirths).
--csv FILE (FILE "-": to stdout, and the summary to stderr): a header and one row per game minute:
game_seconds, kills, boss_kills, boss_attempts, boss_losses, stage, stage_index, best_stage, gold,
ruby, battle_point, fevers, videos, touches (of
the battlefield), wakes (touches of the sleep screen), item_rounds, item_merges, item_equips,
item_levelups (presses in the inventory), item_gold (the gold those level-ups cost, as their price
labels read), atk_level, cri_level, cri_rate_level, upgrade_gold_spent, upgrade_taps, upgrade_holds,
gacha_items, rubies_spent, alerts, rebirths (the record's rebirth count); the counts are totals since
the start.
away_seconds is the time away the start paid for (after the cap; 0 when it paid nothing) and
away_gold the gold it paid.
saving is ok, recovered (some writes failed, later ones worked), failing (the last writes failed:
progress was lost) or read-only (nothing could be saved); failed_writes counts the writes the store
refused. A progress bar with the wall time left is drawn on stderr when stderr is a terminal. Ctrl-C
(or SIGTERM) stops the run at the next frame, saves as a closed game does, prints the summary of the
time played and exits with status 130 (143). A data folder held by a running game is refused. Exit
status 3: the game could not save (the reason on stderr). Bad input is one line on stderr and exit
status 1.)";

// ---------------------------------------------------------------- input

void Fail(std::string_view text) { fmt::print(stderr, "myriad sim: {}\n", text); }

// Accepts a text only when the whole of it is one finite number. from_chars ignores the locale and
// skips no leading blanks, so "1e3" gives 1000 while "10s", " 10" and "" give nullopt.
std::optional<double> ParseNumber(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The test on ptr refuses trailing characters, and the isfinite test is needed because
    // from_chars reads "inf" and "nan" without an error.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "inf", "-infinity", "nan" and numbers too large for a double: numbers, but not finite ones.
bool IsInfiniteNumber(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The two kinds arrive differently: "inf" parses without an error into a non-finite value,
    // while "1e999" reports result_out_of_range and leaves value at 0, so looking at value alone
    // would miss it.
    return ptr == end && (ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(value)));
}

// The options after checking, in the units the run uses. The defaults stand for options that were
// left out, except that seed, policy and video are decided from the option text on every
// successful MakePlan.
struct Plan {
    float saveDelay = 10.0f;
    // Signed: a negative value starts the calendar clock before the last save.
    std::int64_t awaySeconds = 0;
    std::int64_t frames = 0;
    std::uint32_t seed = 1;
    AutoplayPolicy policy = AutoplayPolicy::Boss;
    std::optional<engine::VideoResult> video;   // none: no video is ever ready
};

// Returns false after printing one line about the first bad option. The plan may be partly filled
// by then, so a caller must not use it after a false.
bool MakePlan(const SimOptions& o, Plan& plan) {
    // The options are kept as text, and an empty text means the option was not given; that is how
    // a missing value is told from a given 0.
    if (!o.seconds.empty() && !o.hours.empty()) {
        Fail("give --seconds or --hours, not both");
        return false;
    }
    double seconds = DEFAULT_SECONDS;
    if (!o.seconds.empty() || !o.hours.empty()) {
        const bool inHours = !o.hours.empty();
        const std::string& text = inHours ? o.hours : o.seconds;
        const std::optional<double> value = ParseNumber(text);
        // Asked before the test for values above 0, because ParseNumber returns nullopt for "inf"
        // as well and the user would otherwise get a message that does not fit.
        if (!value && IsInfiniteNumber(text)) {
            Fail(fmt::format("{} wants a finite game time, not \"{}\"", inHours ? "--hours" : "--seconds", text));
            return false;
        }
        if (!value || *value <= 0.0) {
            Fail(fmt::format("{} wants a game time above 0, not \"{}\"", inHours ? "--hours" : "--seconds", text));
            return false;
        }
        // From here on both options are in seconds: --hours 0.5 becomes 1800 s and then 108000
        // frames.
        seconds = inHours ? *value * 3600.0 : *value;
        // Bounding the seconds before llround keeps the frame count well inside 64 bits.
        if (seconds > LONGEST_HOURS * 3600.0) {
            Fail(fmt::format("{} \"{}\" is longer than the longest run, {} hours", inHours ? "--hours" : "--seconds",
                             text, LONGEST_HOURS));
            return false;
        }
    }
    // Rounds to the nearest frame: 0.01 s is 0.6 frames and plays one, while 0.008 s is 0.48
    // frames, rounds to 0 and is refused below. A plan that passes has at least one frame, which
    // DrawProgress relies on when it divides.
    plan.frames = std::llround(seconds * FRAMES_PER_SECOND);
    if (plan.frames < 1) {
        Fail(fmt::format("a game time of {} s is shorter than one frame (1/60 s)", seconds));
        return false;
    }

    if (!o.saveDelay.empty()) {
        const std::optional<double> delay = ParseNumber(o.saveDelay);
        if (!delay || *delay <= 0.0 || *delay > 3600.0) {
            Fail(fmt::format("--save-delay wants game seconds above 0 and at most 3600, not \"{}\"", o.saveDelay));
            return false;
        }
        plan.saveDelay = static_cast<float>(*delay);
    }

    if (!o.away.empty()) {
        const std::optional<double> hours = ParseNumber(o.away);
        // The bound is the same in both directions. A million hours are 3,600,000,000 s, which
        // needs the 64-bit awaySeconds.
        if (!hours || std::fabs(*hours) > LONGEST_AWAY_HOURS) {
            Fail(fmt::format("--away wants hours from -{0} to {0} (negative: the clock was moved back), not \"{1}\"",
                             LONGEST_AWAY_HOURS, o.away));
            return false;
        }
        // --away 1.5 gives 5400 s and --away -2 gives -7200 s.
        plan.awaySeconds = std::llround(*hours * 3600.0);
    }

    // Parsed as an unsigned 32-bit number, so the type itself sets the range: "-1" is refused
    // because no minus sign is read for an unsigned type, and "4294967296" because it is out of
    // range.
    std::uint32_t seed = 0;
    const char* end = o.seed.data() + o.seed.size();
    auto [ptr, ec] = std::from_chars(o.seed.data(), end, seed);
    if (o.seed.empty() || ec != std::errc() || ptr != end) {
        Fail(fmt::format("--seed wants a whole number from 0 to 4294967295, not \"{}\"", o.seed));
        return false;
    }
    plan.seed = seed;

    if (!ParseAutoplayPolicy(o.policy, plan.policy)) {
        Fail(fmt::format("unknown policy \"{}\" (the policies: boss, farm, idle)", o.policy));
        return false;
    }
    // "none" leaves plan.video empty. RunSim reads that twice: the video service gets no
    // placement, and the autoplay is told not to ask for a video.
    if (o.video != "none") {
        engine::VideoResult result{};
        // The text must also equal what ToString writes for the parsed result, so only the one
        // spelling named in the message passes, whatever else the parser may take.
        if (!engine::ParseVideoResult(o.video, result) || o.video != engine::ToString(result)) {
            Fail(fmt::format("--video wants finished, skipped, failed or none, not \"{}\"", o.video));
            return false;
        }
        plan.video = result;
    }
    return true;
}

// ---------------------------------------------------------------- the data folder

// The folder the sim plays in; a temporary one goes when the sim ends.
class DataFolder {
public:
    DataFolder() = default;
    // Not copyable, since the destructor of a copy would delete the temporary folder while the
    // first object still uses it.
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    // Removes the folder only if MakeTemporary created it; a folder given by the user stays. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    ~DataFolder() {
        if (temporary_) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }

    // Creates a fresh folder under the system's temporary directory, or under /tmp when that
    // directory cannot be determined.
    bool MakeTemporary() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "myriad-sim-XXXXXX").string();
        // mkdtemp creates the folder and writes the unique name over the X's in place, so pattern
        // holds the real path afterwards and has to be a writable string.
        if (::mkdtemp(pattern.data()) == nullptr) {
            Fail(fmt::format("cannot make a temporary data folder in {}: {}", base.string(), std::strerror(errno)));
            return false;
        }
        path_ = pattern;
        // Set only after the folder exists, so the destructor cannot remove a path this object did
        // not create.
        temporary_ = true;
        return true;
    }

    // The folder given with --data-dir: never the player's own.
    bool Use(const std::string& dir) {
        // Kept even when the folder is refused below. That does no harm, because temporary_ stays
        // false and nothing is deleted.
        path_ = dir;
        const fs::path player = engine::Paths::DataDir();   // before the flag is applied
        if (SameFolder(path_, player)) {
            Fail(fmt::format("{} is the player's own data folder; a sim never plays on the player's save "
                             "(leave out --data-dir for a temporary folder, or name another folder)",
                             dir));
            return false;
        }
        return true;
    }

    const fs::path& path() const { return path_; }
    bool temporary() const { return temporary_; }

    // The save's file in the folder.
    fs::path SaveFile() const { return path_ / engine::Paths::PrefsFile().filename(); }

    // --fresh: a save already in the folder (closed) is renamed, with its journal, so a new one
    // starts; nothing is deleted.
    bool MoveSaveAside() {
        // Returns true when there is no save to move and false after printing why a move failed.
        // The store must be closed before the call, because an open database would go on using the
        // files under their old names.
        const fs::path save = SaveFile();
        std::error_code ec;
        if (!fs::exists(save, ec)) return true;
        char stamp[32];
        // The stamp is in UTC and has a resolution of one second, which is why the loop below has
        // to look for a free name.
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
        fs::path aside = save;
        aside += fmt::format(".before-sim-{}", stamp);
        // A second move within the same second gets "-2" after the stamp, the next one "-3", so an
        // earlier saved copy is not overwritten by the rename.
        for (int n = 2; fs::exists(aside, ec); ++n) {
            aside = save;
            aside += fmt::format(".before-sim-{}-{}", stamp, n);
        }
        // The journal files travel with the file, under the names SQLite looks for.
        for (const char* suffix : {"-wal", "-shm"}) {
            // The journals go before the main file. SQLite finds them by the database's name plus
            // the suffix, and a -wal file can hold changes that are not in the main file yet, so
            // both must end up beside the renamed save.
            fs::path from = save;
            from += suffix;
            fs::path to = aside;
            to += suffix;
            if (fs::exists(from, ec)) fs::rename(from, to, ec);
            // A journal that does not exist is no failure: exists() clears ec when it can tell
            // that the file is absent, so ec is set here only by a real error.
            if (ec) {
                Fail(fmt::format("--fresh: cannot move {} aside: {}", from.string(), ec.message()));
                return false;
            }
        }
        // The new name is in the same folder, so this is a plain rename within one file system and
        // the data is not copied.
        fs::rename(save, aside, ec);
        if (ec) {
            Fail(fmt::format("--fresh: cannot move the save {} aside: {}", save.string(), ec.message()));
            return false;
        }
        fmt::print(stderr, "myriad sim: the save in {} was moved to {}; the sim starts from a new save\n",
                   path_.string(), aside.filename().string());
        return true;
    }

private:
    // When both folders exist they are compared as file system objects, so a symbolic link or
    // another spelling of the path counts as the same folder. equivalent() needs existing paths;
    // otherwise the normalized paths are compared, where "a/x/../b" equals "a/b".
    static bool SameFolder(const fs::path& a, const fs::path& b) {
        std::error_code ec;
        if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
        return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
    }

    fs::path path_;
    bool temporary_ = false;
};

// ---------------------------------------------------------------- what happened

// Counts the kills of the run on the event bus; the bus outlives every scene, so a stage change
// (a scene reload) loses nothing.
class KillTally {
public:
    std::int64_t kills = 0;
    std::int64_t bossKills = 0;

    // The event's first argument tells whether the monster was a boss. A boss adds to both
    // counters, so bossKills is a part of kills.
    void OnMonsterDie(const EventArgs& e) {
        ++kills;
        if (e.Get<bool>(0)) ++bossKills;
    }
};

// The index counts from 0 with ten stages to a world: 0 gives "1-1", 9 gives "1-10" and 12 gives
// "2-3".
std::string StageText(int index) { return fmt::format("{}-{}", index / 10 + 1, index % 10 + 1); }

// The values last read from the player's record. One object is reused for the whole run, so a
// field that cannot be read at some moment keeps its earlier value, and the defaults are reported
// when there was no record at all.
struct Snapshot {
    int stage = 0;
    int bestStage = 0;
    BigInteger gold = 0;
    int ruby = 0;
    int battlePoint = 0;
    // UpgradeSpending::Follow picks the price column by the position in this array, so the order
    // must stay the same in both places.
    std::array<int, 3> levels{1, 1, 1};   // attack, critical damage, critical rate
    int garchaCount = 0;
    int rebirths = 0;
    int artifacts = 0;   // artifacts owned
};

// The gold the ability levels bought in this run cost, from the upgrade table: the price of going
// from level L to L + 1 is the price of row L. A level that falls (a rebirth) starts the count anew
// from there.
class UpgradeSpending {
public:
    BigInteger gold = 0;
    std::int64_t levels = 0;

    // Works from the difference between two samples, so several levels bought since the last call
    // are priced one by one. The first call only sets the starting levels and adds nothing; RunSim
    // makes it after the first frame.
    void Follow(const std::array<int, 3>& now) {
        for (size_t k = 0; k < now.size(); ++k) {
            // A fall from 10 to 3 sets last_ to 3 and adds nothing; a later rise to 5 then adds
            // the prices of rows 3 and 4.
            if (!started_ || now[k] < last_[k]) {
                last_[k] = now[k];
                continue;
            }
            // From level 5 to level 8 this reads rows 5, 6 and 7. A level whose row is not in the
            // table still counts as bought but adds no gold.
            for (int lv = last_[k]; lv < now[k]; ++lv) {
                if (const UpgradeDB* row = GameDataBase::instance().GetUpgreadData(lv))
                    gold += k == 0 ? row->GetAtkCost() : k == 1 ? row->GetCriCost() : row->GetCriRateCost();
                ++levels;
            }
            last_[k] = now[k];
        }
        // Set after the loop, so that the first call takes the starting level of all three
        // abilities and not just of the first.
        started_ = true;
    }

private:
    bool started_ = false;
    std::array<int, 3> last_{1, 1, 1};
};

// The record as it stands; the battle points only while a stage runs (right after a scene reload
// the new character has not worked out its stats yet: the last value stays).
void TakeSnapshot(Snapshot& s) {
    // Without a user manager there is no record to read, and s keeps what it had.
    if (!UserDataManager::IsCreated()) return;
    UserDataManager& user = UserDataManager::instance();
    s.stage = user.currentStageIndex();
    // One past the last stage beaten: the furthest stage open, which past the last boss is the last.
    s.bestStage = std::min(user.bestClearStageIndex(), GameManager::LAST_STAGE_INDEX);
    s.gold = user.gold();
    s.ruby = user.ruby();
    // Attack, critical damage, critical rate: the order that Snapshot::levels and UpgradeSpending
    // expect.
    s.levels = {user.atkLv(), user.criLv(), user.criRateLv()};
    s.garchaCount = user.garchaCount();
    s.rebirths = user.GetRebirthCount();
    s.artifacts = static_cast<int>(user.userInfo().buyedArtifacts.size());
    if (GameManager::IsCreated() && GameManager::instance().stageStarted()) s.battlePoint = GameManager::instance().GetBattlePoint();
}

// The 30 names must stay in step with the values in WriteCsvRow; nothing checks the two lists
// against each other.
void WriteCsvHeader(std::ostream& csv) {
    csv << "game_seconds,kills,boss_kills,boss_attempts,boss_losses,stage,stage_index,best_stage,gold,ruby,"
           "battle_point,fevers,videos,touches,wakes,item_rounds,item_merges,item_equips,item_levelups,item_gold,"
           "atk_level,cri_level,cri_rate_level,upgrade_gold_spent,upgrade_taps,upgrade_holds,gacha_items,rubies_spent,"
           "alerts,rebirths\n";
}

// Mixes three sources: the kills from the event bus, what the autoplay pressed, and the record as
// last sampled. The caller has to refresh the snapshot and the spending first, or the row shows
// older values.
void WriteCsvRow(std::ostream& csv, std::int64_t frames, const KillTally& tally, const AutoplayCounts& c,
                 const Snapshot& s, const UpgradeSpending& spent) {
    // The one {:.0f} stands in twentieth place, for item_gold, whose count is a floating-point
    // number. A column added before it has to move both the placeholder and the header name.
    csv << fmt::format("{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{:.0f},{},{},{},{},{},{},{},{},{},{}\n",
                       frames / FRAMES_PER_SECOND, tally.kills, tally.bossKills, c.bossAttempts, c.bossLosses,
                       StageText(s.stage), s.stage, StageText(s.bestStage), s.gold.ToString(), s.ruby, s.battlePoint,
                       c.fevers, c.videos, c.touches, c.wakes, c.itemRounds, c.itemMerges, c.itemEquips,
                       c.itemLevelUps, c.itemGold, s.levels[0], s.levels[1], s.levels[2], spent.gold.ToString(),
                       c.upgradeTaps, c.upgradeHolds, c.gachaItems, c.rubiesSpent, c.alerts, s.rebirths);
    // Flushed after each row, so a long run can be followed in the file and a failed write shows
    // in the stream's state.
    csv.flush();
}

// Cuts off fractions and does not wrap hours into days: 3725.9 gives "1:02:05" and 360000 gives
// "100:00:00".
std::string Clock(double seconds) {
    const auto total = static_cast<long long>(seconds);
    return fmt::format("{}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

// Redraws one line in place. frames must be above 0. The time left assumes that the speed so far
// holds: 3600 of 36000 frames done in 2 s leave 32400 frames, or 18 s.
void DrawProgress(std::int64_t done, std::int64_t frames, double wall, const KillTally& tally, int stage) {
    constexpr int WIDTH = 28;
    const double part = static_cast<double>(done) / static_cast<double>(frames);
    const int filled = static_cast<int>(part * WIDTH);
    const double game = static_cast<double>(done) / FRAMES_PER_SECOND;
    // The wall time left at the speed so far.
    const double left = done > 0 ? wall / static_cast<double>(done) * static_cast<double>(frames - done) : 0.0;
    // Each half of the bar is an empty string padded to a computed width, with '#' for the done
    // part and '-' for the rest; half way that is 14 of each. The carriage return goes back to the
    // line's start, and the closing escape sequence clears what a longer earlier line left behind.
    fmt::print(stderr, "\r[{:#<{}}{:-<{}}] {:3.0f}%  {} / {}  {:.0f}x  {} left  STAGE {}  kills {}\x1b[K", "", filled, "",
               WIDTH - filled, part * 100.0, Clock(game), Clock(static_cast<double>(frames) * FRAME_SECONDS),
               wall > 0.0 ? game / wall : 0.0, Clock(left), StageText(stage), tally.kills);
    std::fflush(stderr);
}

// Where the sim's calendar clock starts: the stored record's last save, or the real clock for a
// save without one.
std::int64_t ClockStart(const engine::KeyValueStore& store) {
    // A record that cannot be read as one, or whose save time is not above 0, is treated like a
    // new save. Only then does the start depend on the machine's real time.
    const StoredRecordRead read = ParseStoredRecord(store.GetString(GameDataConfig::USER_INFO_KEY));
    if (read.status == StoredRecordRead::Status::Record && read.record.lastSaveTime > 0) return read.record.lastSaveTime;
    return engine::SystemWallClock().Now();
}

// Written in a signal handler and read in the frame loop, which is what volatile sig_atomic_t is
// for. It keeps the signal's number because the exit status is built from it.
volatile std::sig_atomic_t g_interrupted = 0;   // the signal that stopped the run, or 0
// Does nothing but store the number, since little else may be done inside a signal handler; saving
// and printing happen after the loop has seen it.
extern "C" void OnInterrupt(int signal) { g_interrupted = signal; }

}  // namespace

// The options are bound to the fields of o by reference, so o must live until the command line has
// been parsed. Numbers are taken as text and checked later in MakePlan, which gives its own
// one-line messages.
CLI::App* AddSimCommand(CLI::App& app, SimOptions& o) {
    CLI::App* sim = app.add_subcommand("sim", "play the real game headless, faster than real time, with an autoplay");
    sim->add_option("--seconds", o.seconds, "game time to play, in seconds (default 600)")->type_name("S");
    sim->add_option("--hours", o.hours, "game time to play, in hours")->type_name("H");
    sim->add_option("--seed", o.seed, "the random seed: the same seed plays the same run (default 1)")->type_name("N");
    sim->add_option("--policy", o.policy, "what the autoplay presses: boss, farm or idle (default boss)")->type_name("P");
    sim->add_option("--csv", o.csv, "write one row per game minute to this file")->type_name("FILE");
    sim->add_option("--video", o.video, "the rewarded video's outcome: finished, skipped, failed or none (default none)")
        ->type_name("V");
    sim->add_flag("--present", o.present,
                  "also run what only serves pictures and sound (camera motion, bone poses, layout, mixing); "
                  "the game plays the same either way, only slower");
    // Wins over --server: RunSim looks at the server option only when this flag is absent.
    sim->add_flag("--offline", o.offline, "play without the hosted database (no name, no ranking)");
    sim->add_option("--server", o.server, "a shared server of the ranking (http://HOST:PORT) instead of the game's own")
        ->type_name("URL");
    // Has no effect without --data-dir, because a temporary folder starts from a new save anyway.
    sim->add_flag("--fresh", o.fresh, "with --data-dir: start from a new save (an old one is moved aside)");
    sim->add_option("--away", o.away,
                    "hours between the save's last save and the start: the time away the start pays (negative: "
                    "the clock moved back)")
        ->type_name("H");
    sim->add_option("--save-delay", o.saveDelay, "seconds of game time between periodic saves (default 10)")->type_name("S");
    sim->add_option("--heartbeat", o.heartbeat,
                    "rewrite this file every game second with \"GAME_SECONDS KILLS SAVE_DELAY\" (the record's kills "
                    "in memory; for the crash harness)")
        ->type_name("FILE");
    sim->footer(HELP_FOOTER);
    return sim;
}

// Ctrl-C and a polite kill (SIGTERM) both end the run at the next frame, saved and summed up. They are
// caught from the very start of the command: a signal that comes while the game is still starting (the
// store opening, the scene loading) stops the run before its first frame, which still saves and sums up,
// instead of killing the process with the save half made.
class InterruptGuard {
public:
    // Installs one handler for both signals and keeps the two earlier ones, which the destructor
    // puts back when RunSim returns by whichever path.
    InterruptGuard() {
        struct sigaction interrupt{};
        interrupt.sa_handler = OnInterrupt;
        interrupt.sa_flags = SA_RESTART;   // a start-up read or write goes on; the flag is seen at the next frame
        sigemptyset(&interrupt.sa_mask);
        sigaction(SIGINT, &interrupt, &previous_);
        sigaction(SIGTERM, &interrupt, &previousTerm_);
    }
    ~InterruptGuard() {
        sigaction(SIGINT, &previous_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction previous_{}, previousTerm_{};
};

// Returns 0 after a full run, 1 when the run was refused or the csv rows could not be written, 3
// when the game could not save, and 128 plus the signal number when it was stopped.
int RunSim(const SimOptions& options, const std::string& dataDir, const PrepareStartFn& prepare) {
    // Must stay the first statement, so that a signal during the start-up is already noted instead
    // of ending the process.
    const InterruptGuard interrupts;
    Plan plan;
    if (!MakePlan(options, plan)) return 1;

    // The csv file must be writable before anything else happens; it is emptied only once the game
    // has started, so a sim that cannot start leaves an old file as it was.
    // "--csv -" writes the rows to standard output; the summary then goes to standard error.
    const bool csvToStdout = options.csv == "-";
    // Empty both when no csv is wanted and when it goes to standard output, so the file steps
    // below need just one test.
    const std::string csvFile = csvToStdout ? std::string() : options.csv;
    std::FILE* summaryOut = csvToStdout ? stderr : stdout;
    std::ofstream csv;
    std::error_code ec;
    // Looked up before the file is opened, because opening for append creates it; refuse needs to
    // know whether the file was there before this run.
    const bool csvExisted = !csvFile.empty() && fs::exists(csvFile, ec);
    if (!csvFile.empty()) {
        // Append mode tests that the file can be written, and creates it if needed, without
        // touching the rows of an earlier run.
        csv.open(csvFile, std::ios::out | std::ios::app);
        if (!csv) {
            Fail(fmt::format("cannot write the csv file {}: {}", csvFile, std::strerror(errno)));
            return 1;
        }
        csv.close();
    }
    // For every exit before the game starts: removes the csv file if this run created it, leaves
    // an older one alone, and gives the exit status.
    auto refuse = [&] {
        if (!csvFile.empty() && !csvExisted) fs::remove(csvFile, ec);
        return 1;
    };

    // Declared before the store, so it is destroyed after it: on an early return the database is
    // closed before a temporary folder is deleted.
    DataFolder folder;
    if (dataDir.empty() ? !folder.MakeTemporary() : !folder.Use(dataDir)) return refuse();

    // The log is kept off the console so that its lines do not mix with the summary, the csv rows
    // or the progress bar.
    engine::Log::SetConsole(false);
    engine::Settings settings;
    std::unique_ptr<engine::KeyValueStore> store;
    // Whether there was a save before the start made the store: --fresh moves only a real one.
    const bool hadSave = fs::exists(folder.SaveFile(), ec);
    if (!prepare(folder.path().string(), settings, store)) return refuse();
    if (options.fresh && !folder.temporary() && hadSave) {
        // The game can start: only now is an old save moved aside for a new one.
        store.reset();
        // The store was closed just before, so the save and its journals can be renamed. A new one
        // is then opened under the old name and takes its place.
        if (!folder.MoveSaveAside()) return refuse();
        auto opened = engine::KeyValueStore::Open(engine::Paths::PrefsFile().string());
        if (!opened) {
            Fail(fmt::format("cannot start: {}", opened.error));
            return refuse();
        }
        store = std::move(opened.store);
    }
    if (!csvFile.empty()) {
        csv.open(csvFile, std::ios::out | std::ios::trunc);
        if (!csv) {
            Fail(fmt::format("cannot write the csv file {}: {}", csvFile, std::strerror(errno)));
            return 1;
        }
    }
    // A sim's save is worth less than its speed: every write stays atomic and survives a crash of
    // the program, but no write waits for the disk.
    store->SetDurable(false);
    // A log file that cannot be opened is reported but does not stop the run.
    if (!folder.temporary() && !engine::Log::OpenFile(engine::Paths::LogFile().string())) {
        Fail(fmt::format("cannot write the log file {}: the run is not logged", engine::Paths::LogFile().string()));
    }
    // A read-only save is no reason to refuse either: the run is played and summed up, and the
    // exit status 3 at the end tells that nothing was stored.
    if (store->IsReadOnly()) {
        engine::Log::Warning("the save {} is read-only: nothing can be saved ({})", store->path(), store->readOnlyReason());
    }

    // The hosted database: the game's own server in the data folder unless --offline or --server
    // (the settings' [online] server is not used: a sim publishes to a shared ranking only when
    // told to).
    std::unique_ptr<OnlineServices> online;
    // What the summary's online line shows: "offline", "embedded" for the game's own server, or
    // the URL of a shared one.
    std::string onlineText = "offline";
    if (!options.offline) {
        std::string error;
        online = OnlineServices::Start(options.server, folder.path(), error);
        // A server the user named is required, so failing to reach a start with it ends the run;
        // the game's own server is optional.
        if (!online && !options.server.empty()) {
            Fail(fmt::format("--server: {}", error));
            return refuse();
        }
        // The game's own server cannot start (a read-only data folder, say): the game plays
        // offline, as `play` does.
        if (!online) Fail(fmt::format("playing offline: {}", error));
        else onlineText = online->embedded() ? "embedded" : online->url();
    }

    // These live outside the block below because the summary reads them after the engine is gone.
    KillTally tally;
    Snapshot snapshot;
    UpgradeSpending spent;
    // The name comes from the seed, so seed 7 plays as "sim-7" each time and the name is part of
    // what makes a run repeatable.
    Autoplay player({.policy = plan.policy, .watchVideo = plan.video.has_value(),
                     .playerName = fmt::format("sim-{}", plan.seed)});
    // Null when no csv was asked for; from here on this pointer alone decides whether rows are
    // written.
    std::ostream* rows = csvToStdout ? &std::cout : csv.is_open() ? static_cast<std::ostream*>(&csv) : nullptr;
    std::int64_t done = 0;
    double wall = 0.0;
    std::string playerName;   // the record's, at the end
    AwayEarnings awayPaid;
    {
        // Declared before the engine, so it is destroyed after it. The whole block ends before the
        // store is closed, so the scene is taken down while its save is still open.
        PlatformServices services;   // outlives the engine
        auto videos = std::make_shared<engine::ScriptedRewardedVideo>();
        if (plan.video) {
            videos->placements = {"stageClear"};
            videos->outcome = *plan.video;
        }
        services.rewardedVideo = std::move(videos);
        // Left unset when offline, which is how the scene is built without a database.
        if (online) services.databaseClient = online->databaseClient();
        // The calendar clock goes on from the save's last save (see "The clock" in --help).
        auto clock = std::make_shared<engine::FixedWallClock>(ClockStart(*store) + plan.awaySeconds);
        // Kept as the fixed base for every later Set, so the calendar time is worked out from the
        // frame count and cannot drift.
        const std::int64_t clockStart = clock->Now();
        services.wallClock = clock;
        // The fixed step and the seed are what make two runs alike; neither the machine's speed
        // nor its clock enters the frame time.
        engine::EngineOptions engineOptions = engine::EngineOptions::Headless(FRAME_SECONDS, plan.seed);
        engineOptions.present = options.present;  // without --present nothing is drawn or heard
        engineOptions.simulateParticles = false;   // nothing is drawn; particles change nothing else
        engine::Engine engine(std::move(engineOptions));
        // The game's preferences go through this raw pointer from now on, so it must be set before
        // the scene is loaded and cleared before the store is destroyed.
        engine::Prefs::Use(store.get());
        // Registered before the scene loads, so no kill is missed. The bus holds the address of
        // tally, and the matching RemoveListener at the end of the block must name the same
        // handler.
        EventUtil::AddListener(GameEvent::MONSTER_KILL, EventHandler::Of<&KillTally::OnMonsterDie>(&tally));

        if (rows) WriteCsvHeader(*rows);
        const bool progress = ::isatty(STDERR_FILENO) == 1;
        const auto start = std::chrono::steady_clock::now();
        // One interval below zero, so the first check draws at once instead of waiting a quarter
        // of a second.
        double lastDraw = -PROGRESS_EVERY;
        const float saveDelay = plan.saveDelay;
        // The builder refers to services and does not copy it, so services has to stay alive for
        // as long as a scene can be built.
        engine.LoadScene([&services, saveDelay](engine::Scene& scene) { BuildMainScene(scene, services, {.saveDelay = saveDelay}); });
        // -1 stands for no heartbeat, whether it was not asked for or the file could not be
        // opened; the run goes on in both cases. The descriptor stays open, so a beat costs no new
        // open.
        const int heartbeat =
            options.heartbeat.empty() ? -1 : ::open(options.heartbeat.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (!options.heartbeat.empty() && heartbeat < 0) {
            Fail(fmt::format("cannot write the heartbeat file {}: {}", options.heartbeat, std::strerror(errno)));
        }
        // Ends at the planned frame count, when the game asks to quit, or on a signal. A signal
        // during the start-up leaves done at 0, and the saving and the summary below still run.
        while (done < plan.frames && !engine.quitRequested() && !g_interrupted) {
            // Each answer of the database arrives in the frame after its request, however fast the
            // machine runs frames: a seed plays the same game online (a silent server costs the
            // client's time limit, then the game plays on).
            if (online) FireBaseManager::WaitForAnswers(30.0);
            // The order matters: the frame is played, then counted, then the clock and the
            // autoplay follow, so the autoplay judges the scene as this frame left it.
            engine.Frame();
            ++done;
            // The calendar moves in whole seconds: one second after frame 60, still one at frame
            // 119, two at frame 120.
            if (done % FRAMES_PER_SECOND == 0) clock->Set(clockStart + done / FRAMES_PER_SECOND);
            player.Look();
            if (heartbeat >= 0 && done % FRAMES_PER_SECOND == 0 && UserDataManager::IsCreated()) {
                const std::string beat = fmt::format("{} {} {}\n", done / FRAMES_PER_SECOND,
                                                      UserDataManager::instance().GetMonsterKillCount(), saveDelay);
                // Writes over the old text from offset 0 and then cuts the file to the new length.
                // In this order a reader does not find an emptied file between beats, and the rest
                // of a longer earlier beat is removed.
                if (::pwrite(heartbeat, beat.data(), beat.size(), 0) < 0 || ::ftruncate(heartbeat, static_cast<off_t>(beat.size())) != 0) {
                    // The heartbeat only informs a watcher; the run goes on without it.
                }
            }
            // Taken after the first frame, when the scene has had a chance to load the record. It
            // must come before any later sample, or levels bought up to that sample would count as
            // the starting levels.
            if (done == 1) {
                TakeSnapshot(snapshot);
                spent.Follow(snapshot.levels);   // the levels the run starts from
            }
            if (done % FRAMES_PER_ROW == 0 && rows) {
                TakeSnapshot(snapshot);
                spent.Follow(snapshot.levels);
                WriteCsvRow(*rows, done, tally, player.counts(), snapshot, spent);
            }
            // Looks at the wall clock only every 64 frames, which keeps the check cheap in a fast
            // loop; PROGRESS_EVERY then limits how often the bar is drawn.
            if (progress && (done & 63) == 0) {
                wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (wall - lastDraw >= PROGRESS_EVERY) {
                    lastDraw = wall;
                    // Refreshes just the stage, which is all the bar needs from the record; the
                    // full snapshot waits for a csv row or the end.
                    if (UserDataManager::IsCreated()) snapshot.stage = UserDataManager::instance().currentStageIndex();
                    DrawProgress(done, plan.frames, wall, tally, snapshot.stage);
                }
            }
        }
        // What the game writes when it is closed: the progress since the last periodic save.
        SaveOnApplicationQuit();
        // Copied now because the summary prints it after the engine has been destroyed.
        if (UserDataManager::IsCreated()) playerName = UserDataManager::instance().userInfo().userName;
        if (heartbeat >= 0) ::close(heartbeat);
        // Covers the loading of the scene and the final save as well as the frames, since start
        // was taken before LoadScene.
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (progress) fmt::print(stderr, "\r\x1b[2K");
        // The last csv row can be almost a game minute old, or there may be none, so the summary
        // takes its own sample after the final save.
        TakeSnapshot(snapshot);
        spent.Follow(snapshot.levels);

        if (AwayManager::IsCreated()) {
            awayPaid = AwayManager::instance().paid();
            // When no gold was paid the seconds are reported as 0 too, so the two away lines of
            // the summary agree.
            if (awayPaid.gold <= BigInteger(0)) awayPaid.paidSeconds = 0;
        }
        EventUtil::RemoveListener(GameEvent::MONSTER_KILL, EventHandler::Of<&KillTally::OnMonsterDie>(&tally));
    }
    // Cleared before the store is destroyed below, so no pointer to a closed store is left behind.
    engine::Prefs::Use(nullptr);
    // The four answers about saving are read here because they come from the store, which is
    // closed before the summary is printed.
    const bool readOnly = store->IsReadOnly();
    const long long failedWrites = store->FailedWrites();
    const bool failing = store->WriteFailing();
    const std::string lastError = readOnly ? store->readOnlyReason() : store->LastWriteError();
    store.reset();

    // From the frames really played, so a run stopped early reports its own length and speed and
    // not the planned ones.
    const double game = static_cast<double>(done) / FRAMES_PER_SECOND;
    fmt::print(summaryOut, "game_seconds: {}\n", game);
    fmt::print(summaryOut, "wall_seconds: {:.3f}\n", wall);
    fmt::print(summaryOut, "speed: {:.0f}\n", wall > 0.0 ? game / wall : 0.0);
    fmt::print(summaryOut, "frames: {}\n", done);
    fmt::print(summaryOut, "kills: {}\n", tally.kills);
    fmt::print(summaryOut, "boss_kills: {}\n", tally.bossKills);
    fmt::print(summaryOut, "stage: {}\n", StageText(snapshot.stage));
    fmt::print(summaryOut, "best_stage: {}\n", StageText(snapshot.bestStage));
    fmt::print(summaryOut, "gold: {}\n", snapshot.gold.ToString());
    fmt::print(summaryOut, "ruby: {}\n", snapshot.ruby);
    fmt::print(summaryOut, "battle_point: {}\n", snapshot.battlePoint);
    const AutoplayCounts& played = player.counts();
    fmt::print(summaryOut, "item_merges: {}\n", played.itemMerges);
    fmt::print(summaryOut, "item_equips: {}\n", played.itemEquips);
    fmt::print(summaryOut, "item_levelups: {}\n", played.itemLevelUps);
    fmt::print(summaryOut, "item_gold: {:.0f}\n", played.itemGold);
    const AutoplayCounts& counts = played;
    fmt::print(summaryOut, "atk_level: {}\n", snapshot.levels[0]);
    fmt::print(summaryOut, "cri_level: {}\n", snapshot.levels[1]);
    fmt::print(summaryOut, "cri_rate_level: {}\n", snapshot.levels[2]);
    fmt::print(summaryOut, "upgrade_levels_bought: {}\n", spent.levels);
    fmt::print(summaryOut, "upgrade_gold_spent: {}\n", spent.gold.ToString());
    fmt::print(summaryOut, "upgrade_taps: {}\n", counts.upgradeTaps);
    fmt::print(summaryOut, "upgrade_holds: {}\n", counts.upgradeHolds);
    fmt::print(summaryOut, "gacha_draws: {}\n", counts.gachaDraws);
    fmt::print(summaryOut, "gacha_items: {}\n", counts.gachaItems);
    fmt::print(summaryOut, "rubies_spent: {}\n", counts.rubiesSpent);
    fmt::print(summaryOut, "alerts_answered: {}\n", counts.alerts);
    // The rebirths the autoplay made in this run, while the csv column of the same name holds the
    // record's own total.
    fmt::print(summaryOut, "rebirths: {}\n", counts.rebirths);
    fmt::print(summaryOut, "rebirth_coins: {}\n", counts.rebirthCoins);
    fmt::print(summaryOut, "stage_moves: {}\n", counts.stageMoves);
    fmt::print(summaryOut, "missions_claimed: {}\n", counts.missionsClaimed);
    fmt::print(summaryOut, "artifacts: {}\n", snapshot.artifacts);
    fmt::print(summaryOut, "online: {}\n", onlineText);
    // A dash stands for an empty value, here and for the rank, so that every key is followed by
    // something to read.
    fmt::print(summaryOut, "player_name: {}\n", playerName.empty() ? "-" : playerName);
    fmt::print(summaryOut, "name_tries: {}\n", counts.nameTries);
    fmt::print(summaryOut, "ranking_visits: {}\n", counts.rankingVisits);
    fmt::print(summaryOut, "ranking_shown: {}\n", counts.rankingShown);
    fmt::print(summaryOut, "rank: {}\n", counts.lastRank.empty() ? "-" : counts.lastRank);
    // The worst state wins: read-only comes before failing, and recovered is left for a store that
    // refused some writes but took the last ones.
    fmt::print(summaryOut, "saving: {}\n", readOnly ? "read-only" : failing ? "failing" : failedWrites > 0 ? "recovered" : "ok");
    fmt::print(summaryOut, "failed_writes: {}\n", failedWrites);
    fmt::print(summaryOut, "away_seconds: {}\n", awayPaid.paidSeconds);
    fmt::print(summaryOut, "away_gold: {}\n", awayPaid.gold.ToString());
    // Pushes the summary out before the messages below go to standard error, so the two keep their
    // order when both end up in one place.
    std::fflush(summaryOut);

    // A stream keeps its error state, so one test here covers each header and row written during
    // the run. This status is returned ahead of those for saving and signals.
    if (rows && !*rows) {
        Fail(fmt::format("writing the csv rows to {} failed", csvToStdout ? "standard output" : csvFile));
        return 1;
    }
    int status = 0;
    // A single refused write is enough for status 3, even when later saves worked; the message
    // then says that the progress was stored after all.
    if (readOnly || failedWrites > 0) {
        if (readOnly) {
            Fail(fmt::format("the game cannot save: {}; nothing of this run was stored", lastError));
        } else {
            Fail(fmt::format("the game cannot save: {}; {} writes failed{}", lastError, failedWrites,
                             failing ? ", the last ones too: the progress since the last good save was not stored"
                                     : " (later saves stored the progress)"));
        }
        status = 3;
    }
    // A stop by signal takes precedence over status 3, though the message about saving has been
    // printed by then. SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
    if (g_interrupted) {
        Fail(g_interrupted == SIGTERM ? "stopped (terminated)" : "stopped (interrupted)");
        return 128 + g_interrupted;
    }
    return status;
}
