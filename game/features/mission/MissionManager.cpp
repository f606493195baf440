/*
 * Keeps the player's mission levels: loads them from the key-value store, merges them with the
 * scene's table, saves them and pays out claims. Loading happens once, on first use. After that,
 * saves and claims share three pieces of state: lastSaved_ is the text known to be stored and lets
 * SaveData skip a needless write; pendingDamaged_ is unreadable text not yet copied aside and
 * blocks both saves and claims; retired_ holds entries that are not offered but are still written
 * back.
 */
#include "features/mission/MissionManager.h"

#include "core/GameDataConfig.h"
#include "core/StoredText.h"
#include "features/mission/MissionState.h"
#include "player/StoredRecord.h"
#include "player/UserDataManager.h"
#include "ui/UIManager.h"

#include "engine/log/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const char* MISSION_KEY = GameDataConfig::MISSION_KEY;

}  // namespace

void MissionManager::Start() { EnsureLoaded(); }

void MissionManager::EnsureLoaded() {
    if (!loaded_) LoadData();
}

std::vector<MissionInfo> MissionManager::Table() const {
    std::vector<MissionInfo> table;
    std::string why;
    if (missionDB.empty()) {
        engine::Log::Error("MissionManager: the scene gave no mission table; no mission is offered");
    } else if (!MissionInfo::ListFromJson(missionDB, table, &why)) {
        engine::Log::Error("MissionManager: the mission table cannot be read ({}); no mission is offered", why);
    }
    return table;
}

// Builds new shared objects for the whole list. A row that still holds a mission from the earlier
// list has a pointer that Claim no longer finds, so its claim is refused until the row gets the
// new one.
void MissionManager::Use(const std::vector<MissionInfo>& stored) {
    MergedMissions merged = MergeMissions(Table(), stored);
    missionInfoList.clear();
    missionInfoList.reserve(merged.missions.size());
    for (MissionInfo& m : merged.missions) missionInfoList.push_back(std::make_shared<MissionInfo>(std::move(m)));
    retired_ = std::move(merged.retired);
}

void MissionManager::LoadData() {
    // Set before the read, so a damaged or empty entry is handled once and not read again by each
    // later EnsureLoaded.
    loaded_ = true;
    lastSaved_.clear();
    const StoredEntry entry = ReadStoredEntry(engine::Prefs::Store(), MISSION_KEY);
    StoredMissionsRead read;
    // A number under this key is treated as damaged, so its digits take the same keep-aside path
    // as unreadable text.
    if (entry.kind == StoredEntry::Kind::Number) {
        read.status = StoredMissionsRead::Status::Damaged;
        read.why = "\"" + std::string(MISSION_KEY) + "\" holds the number " + entry.text;
    } else {
        read = ParseStoredMissions(entry.text);
    }
    switch (read.status) {
        case StoredMissionsRead::Status::Missions:
            // Only a readable entry counts as already saved. After the other two outcomes
            // lastSaved_ stays empty, so the stored text is not taken for the current state.
            lastSaved_ = entry.text;
            Use(read.missions);
            return;
        case StoredMissionsRead::Status::Empty:
            Use({});
            return;
        case StoredMissionsRead::Status::Damaged: break;
    }
    // Kept aside before anything can overwrite it (a number is kept as its digits).
    engine::Log::Error("MissionManager: the mission state under \"{}\" cannot be read ({}); the missions start from "
                       "the table",
                       MISSION_KEY, read.why);
    pendingDamaged_ = entry.text;
    if (!KeepPending()) {
        engine::Log::Error("MissionManager: the unreadable mission state could not be copied aside; \"{}\" is not "
                           "overwritten until it is",
                           MISSION_KEY);
    }
    Use({});
}

// True means that no damaged text is waiting, either because there was none or because the copy
// has just succeeded. On failure the text stays in pendingDamaged_, and the next save or claim
// tries again.
bool MissionManager::KeepPending() {
    if (pendingDamaged_.empty()) return true;
    auto key = storedtext::KeepDamagedCopy(DAMAGED_KEY_PREFIX, pendingDamaged_);
    if (!key) return false;
    engine::Log::Error("MissionManager: the unreadable mission state is kept under \"{}\"", *key);
    pendingDamaged_.clear();
    return true;
}

