/*
 * Keeps the fever charge and the active buffs as two maps, loads them from the key-value store,
 * saves them back as JSON and advances them each frame. Load fills both maps once, from stored
 * text or else from defaults; queries, saving and the fever start call it first. Stored text that
 * cannot be read is copied aside before its key may be written again, with pendingDamaged_
 * carrying failed copies from loading to saving. Update saves when due, then counts the fever down
 * and sums the bonuses, then sets the button's flag.
 */
#include "features/BuffManager.h"

#include "core/Buff.h"
#include "core/GameDataConfig.h"
#include "core/StoredText.h"
#include "engine/assets/Resources.h"
#include "engine/log/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/time/Time.h"
#include "records/TableJson.h"
#include "ui/CoolTimeBtn.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {

constexpr const char* BUFF_TIME_KEY = GameDataConfig::BUFF_TIME_KEY;
constexpr const char* ACTIVE_BUFF_KEY = GameDataConfig::ACTIVE_BUFF_KEY;

// The keys every stored map must hold, in the order a map is written.
constexpr std::initializer_list<const char*> COOL_TIME_KEYS = {Buff::FEVER};
// A stored map lacking one of these is refused as a whole, so the defaults then replace all its
// entries, not just the missing one.
constexpr std::initializer_list<const char*> ACTIVE_BUFF_KEYS = {Buff::ATK, Buff::SPEED, Buff::GOLD, Buff::FEVER};

// Returns true when the value must be refused, and only then fills `why`. Zero passes; NaN fails
// the comparison and is refused too.
bool Negative(float v, const std::string& label, const char* field, std::string& why) {
    if (v >= 0) return false;
    why = label + ": field \"" + field + "\": " + tablejson::FormatFloat(v) + " is negative";
    return true;
}

// The values the game itself can never have written.
bool Check(const CoolTimeInfo& info, const std::string& label, std::string& why) {
    return !Negative(info.cooltime, label, "cooltime", why) && !Negative(info.coolCount, label, "coolCount", why);
}

bool Check(const ActiveBuffInfo& info, const std::string& label, std::string& why) {
    if (Negative(info.duration, label, "duration", why)) return false;
    // A finished fever keeps the bit of time it overran (a count below zero); a running one cannot.
    if (info.isActive && Negative(info.count, label, "count", why)) {
        why += " while the buff runs";
        return false;
    }
    return true;
}

// Reads a stored map: a JSON object of buff key -> record holding at least `required`. The map
// gets the required keys first, in their order, then any other entry by name.
template <class Info>
bool ReadDictionary(std::string_view text, std::string_view key, std::initializer_list<const char*> required,
                    BuffDictionary<Info>& out, std::string& why) {
    // Everything is decoded into a local map and moved to `out` only at the end, so on failure
    // `out` keeps what it held and `why` names the first problem.
    nlohmann::json doc;
    if (!tablejson::ParseDocument(text, key, doc, why)) return false;
    if (!doc.is_object()) {
        why = std::string(key) + ": expected a JSON object of buffs, found " + tablejson::ValueText(doc);
        return false;
    }
    // This must come before the records are read: `doc` is not const, so doc[name] on an absent
    // key would insert a null instead of failing.
    for (const char* name : required) {
        if (!doc.contains(name)) {
            why = std::string(key) + ": the entry \"" + name + "\" is missing";
            return false;
        }
    }
    BuffDictionary<Info> read;
    auto readOne = [&](const std::string& name, const nlohmann::json& value) {
        const std::string label = std::string(key) + "." + name;
        auto info = std::make_shared<Info>();
        if (!Info::FromJson(value, *info, why, label) || !Check(*info, label, why)) return false;
        read.Set(name, std::move(info));
        return true;
    };
    for (const char* name : required) {
        if (!readOne(name, doc[name])) return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // Required entries were already read in the first pass; skipping them here keeps their
        // place and avoids decoding them twice.
        const bool isRequired =
            std::any_of(required.begin(), required.end(), [&](const char* name) { return it.key() == name; });
        if (!isRequired && !readOne(it.key(), it.value())) return false;
    }
    out = std::move(read);
    return true;
}

// The overload is chosen by the type of `out`, which settles the list of required keys; `key` does
// not.
bool ReadStored(std::string_view text, const char* key, CoolTimeDictionary& out, std::string& why) {
    return ReadDictionary(text, key, COOL_TIME_KEYS, out, why);
}

bool ReadStored(std::string_view text, const char* key, ActiveBuffDictionary& out, std::string& why) {
    return ReadDictionary(text, key, ACTIVE_BUFF_KEYS, out, why);
}

// Entries come out in the map's own order, as {"name":record,"name":record}; an empty map gives
// {}. Each entry must hold a record, since the pointer is used without a null check.
template <class Info>
std::string WriteDictionary(const BuffDictionary<Info>& dictionary) {
    std::string out = "{";
    bool first = true;
    for (const auto& [name, info] : dictionary) {
        if (!first) out += ',';
        first = false;
        out += tablejson::Quote(name);
        out += ':';
        out += info->ToJson();
    }
    out += '}';
    return out;
}

}  // namespace

