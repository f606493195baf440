// The owner of the missions (SingletonMono): rubies for steps of the player's counters. A mission at
// level lv can be claimed once its counter reaches requestValue x (lv + 1); a claim pays its reward
// and raises the level, up to maxlv claims.
//
// Stored state: "MissionKey", the mission JSON (records/MissionInfo.h) of missionInfoList followed by
// the retired missions (features/mission/MissionState.h). What counts as a state is
// ParseStoredMissions; how the table and the state meet is MergeMissions: the table (missionDB)
// decides which missions exist, the state brings their levels. So a mission added to the table or
// changed in it reaches every player at the next start, and none of a player's levels is lost.
//
// Loading (Start, or the first member call before it; LoadData again on purpose):
//   - nothing stored (absent, empty, "null"): the table's missions at level 0;
//   - a state: merged into the table;
//   - anything else (not the mission JSON, a negative level, a whole number under the key) is
//     damaged: the text is first copied to "MissionKey.damaged.N" (the smallest N >= 1 not in use;
//     the same text is not copied twice), an error names both keys, and the missions start from the
//     table. Should the store refuse the copy, nothing is written under "MissionKey" (no save, no
//     claim) until the copy has been made.
// LoadDataFromString (the cloud load) merges a text the same way; a text that is not a state changes
// nothing and returns false.
//
// Claim(mission): the mission must be one of missionInfoList and MissionClaimable with its counter
// now (GetCurrentValue), else nothing changes and false is returned. A claim raises the level, adds
// the reward to the rubies and stores the record and the mission state in ONE transaction
// (UserDataManager::SaveDataWith): a crash can never keep the rubies without the level (a claim
// made twice) nor the level without the rubies. When the store refuses, the level and the rubies are
// taken back, the player reads the save error notice, and false is returned. Then the HUD is
// refreshed (UIManager::UpdateUI).
//
// Saving: SaveData writes the state when it differs from what was last stored (a claim stores it
// itself); with isAutoSave, every frame adds its time and SaveData runs when saveDelay is exceeded.
//
// Counters (GetCurrentValue, all of the player record): "killMonster" kills, "rebirth" rebirths,
// "garcha" gacha items, "itemEnchant" item level-ups, "itemUpgrade" merged copies, "itemMaster" the
// entries at level 100 or more as last counted (the mission popup counts them when it opens),
// "atklv", "crilv", "crirate" the ability levels; any other id reads 0.
#pragma once

#include "core/SingletonMono.h"
#include "records/MissionInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MissionManager : public SingletonMono<MissionManager> {
public:
    static constexpr char DAMAGED_KEY_PREFIX[] = "MissionKey.damaged.";

    std::string missionDB;     // the mission table's JSON (a text asset set in the scene)
    bool isAutoSave = false;   // a scene setting
    float saveDelay = 2;       // seconds
    float autoSaveDeltaTime = 0;
    // The missions in table order. The objects are shared with the mission popup's list and cells.
    std::vector<std::shared_ptr<MissionInfo>> missionInfoList;

    // Reads the stored state (see above) and merges it into the table.
    void LoadData();
    // Replaces the missions by the state in `str`, merged into the table (no save). A text that is
    // not a state is logged, changes nothing and returns false.
    bool LoadDataFromString(std::string_view str);
    // The state's JSON text: missionInfoList, then the retired missions.
    std::string GetStringData();
    // Stores GetStringData() under "MissionKey" and restarts the autosave delay. False when the store
    // did not take it (logged) or a damaged text still waits to be copied aside.
    bool SaveData();

    // The counter a mission of this id reads (0 for an id the game does not know).
    static int GetCurrentValue(std::string_view id);
    // One claim of `mission` (see above): true when it was paid and stored.
    bool Claim(const std::shared_ptr<MissionInfo>& mission);
    // Some listed mission can be claimed now ("itemMaster" with the entries counted now).
    bool AnyClaimable();
    // Missions claimed since the manager was made (not stored).
    long long claims() const { return claims_; }
    const std::vector<MissionInfo>& retired() const { return retired_; }

protected:
    void Start() override;
    void Update() override;   // the autosave

private:
    void EnsureLoaded();
    void Use(const std::vector<MissionInfo>& stored);
    std::vector<MissionInfo> Table() const;
    // Copies a damaged text aside; false when a damaged text still could not be copied.
    bool KeepPending();

    bool loaded_ = false;
    std::vector<MissionInfo> retired_;
    std::string lastSaved_;          // the text the store holds under "MissionKey", as far as known
    std::string pendingDamaged_;     // a damaged text whose copy the store refused
    long long claims_ = 0;
};