bool MissionManager::LoadDataFromString(std::string_view str) {
    // The stored state is loaded first, so that a later first use cannot replace the state given
    // here, and damaged stored text is still noticed. The new state lives in memory until SaveData
    // or Claim writes it.
    EnsureLoaded();
    const StoredMissionsRead read = ParseStoredMissions(str);
    if (read.status == StoredMissionsRead::Status::Damaged) {
        engine::Log::Error("MissionManager: the mission state given cannot be read ({}); the missions stay as they are",
                           read.why);
        return false;
    }
    Use(read.missions);
    return true;
}

std::string MissionManager::GetStringData() {
    EnsureLoaded();
    std::vector<MissionInfo> all;
    all.reserve(missionInfoList.size() + retired_.size());
    for (const auto& m : missionInfoList) all.push_back(*m);
    all.insert(all.end(), retired_.begin(), retired_.end());
    return MissionInfo::ListToJson(all);
}

bool MissionManager::SaveData() {
    EnsureLoaded();
    // Reset before anything can fail, so a failing automatic save is tried again after another
    // saveDelay and not on every frame.
    autoSaveDeltaTime = 0;
    if (!KeepPending()) {
        engine::Log::Error("MissionManager: \"{}\" is not saved: its unreadable text still could not be copied aside",
                           MISSION_KEY);
        return false;
    }
    const std::string text = GetStringData();
    if (text == lastSaved_) return true;
    if (!engine::Prefs::SetString(MISSION_KEY, text)) {
        engine::Log::Error("MissionManager: the mission state could not be saved under \"{}\"", MISSION_KEY);
        return false;
    }
    lastSaved_ = text;
    return true;
}

void MissionManager::Update() {
    if (!isAutoSave) return;
    autoSaveDeltaTime += engine::Time::deltaTime();
    if (autoSaveDeltaTime > saveDelay) SaveData();
}

int MissionManager::GetCurrentValue(std::string_view id) {
    UserDataManager& user = UserDataManager::instance();
    if (id == "killMonster") return user.GetMonsterKillCount();
    if (id == "rebirth") return user.GetRebirthCount();
    if (id == "garcha") return user.garchaCount();
    if (id == "itemEnchant") return user.itemEnchantCount();
    if (id == "itemUpgrade") return user.itemUpgradeCount();
    if (id == "itemMaster") return user.itemMasterCount();
    if (id == "atklv") return user.atkLv();
    if (id == "crilv") return user.criLv();
    if (id == "crirate") return user.criRateLv();
    return 0;
}

bool MissionManager::AnyClaimable() {
    EnsureLoaded();
    int masters = -1;   // counted only when a mission reads it
    for (const auto& m : missionInfoList) {
        long long value = 0;
        if (m->id == "itemMaster") {
            if (masters < 0) masters = UserDataManager::instance().GetMasterItemCount();
            value = masters;
        } else {
            value = GetCurrentValue(m->id);
        }
        if (MissionClaimable(*m, value)) return true;
    }
    return false;
}

bool MissionManager::Claim(const std::shared_ptr<MissionInfo>& mission) {
    EnsureLoaded();
    if (!mission || std::find(missionInfoList.begin(), missionInfoList.end(), mission) == missionInfoList.end()) return false;
    if (!MissionClaimable(*mission, GetCurrentValue(mission->id))) return false;
    if (!KeepPending()) {
        engine::Log::Error("MissionManager: no claim while the unreadable text of \"{}\" could not be copied aside",
                           MISSION_KEY);
        return false;
    }

    UserDataManager& user = UserDataManager::instance();
    UserInfo& info = user.userInfo();
    const int rubiesBefore = info.ruby;
    const int levelBefore = mission->lv;
    // The level and the rubies change before GetStringData runs, because it writes out the live
    // list. The copies taken above allow both to be put back.
    mission->lv += 1;
    // The sum is made in long long and capped: 2147483600 rubies plus a reward of 100 gives
    // 2147483647 instead of overflowing the int.
    info.ruby = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(info.ruby) + mission->reward));
    const std::string text = GetStringData();
    const engine::KeyValueStore::TextEntry alongside[] = {{MISSION_KEY, text}};
    // The mission text travels with the player record in one save, so the raised level and its
    // rubies are stored by the same call. The callback restores both values in memory.
    const bool saved = user.SaveDataWith(alongside, [&] {
        mission->lv = levelBefore;
        info.ruby = rubiesBefore;
    });
    if (saved) {
        // The claim has just stored this text, so the next automatic save finds no difference and
        // writes nothing unless the missions change again.
        lastSaved_ = text;
        autoSaveDeltaTime = 0;
        ++claims_;
    }
    UIManager::instance().UpdateUI();
    return saved;
}