// Decodes the caller's text; the store is not touched, and the key only labels the messages.
bool BuffManager::ReadCoolTimes(std::string_view text, CoolTimeDictionary& out, std::string& why) {
    return ReadStored(text, BUFF_TIME_KEY, out, why);
}

bool BuffManager::ReadActiveBuffs(std::string_view text, ActiveBuffDictionary& out, std::string& why) {
    return ReadStored(text, ACTIVE_BUFF_KEY, out, why);
}

std::string BuffManager::WriteCoolTimes(const CoolTimeDictionary& dictionary) { return WriteDictionary(dictionary); }

std::string BuffManager::WriteActiveBuffs(const ActiveBuffDictionary& dictionary) { return WriteDictionary(dictionary); }

// ------------------------------------------------------------------ loading

CoolTimeDictionary BuffManager::CreateBuffInfo() {
    CoolTimeDictionary dictionary;
    auto fever = std::make_shared<CoolTimeInfo>();
    fever->cooltime = 60;
    fever->coolCount = 0;
    dictionary.Set(Buff::FEVER, std::move(fever));
    return dictionary;
}

// The entries point into the loaded configuration, so starting or counting down a buff changes the
// configuration's own objects. Without it, four default records are made so that lookups by these
// keys still succeed.
ActiveBuffDictionary BuffManager::CreateActiveBuff() {
    ActiveBuffDictionary dictionary;
    // The configuration's own objects: held through the asset, so they live as long as the map.
    std::shared_ptr<GameDataConfig> config;
    if (GameDataConfig* loaded = GameDataConfig::instance()) {
        config = engine::Resources::Acquire<GameDataConfig>(GameDataConfig::ResourceName());
        // The acquired asset must be the very object that instance() returned; a different one is
        // dropped and the fallback below is used.
        if (config.get() != loaded) config.reset();
    }
    if (!config) {
        engine::Log::Error("BuffManager: the configuration \"{}\" is not loaded; the buffs start without bonuses",
                           GameDataConfig::ResourceName());
        for (const char* key : ACTIVE_BUFF_KEYS) dictionary.Set(key, std::make_shared<ActiveBuffInfo>());
        return dictionary;
    }
    const std::pair<const char*, ActiveBuffInfo*> buffs[] = {
        {Buff::ATK, &config->Buff_ATK},
        {Buff::SPEED, &config->Buff_SPEED},
        {Buff::GOLD, &config->Buff_GOLD},
        {Buff::FEVER, &config->Buff_Fever},
    };
    for (const auto& [key, buff] : buffs) {
        // These objects outlive a single map, so they may carry earlier changes and are reset
        // before use.
        buff->Reset();
        // This shared_ptr points at the member but shares ownership of the whole configuration; it
        // never deletes the member by itself.
        dictionary.Set(key, std::shared_ptr<ActiveBuffInfo>(config, buff));
    }
    return dictionary;
}

// Returns the key under which the copy is kept, or an empty string when copying failed.
std::string BuffManager::CopyDamaged(std::string_view key, const std::string& text) {
    return storedtext::KeepDamagedCopy(std::string(key) + DAMAGED_SUFFIX, text).value_or("");
}

// False means "use the defaults", both for an empty entry and for an unreadable one. Only the
// unreadable one is logged and copied; if the copy fails, the text waits in pendingDamaged_ for
// WriteEntry.
template <class Dictionary>
bool BuffManager::LoadEntry(const char* key, Dictionary& read) {
    const std::string text = engine::Prefs::GetString(key);
    if (storedtext::IsEmptyEntry(text)) return false;
    std::string why;
    if (ReadStored(text, key, read, why)) return true;
    const std::string copy = CopyDamaged(key, text);
    if (copy.empty()) {
        pendingDamaged_.emplace_back(key, text);
        engine::Log::Error("BuffManager: the buff state under \"{}\" cannot be read ({}); starting from the defaults. "
                           "Its text could not be copied aside, so it is not overwritten until it is",
                           key, why);
    } else {
        engine::Log::Error("BuffManager: the buff state under \"{}\" cannot be read ({}); starting from the defaults, "
                           "its text is kept under \"{}\"",
                           key, why, copy);
    }
    return false;
}

// An empty entry counts as readable because loading simply starts from the defaults. The decoded
// map is dropped, so the manager's state stays unchanged. Any key other than BUFF_TIME_KEY is read
// as active buffs.
bool BuffManager::StoredStateReads(const char* key, std::string_view text, std::string& why) {
    if (storedtext::IsEmptyEntry(text)) return true;
    if (std::string_view(key) == BUFF_TIME_KEY) {
        CoolTimeDictionary read;
        return ReadStored(text, key, read, why);
    }
    ActiveBuffDictionary read;
    return ReadStored(text, key, read, why);
}

