// The owner of the four buffs (SingletonMono): "Atk", "Speed" and "Gold" are always in force, the
// "Fever" runs for its duration once the player has charged it for a minute and pressed the fever
// button. Every frame the manager sums the bonuses in force into allBuffResult, which the battle
// reads for the next hit and the next kill, and tells the fever button whether it may charge.
//
// Stored state (key-value store), written by SaveData only:
//   "BuffTimeKey"    {"Fever":{"cooltime":60,"coolCount":12.5}}              the fever charge
//   "ActiveBuffKey"  {"Atk":{...},"Speed":{...},"Gold":{...},"Fever":{...}}  every buff's record
// Records are written with every field (ActiveBuffInfo / CoolTimeInfo, BuffInfo.h), the buffs in the
// order of their maps: "Atk", "Speed", "Gold", "Fever" for a map made here, and the same four first
// (then any other entry, by name) for a map read back. Once a state has been saved, the bonus values
// and durations come from the store, no longer from the configuration.
//
// Before the first frame (Start), or at the first call of a member below if that comes earlier,
// both keys are read. An entry that is absent, empty or "null" (white
// space around and letter case ignored) starts from the defaults:
//   - charge: a new map with "Fever" -> cooltime 60, coolCount 0;
//   - buffs: the four buff objects of GameDataConfig themselves (not copies), their running count
//     cleared, under "Atk", "Speed", "Gold", "Fever": the live state of that run is then visible in
//     the configuration too.
// A stored text that cannot be used is damaged: not JSON, not an object, an entry that is not an
// object, a member of the wrong type, a number out of range (1e999), a negative duration, cooltime
// or charge, a running buff with a negative time left, a charge map without "Fever", or a buff map
// without one of the four keys (a record that has lost a permanent buff was not written by this
// game; taking the rest of it would keep the game without that bonus for good). A damaged text
// starts that key from the defaults with an error in the log, and is first copied to a key of its
// own, "<key>.damaged.N" with the smallest N >= 1 not in use (an earlier copy is never overwritten;
// the same text already kept is not copied twice). Should the store refuse that copy, SaveData
// leaves the damaged key as it is (and tries the copy again) rather than overwrite it. Each key
// stands alone: a damaged "ActiveBuffKey" does not reset a good charge.
//
// Every frame (Update):
//   1. autosave: with isAutoSave, the frame's time is added up and SaveData runs once it exceeds
//      saveDelay;
//   2. allBuffResult = the sum of the bonuses in force: the three permanent buffs always; any other
//      buff (the fever) only while active, its time left falling by the frame's time, and when it
//      falls below zero the fever stops, yet its bonuses still count in that last frame;
//   3. the fever button's isCoolling = the fever is not running.
// Nothing is saved when the manager goes.
#pragma once

#include "core/SingletonMono.h"
#include "records/BuffInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Buff key -> record, in the order in which the keys were added. The records are shared: the
// fever button holds the fever's charge record, and a first run's buff records are the
// configuration's own objects.
template <class Info>
class BuffDictionary {
public:
    using Entry = std::pair<std::string, std::shared_ptr<Info>>;

    // The record under `key`, or nullptr.
    Info* Find(std::string_view key) const {
        for (const Entry& e : entries_)
            if (e.first == key) return e.second.get();
        return nullptr;
    }
    std::shared_ptr<Info> Share(std::string_view key) const {
        for (const Entry& e : entries_)
            if (e.first == key) return e.second;
        return nullptr;
    }
    // Adds `key` at the end, or replaces its record where it stands.
    void Set(std::string key, std::shared_ptr<Info> info) {
        for (Entry& e : entries_) {
            if (e.first == key) {
                e.second = std::move(info);
                return;
            }
        }
        entries_.emplace_back(std::move(key), std::move(info));
    }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

using CoolTimeDictionary = BuffDictionary<CoolTimeInfo>;
using ActiveBuffDictionary = BuffDictionary<ActiveBuffInfo>;

class BuffManager : public SingletonMono<BuffManager> {
public:
    static constexpr char DAMAGED_SUFFIX[] = ".damaged.";   // "BuffTimeKey.damaged.1"

    bool isAutoSave = false;   // save the buff state periodically (a scene setting)
    float saveDelay = 10;      // seconds between periodic saves

    // The sum of the bonuses in force, rebuilt every frame (empty before the first frame). The battle
    // reads it directly; only the manager writes it.
    BuffResult allBuffResult;

    // The record of a buff, or nullptr when the map has no such key (or is not loaded yet).
    ActiveBuffInfo* GetBuff(std::string_view buffKey);
    // The same record, shared: for holders that keep it past the frame (the buff badges).
    std::shared_ptr<ActiveBuffInfo> ShareBuff(std::string_view buffKey);
    // The buff is running; false for a key that is not there.
    bool isActiveBuff(std::string_view buffKey);
    const BuffResult& GetBuffResult() const { return allBuffResult; }
    // The fever button was pressed: with the charge full, the fever starts for its whole duration
    // and the charge is spent. Nothing otherwise.
    void ActiveFeverTime();
    // Writes both records now (and restarts the autosave clock). False when the store did not take
    // them all (logged).
    bool SaveData();
    // Whether a stored text of "BuffTimeKey" or "ActiveBuffKey" reads as the manager reads it at
    // start (an empty entry reads: the defaults); false with the reason. Nothing is changed.
    static bool StoredStateReads(const char* key, std::string_view text, std::string& why);

    // The two stored texts, read and written without the store: the fever charge ("BuffTimeKey") and
    // the buffs ("ActiveBuffKey"). A read gives false, with the reason, for a text the game cannot
    // have written, and leaves `out` as it was.
    static bool ReadCoolTimes(std::string_view text, CoolTimeDictionary& out, std::string& why);
    static bool ReadActiveBuffs(std::string_view text, ActiveBuffDictionary& out, std::string& why);
    static std::string WriteCoolTimes(const CoolTimeDictionary& dictionary);
    static std::string WriteActiveBuffs(const ActiveBuffDictionary& dictionary);

protected:
    void Start() override;
    void Update() override;

private:
    // Reads the stored state once (Start, or the first member call before it).
    void Load();
    BuffResult CheckAllActiveBuffs();
    void UpdateCooltimeBtnCooling();
    static CoolTimeDictionary CreateBuffInfo();
    static ActiveBuffDictionary CreateActiveBuff();

    // Reads one stored entry: false when it holds nothing (absent, empty, "null"); true when `read`
    // took it; a damaged text is kept aside and also gives false.
    template <class Dictionary>
    bool LoadEntry(const char* key, Dictionary& read);
    // Copies a damaged text to its own key; the key used, or "" when the store refused.
    static std::string CopyDamaged(std::string_view key, const std::string& text);
    bool WriteEntry(const char* key, const std::string& text);

    float autoSaveDeltaTime = 0;
    bool loaded_ = false;
    CoolTimeDictionary coolTimeDic;
    ActiveBuffDictionary activeBuffDic;

    // Damaged texts whose copy the store refused: key, text.
    std::vector<std::pair<std::string, std::string>> pendingDamaged_;
};