void BuffManager::Load() {
    if (loaded_) return;
    // Set before the work, so a call arriving while loading is under way returns at once instead
    // of starting over.
    loaded_ = true;

    CoolTimeDictionary charge;
    coolTimeDic = LoadEntry(BUFF_TIME_KEY, charge) ? std::move(charge) : CreateBuffInfo();
    // The button shares the map's own record, so both see the same charge. Replacing the map later
    // would leave the button with the old one.
    if (CoolTimeBtn* button = UIManager::instance().feverBtn.get()) button->buffInfo = coolTimeDic.Share(Buff::FEVER);

    ActiveBuffDictionary buffs;
    activeBuffDic = LoadEntry(ACTIVE_BUFF_KEY, buffs) ? std::move(buffs) : CreateActiveBuff();
}

void BuffManager::Start() { Load(); }

// ------------------------------------------------------------------ saving

bool BuffManager::WriteEntry(const char* key, const std::string& text) {
    // Damaged texts waiting under this key must be copied before the key is overwritten. If a copy
    // fails again, the function returns before SetString, so the stored original survives and the
    // next save retries.
    for (auto it = pendingDamaged_.begin(); it != pendingDamaged_.end();) {
        if (it->first != key) {
            ++it;
            continue;
        }
        const std::string copy = CopyDamaged(key, it->second);
        if (copy.empty()) {
            engine::Log::Error("BuffManager: \"{}\" is not saved: its unreadable text still could not be copied aside", key);
            return false;
        }
        engine::Log::Error("BuffManager: the unreadable text of \"{}\" is now kept under \"{}\"", key, copy);
        it = pendingDamaged_.erase(it);
    }
    if (engine::Prefs::SetString(key, text)) return true;
    engine::Log::Error("BuffManager: the buff state could not be saved under \"{}\"", key);
    return false;
}

bool BuffManager::SaveData() {
    Load();
    // Cleared even if the writes below fail, so automatic saving waits a full saveDelay before
    // trying again rather than retrying every frame.
    autoSaveDeltaTime = 0;
    // Both results are taken before they are combined; joining the calls with && would skip the
    // second write when the first fails.
    const bool charge = WriteEntry(BUFF_TIME_KEY, WriteDictionary(coolTimeDic));
    const bool buffs = WriteEntry(ACTIVE_BUFF_KEY, WriteDictionary(activeBuffDic));
    return charge && buffs;
}

// ------------------------------------------------------------------ queries and the fever

ActiveBuffInfo* BuffManager::GetBuff(std::string_view buffKey) {
    // The pointer is still owned by the map; a caller that keeps the record should take ShareBuff
    // instead.
    Load();
    return activeBuffDic.Find(buffKey);
}

std::shared_ptr<ActiveBuffInfo> BuffManager::ShareBuff(std::string_view buffKey) {
    Load();
    return activeBuffDic.Share(buffKey);
}

// A key with no entry counts as inactive.
bool BuffManager::isActiveBuff(std::string_view buffKey) {
    const ActiveBuffInfo* buff = GetBuff(buffKey);
    return buff != nullptr && buff->isActive;
}

// Needs a progress of at least 1 and a fever entry. Both are checked before anything changes, so a
// missing entry costs no charge. If a fever is already running, its count starts again from the
// full duration.
void BuffManager::ActiveFeverTime() {
    Load();
    CoolTimeInfo* charge = coolTimeDic.Find(Buff::FEVER);
    if (charge == nullptr || charge->GetProgress() < 1) return;
    ActiveBuffInfo* fever = activeBuffDic.Find(Buff::FEVER);
    if (fever == nullptr) return;
    fever->isActive = true;
    fever->count = fever->duration;
    charge->Cunsume();
}

// ------------------------------------------------------------------ every frame

void BuffManager::Update() {
    // Saving comes before the countdown, so an automatic save holds the state as the previous
    // frame left it.
    if (isAutoSave) {
        autoSaveDeltaTime += engine::Time::deltaTime();
        if (autoSaveDeltaTime > saveDelay) SaveData();
    }
    allBuffResult = CheckAllActiveBuffs();
    UpdateCooltimeBtnCooling();
}

BuffResult BuffManager::CheckAllActiveBuffs() {
    BuffResult sum;
    const float dt = engine::Time::deltaTime();
    for (const auto& [key, buff] : activeBuffDic) {
        // These three are added without a look at isActive and without a countdown. Any other key,
        // including an extra one from the store, is treated as timed.
        if (key == Buff::ATK || key == Buff::SPEED || key == Buff::GOLD) {
            sum.Add(*buff);
            continue;
        }
        if (!buff->isActive) continue;
        buff->count -= dt;
        // A count of exactly 0 still runs. With 0.01 left and a frame of 0.016 the count becomes
        // -0.006 and the buff stops; the negative rest is kept, and Check accepts it because the
        // buff is no longer active.
        if (buff->count < 0) buff->isActive = false;
        sum.Add(*buff);  // the frame in which the fever ends still counts it
    }
    return sum;
}

void BuffManager::UpdateCooltimeBtnCooling() {
    // Runs after the countdown, so a fever that ended in this frame already turns the flag on.
    if (CoolTimeBtn* button = UIManager::instance().feverBtn.get()) button->isCoolling = !isActiveBuff(Buff::FEVER);
}
