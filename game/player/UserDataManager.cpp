/*
 * Holds the player's record in memory, loads it on first use, and writes it back together with a
 * backup of the last good text. Loading inspects the store, copies unreadable texts aside and
 * prefers progress that an earlier save could not write; saving goes through Save, which ends in
 * SaveWorked or SaveFailed. After a failure, Update retries on its own timer, and the unsaved text
 * outlives the manager in a static. The remaining methods read or change the record through
 * userInfo(); some save at once, while others leave that to the caller or to the next periodic
 * save.
 */
#include "player/UserDataManager.h"

#include "player/StoredRecord.h"

#include "core/GameDataConfig.h"
#include "core/StoredText.h"
#include "data/GameDataBase.h"
#include "engine/log/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/time/Time.h"
#include "ui/Messages.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace {

constexpr const char* RECORD_KEY = GameDataConfig::USER_INFO_KEY;

// The record text of the last save the store refused, until a save works again. A scene reload
// (a stage change saves and then reloads) makes a new manager: it goes on from this text rather
// than from the store, which lacks that progress.
std::string& UnsavedRecord() {
    // One text for the whole process, which is what lets a new manager pick up where the previous
    // one stopped.
    static std::string text;
    return text;
}

// Truncation toward zero of a float into an int, saturating instead of overflowing.
int TruncToInt(float v) {
    // The range is checked before the cast, since casting a float that does not fit into an int is
    // undefined. The upper test uses 2147483648 because a float cannot hold INT_MAX exactly. So
    // 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT_MAX.
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

// ------------------------------------------------------------------ the record and its storage

UserInfo& UserDataManager::userInfo() {
    if (!_userInfo) LoadData();
    return *_userInfo;
}

// Returns the key the copy was stored under, or nothing when it could not be stored. Keep and Save
// both rely on that: an empty result means the text still has to be kept.
std::optional<std::string> UserDataManager::CopyDamaged(const std::string& text) {
    auto key = storedtext::KeepDamagedCopy(DAMAGED_KEY_PREFIX, text);
    if (!key) {
        engine::Log::Error("UserDataManager: could not copy an unreadable record aside under \"{}N\"; nothing is "
                           "saved until it is kept",
                           DAMAGED_KEY_PREFIX);
    }
    return key;
}

void UserDataManager::Keep(const std::string& text, const std::string& what) {
    if (auto key = CopyDamaged(text)) {
        engine::Log::Error("UserDataManager: {}; its text is kept under \"{}\"", what, *key);
    } else {
        engine::Log::Error("UserDataManager: {}", what);
        // The record and the backup may hold the same unreadable text; it is queued once, so Save
        // does not make two copies of it.
        if (std::find(pendingDamaged_.begin(), pendingDamaged_.end(), text) == pendingDamaged_.end()) {
            pendingDamaged_.push_back(text);
        }
    }
}

// Fills storedRecord_, lastGoodText_ and backupGood_ from the store without touching _userInfo.
// LoadData then takes storedRecord_ over, while Save calls this only for what it is about to
// replace.
void UserDataManager::InspectStore() {
    inspected_ = true;
    storedRecord_.reset();
    lastGoodText_.clear();

    engine::KeyValueStore& store = engine::Prefs::Store();
    RecordInspection seen = InspectStoredRecord(ReadStoredEntry(store, RECORD_KEY), ReadStoredEntry(store, BACKUP_KEY),
                                                RECORD_KEY, BACKUP_KEY);
    backupGood_ = seen.backupGood;
    // Unreadable texts are copied aside before a source is chosen, and those that could not be
    // copied wait in pendingDamaged_ and hold up the next save.
    for (const RecordInspection::Problem& problem : seen.problems) {
        if (problem.keep) {
            Keep(problem.text, problem.what);
        } else {
            engine::Log::Error("UserDataManager: {}", problem.what);
        }
    }
    if (!UnsavedRecord().empty()) {
        StoredRecordRead unsaved = ParseStoredRecord(UnsavedRecord());
        if (unsaved.status == StoredRecordRead::Status::Record) {
            engine::Log::Warning("UserDataManager: going on from the progress the store has not taken yet; saving is "
                                 "tried again every {} s",
                                 SAVE_RETRY_DELAY);
            // lastGoodText_ describes what the store holds, not the unsaved progress. The next
            // save that works therefore moves the store's older record into the backup and writes
            // the newer one over it.
            if (seen.source == RecordInspection::Source::Record) lastGoodText_ = std::move(seen.recordText);
            storedRecord_ = std::move(unsaved.record);
            // The new manager starts in the failing state, so Update retries even when automatic
            // saving is off.
            saveFailing_ = true;
            retryDeltaTime_ = 0;
            return;
        }
        // A text that does not read as a record is dropped, and the store decides below.
        UnsavedRecord().clear();
    }
    switch (seen.source) {
        case RecordInspection::Source::Record:
            lastGoodText_ = std::move(seen.recordText);
            storedRecord_ = std::move(seen.record);
            break;
        case RecordInspection::Source::Backup:
            engine::Log::Error("UserDataManager: going on from the backup under \"{}\"", BACKUP_KEY);
            // lastGoodText_ stays empty here, which tells Save to leave the good backup alone and
            // write only the record.
            storedRecord_ = std::move(seen.record);
            break;
        case RecordInspection::Source::New:
            if (seen.stored) {
                engine::Log::Error("UserDataManager: neither the record nor its backup under \"{}\" can be read; "
                                   "starting a new record",
                                   BACKUP_KEY);
            }
            break;
    }
}

namespace {

// Stage indices of a record that otherwise reads: the stage played is 0..79, the cleared marks
// 0..80 (one past the highest boss beaten). Out of range, they are brought into range with a warning,
// so that no lookup ever goes past the tables.
void ClampStages(UserInfo& info) {
    auto clamp = [](int& value, int high, std::string_view name) {
        const int fixed = std::clamp(value, 0, high);
        if (fixed != value) {
            engine::Log::Warning("UserDataManager: the record's {} {} is out of range; playing on with {}", name, value, fixed);
            value = fixed;
        }
    };
    clamp(info.currentStage, 79, "currentStage");
    clamp(info.lastClearStage, 80, "lastClearStage");
    clamp(info.bestClearStage, 80, "bestClearStage");
    // The best stage is never behind the last one: a last stage of 12 with a best stage of 5 makes
    // the best 12.
    info.bestClearStage = std::max(info.bestClearStage, info.lastClearStage);
}

}  // namespace

void UserDataManager::LoadData() {
    InspectStore();
    // Must exist before NewRecord runs: AddInvenItem goes through userInfo(), which would call
    // LoadData again while _userInfo is null.
    if (!_userInfo) _userInfo = std::make_unique<UserInfo>();
    if (storedRecord_) {
        *_userInfo = std::move(*storedRecord_);
        // Moving the record out leaves the optional engaged with a moved-from value, so it is
        // emptied explicitly.
        storedRecord_.reset();
        ClampStages(*_userInfo);
        return;
    }
    NewRecord();
}

void UserDataManager::NewRecord() {
    *_userInfo = UserInfo{};
    GameDataBase& db = GameDataBase::instance();
    for (int i = 1; i <= 59; ++i) {
        // Skips 1, 16, 31 and 46, so at most 55 items are added. Ids without a row are passed
        // over, and AddInvenItem still applies its limit per category.
        if (i % 15 == 1) continue;
        if (const ItemDB* row = db.GetItem(i)) AddInvenItem(InvenItem::Parser(*row));
    }
}

bool UserDataManager::LoadDataFromString(std::string_view str) {
    // Read into a local first, so that a text that fails leaves the current record untouched. Only
    // FromJson judges it here; the list of required members is not applied.
    UserInfo read;
    std::string why;
    if (!UserInfo::FromJson(str, read, why)) {
        engine::Log::Error("UserDataManager: LoadDataFromString: the text is not a player record ({}); the current "
                           "record is kept",
                           why);
        return false;
    }
    // Created directly rather than through userInfo(), so the store is not read for a record that
    // is about to be replaced. Save inspects the store later, before it writes.
    if (!_userInfo) _userInfo = std::make_unique<UserInfo>();
    *_userInfo = std::move(read);
    ClampStages(*_userInfo);
    return true;
}

std::string UserDataManager::GetStringData() { return userInfo().ToJson(); }

bool UserDataManager::SaveData() { return Save({}, nullptr); }

// The extra entries join the record's own transaction, so that they and the record are stored
// together. If the save fails, undo runs so the caller can take back what it changed in memory.
bool UserDataManager::SaveDataWith(std::span<const engine::KeyValueStore::TextEntry> alongside,
                                   const std::function<void()>& undo) {
    return Save(alongside, undo);
}

bool UserDataManager::Save(std::span<const engine::KeyValueStore::TextEntry> alongside, const std::function<void()>& undo) {
    // Restarted whatever the outcome, so a failed save also waits a full period before the next
    // automatic one; the faster retry has its own timer.
    autoSaveDeltaTime = 0;
    // Stamped before the text is made, so the new time is part of what is written. While
    // keepSaveTime is set, the old time stays in the record.
    if (wallClock && !keepSaveTime) userInfo().lastSaveTime = wallClock->Now();
    // The text is made in a buffer kept from save to save, which swaps with the last good text.
    std::string& text = saveText_;
    userInfo().ToJson(text);
    if (!inspected_) InspectStore();  // the record came from a text: look at what it replaces first
    // The record in memory is what counts now; a record that InspectStore has just read must not
    // linger and replace it.
    storedRecord_.reset();
    // The store holds this very text and a readable backup: there is nothing to write. (Writing the
    // backup again would only make it a second copy of the record.) Reading the entries back costs
    // far less than a committed write, and sees a store that was changed behind the record's back.
    if (alongside.empty() && text == lastGoodText_ && backupGood_ && pendingDamaged_.empty() &&
        engine::Prefs::HasKey(BACKUP_KEY) && engine::Prefs::GetString(RECORD_KEY) == text) {
        return SaveWorked();
    }
    auto failed = [&] {
        if (undo) undo();   // before SaveFailed keeps the record that a reload goes on from
        return SaveFailed();
    };

    // Nothing is overwritten until each unreadable text has its copy. They are removed one at a
    // time after success, so a failure halfway leaves only the remaining ones for the next try.
    while (!pendingDamaged_.empty()) {
        auto key = CopyDamaged(pendingDamaged_.back());
        if (!key) return failed();
        engine::Log::Error("UserDataManager: the unreadable record is now kept under \"{}\"", *key);
        pendingDamaged_.pop_back();
    }
    // The backup, the record and what goes with it, in one transaction.
    std::vector<engine::KeyValueStore::TextEntry>& batch = saveBatch_;
    batch.clear();
    // Three cases. With a last good text, that text becomes the backup. Without one and without a
    // good backup, as on a new player's first save, the same text goes under both keys. Without
    // one but with a good backup, as after going on from the backup, the backup is left out of the
    // batch.
    if (!lastGoodText_.empty()) {
        batch.push_back({BACKUP_KEY, lastGoodText_});
    } else if (!backupGood_) {
        batch.push_back({BACKUP_KEY, text});
    }
    batch.push_back({RECORD_KEY, text});
    batch.insert(batch.end(), alongside.begin(), alongside.end());
    if (!engine::Prefs::SetStrings(batch)) {
        engine::Log::Error("UserDataManager: the record could not be saved under \"{}\"", RECORD_KEY);
        return failed();
    }
    backupGood_ = true;
    batch.clear();
    // Done only after the write succeeded: lastGoodText_ has to match the store, or the next save
    // would back up a text that never got there.
    lastGoodText_.swap(text);
    return SaveWorked();
}

bool UserDataManager::PayAway(const BigInteger& amount) {
    // Cleared before saving, so that Save stamps the current time along with the gold; otherwise
    // the old time would stay in the record. An amount of zero or less adds nothing but is still
    // saved.
    keepSaveTime = false;
    if (amount > BigInteger(0)) SetGold(gold() + amount);
    return SaveData();
}

namespace {

// What the player reads when the game cannot save, after "저장할 수 없습니다.": the store's reason
// (KeyValueStore::LastWriteError) in a few words.
std::string SaveProblemText(const std::string& reason) {
    // Matched against the wording of the store's reason, so a change to that wording silently
    // falls through to the general message at the end.
    if (reason.find("disk is full") != std::string::npos) return "저장 공간이 부족합니다.";
    if (reason.find("read-only") != std::string::npos) return "저장 파일에 쓸 수 없습니다.";
    return "저장 장치에 문제가 있습니다.";
}

}  // namespace

bool UserDataManager::SaveFailed() {
    ++failedSaves_;
    // Made anew instead of reusing saveText_, because undo may have changed the record since that
    // text was made.
    if (_userInfo) UnsavedRecord() = _userInfo->ToJson();
    std::string reason = engine::Prefs::Store().LastWriteError();
    if (reason.empty()) reason = "the store refused the write";
    // The player is told on the first failure and then again only after SAVE_NOTICE_DELAY, so that
    // retries do not repeat the notice each time. Update advances that clock while saving fails.
    if (!saveFailing_ || sinceSaveNotice_ >= SAVE_NOTICE_DELAY) {
        engine::Log::Error("UserDataManager: the game cannot save: {}; it tries again every {} s", reason, SAVE_RETRY_DELAY);
        ShowErrorNotice("저장할 수 없습니다.\n" + SaveProblemText(reason));
        sinceSaveNotice_ = 0;
    }
    // Set after the test above, which needs the old value to recognise the first failure.
    saveFailing_ = true;
    retryDeltaTime_ = 0;
    return false;
}

bool UserDataManager::SaveWorked() {
    // Has to go once the store is up to date; a later manager would otherwise start from this
    // older text instead of the stored record. This also runs when Save found nothing to write.
    UnsavedRecord().clear();
    if (saveFailing_) {
        engine::Log::Warning("UserDataManager: the game saves again ({} saves had failed)", failedSaves_);
        saveFailing_ = false;
    }
    return true;
}

void UserDataManager::Update() {
    if (saveFailing_) {
        // A save failed (a full disk, a read-only file): it is tried again soon, whatever the
        // periodic save does, so that the progress reaches the disk as soon as the disk allows.
        const float dt = engine::Time::deltaTime();
        retryDeltaTime_ += dt;
        sinceSaveNotice_ += dt;
        // SaveData resets the timer through SaveFailed or ends the failing state through
        // SaveWorked. Returning afterwards avoids a second, periodic save in the same frame.
        if (retryDeltaTime_ > SAVE_RETRY_DELAY) {
            SaveData();
            return;
        }
    }
    // Turns off only the periodic save; the retries above run regardless.
    if (!isAutoSave) return;
    autoSaveDeltaTime += engine::Time::deltaTime();
    if (autoSaveDeltaTime > saveDelay) SaveData();
}

// ------------------------------------------------------------------ properties and counters

BigInteger UserDataManager::gold() {
    // The record keeps gold as text, parsed on each call. Text that does not parse reads as 0 but
    // is left as it is until SetGold replaces it.
    const std::string& text = userInfo().gold;
    if (auto value = BigInteger::TryParse(text)) return *value;
    engine::Log::Error("UserDataManager: the gold text \"{}\" is not a whole number; it reads as 0", text);
    return 0;
}

void UserDataManager::SetGold(const BigInteger& value) { userInfo().gold = value.ToString(); }

int UserDataManager::ruby() { return userInfo().ruby; }

void UserDataManager::AddRuby(int n) {
    userInfo().ruby += n;
    SaveData();
    UIManager::instance().UpdateUI();
}

bool UserDataManager::UseRuby(int n) {
    UserInfo& info = userInfo();
    // A negative n is refused because subtracting it would add ruby. The check comes before any
    // change, so a refusal leaves the record as it was.
    if (n < 0 || info.ruby < n) return false;
    info.ruby -= n;
    // The result is not passed on: true means the ruby was spent in memory, and a save that failed
    // is retried by Update.
    SaveData();
    UIManager::instance().UpdateUI();
    return true;
}

bool UserDataManager::UseRebirthCoin(int n) {
    UserInfo& info = userInfo();
    if (n < 0 || info.rebirthCoin < n) return false;
    info.rebirthCoin -= n;
    SaveData();
    UIManager::instance().UpdateUI();
    return true;
}

int UserDataManager::rebirthCoin() { return userInfo().rebirthCoin; }

// The three ability getters cap the level on reading, while the setters store the value as given.
// A stored level above MAX_ABILITY_LEVEL therefore stays in the record but counts as the maximum.
int UserDataManager::atkLv() { return std::min(userInfo().atkLv, MAX_ABILITY_LEVEL); }
void UserDataManager::SetAtkLv(int value) { userInfo().atkLv = value; }
// criLv is stored as criMulLv, separately from criRateLv below.
int UserDataManager::criLv() { return std::min(userInfo().criMulLv, MAX_ABILITY_LEVEL); }
void UserDataManager::SetCriLv(int value) { userInfo().criMulLv = value; }
int UserDataManager::criRateLv() { return std::min(userInfo().criRateLv, MAX_ABILITY_LEVEL); }
void UserDataManager::SetCriRateLv(int value) { userInfo().criRateLv = value; }

int UserDataManager::currentStageIndex() { return userInfo().currentStage; }

void UserDataManager::SetCurrentStageIndex(int value) {
    userInfo().currentStage = value;
    SaveData();
}

int UserDataManager::lastClearStageIndex() { return userInfo().lastClearStage; }

void UserDataManager::SetLastClearStageIndex(int value) {
    UserInfo& info = userInfo();
    // Only ever moves forward: setting 10 when 12 is stored keeps 12. The best stage follows, so
    // it cannot fall behind.
    info.lastClearStage = std::max(info.lastClearStage, value);
    info.bestClearStage = std::max(info.bestClearStage, info.lastClearStage);
    SaveData();
}

int UserDataManager::bestClearStageIndex() { return userInfo().bestClearStage; }
int UserDataManager::battlePoint() { return userInfo().battlePoint; }
// This setter and the counters below change only the record in memory; the caller saves, or the
// next save takes them along.
void UserDataManager::SetBattlePoint(int value) { userInfo().battlePoint = value; }
void UserDataManager::AddMonsterKill() { userInfo().killMonsterCount += 1; }
int UserDataManager::GetMonsterKillCount() { return userInfo().killMonsterCount; }
int UserDataManager::GetRebirthCount() { return userInfo().rebirthCount; }
int UserDataManager::garchaCount() { return userInfo().garchaCount; }
void UserDataManager::SetGarchaCount(int value) { userInfo().garchaCount = value; }
int UserDataManager::itemEnchantCount() { return userInfo().itemEnchantCount; }
void UserDataManager::SetItemEnchantCount(int value) { userInfo().itemEnchantCount = value; }
int UserDataManager::itemMasterCount() { return userInfo().itemMasterCount; }
void UserDataManager::SetItemMasterCount(int value) { userInfo().itemMasterCount = value; }
int UserDataManager::itemUpgradeCount() { return userInfo().itemUpgradeCount; }
void UserDataManager::SetItemUpgradeCount(int value) { userInfo().itemUpgradeCount = value; }

// ------------------------------------------------------------------ stats of the equipment

BigInteger UserDataManager::EquipMul(int itemIndex, std::string_view ability) {
    GameDataBase& db = GameDataBase::instance();
    const ItemDB* row = db.GetItem(itemIndex);
    // 100 is the neutral value, a percentage without any bonus, so an unknown or empty slot
    // changes nothing.
    if (!row) return 100;
    const float v = row->GetItemAbilityValue(ability);
    int level = 1;
    if (auto entry = GetInvenItem(itemIndex)) {
        level = entry->enchatCount;
    } else {
        // Items are equipped from their entries; a record that lost the entry counts level 1.
        engine::Log::Error("UserDataManager: the equipped item {} has no inventory entry; counted at level 1",
                           itemIndex);
    }
    const ItemUpgaredTable* levelRow = db.GetUpgaredTable(level);
    const float m = levelRow ? levelRow->abilityMul : 1.f;
    // Single precision, the product first and then the sum, as the stats were tuned.
    const float product = v * m;
    // The item's bonus is added to a base of 100 percent: an ability value of 20 at a level
    // multiplier of 1.5 gives 30, and the result is 130.
    const float sum = product + 100.f;
    return BigInteger::FromFloat(sum);
}

BigInteger UserDataManager::GetAtkMul() { return EquipMul(userInfo().equip_weapon, "atk"); }
BigInteger UserDataManager::GetCriDmgMul() { return EquipMul(userInfo().equip_armor, "cri"); }
BigInteger UserDataManager::GetAddGoldMul() { return EquipMul(userInfo().equip_etc, "goldAdd"); }

namespace {

// The inventory wing of an id that names no artifact: its row, or nullptr.
const ItemDB* ItemWing(int id) {
    GameDataBase& db = GameDataBase::instance();
    for (const ItemDB& row : db.itemDatas()) {
        // The first row with the id settles it; if its category is not "wing", the search ends
        // with nullptr.
        if (row.itemIndex == id) return row.category == "wing" ? &row : nullptr;
    }
    return nullptr;
}

}  // namespace

float UserDataManager::GetWingAtkSpeed() {
    const int id = userInfo().equip_wing;
    if (id < 0) return 0.0f;
    GameDataBase& db = GameDataBase::instance();
    // Artifacts are looked up first, so an id known to both tables counts as the artifact. Its
    // speed is cut to a whole number, while an inventory wing below keeps its fraction.
    if (const ArtifactItem* art = db.GetArtifact(id)) return static_cast<float>(TruncToInt(art->GetItemAbilityValue("speed")));
    const ItemDB* wing = ItemWing(id);
    if (!wing) return 0.0f;
    auto entry = GetInvenItem(id);
    // A wing without an inventory entry counts as level 1, and a level without a row multiplies by
    // 1.
    const ItemUpgaredTable* level = db.GetUpgaredTable(entry ? entry->enchatCount : 1);
    const float bonus = wing->GetItemAbilityValue("atkSpdAdd") * (level ? level->abilityMul : 1.0f);
    // The scaled bonus is in tenths: a value of 15 with a multiplier of 1 gives 1.5, which
    // GetAddAtkSpeed cuts to 1.
    return bonus / 10.0f;
}

int UserDataManager::GetAddAtkSpeed() { return TruncToInt(GetWingAtkSpeed()); }

std::string UserDataManager::GetWingModelPath() {
    const int id = userInfo().equip_wing;
    if (id < 0) return {};
    GameDataBase& db = GameDataBase::instance();
    if (const ArtifactItem* art = db.GetArtifact(id)) return art->modelPath;
    if (const ItemDB* wing = ItemWing(id)) {
        // An inventory wing has no model path of its own here; its modelIndex names the artifact
        // whose model it borrows.
        if (const ArtifactItem* look = db.GetArtifact(wing->modelIndex)) return look->modelPath;
    }
    return {};
}

int UserDataManager::GetArtifcatAtkMul() {
    const ArtifactItem* art = GameDataBase::instance().GetArtifact(userInfo().equip_pet);
    // With no artifact for the pet, 100 percent stands in and the factor is 1. The result is a
    // whole factor with the fraction cut off: 250 gives 2.
    const float v = art ? art->GetItemAbilityValue("atk") : 100.f;
    return TruncToInt(v / 100.f);
}

// ------------------------------------------------------------------ equipment

int UserDataManager::GetEquipIndex(EQUIP_KIND kind) {
    const UserInfo& info = userInfo();
    switch (kind) {
        case EQUIP_KIND::ARMOR: return info.equip_armor;
        case EQUIP_KIND::ETC: return info.equip_etc;
        case EQUIP_KIND::WING: return info.equip_wing;
        case EQUIP_KIND::PET: return info.equip_pet;
        // Any other kind reads as the weapon here, whereas SetEquipIndex ignores a kind it does
        // not handle.
        case EQUIP_KIND::WEAPON:
        default: return info.equip_weapon;
    }
}

void UserDataManager::SetEquipIndex(EQUIP_KIND kind, int idx) {
    UserInfo& info = userInfo();
    switch (kind) {
        case EQUIP_KIND::WEAPON: info.equip_weapon = idx; break;
        case EQUIP_KIND::ARMOR: info.equip_armor = idx; break;
        case EQUIP_KIND::ETC: info.equip_etc = idx; break;
        case EQUIP_KIND::WING: info.equip_wing = idx; break;
        case EQUIP_KIND::PET:   // pets go through EquipPet / UnequipPet
        default: break;
    }
}

void UserDataManager::EquipWing(int index) { userInfo().equip_wing = index; }
// -1 marks the slot as empty; the wing methods above treat any negative id as no wing.
void UserDataManager::UnequipWing() { userInfo().equip_wing = -1; }
void UserDataManager::EquipPet(int index) { userInfo().equip_pet = index; }
void UserDataManager::UnequipPet() { userInfo().equip_pet = -1; }

// ------------------------------------------------------------------ inventory

std::shared_ptr<InvenItem> UserDataManager::GetInvenItem(int index) {
    // Hands out the record's own entry, not a copy, so changes made through the pointer change the
    // save. Null entries are skipped, and the first match wins if an id occurs twice.
    for (const auto& item : userInfo().invenItemList) {
        if (item && item->itemIndex == index) return item;
    }
    return nullptr;
}

bool UserDataManager::AddInvenItem(const InvenItem& item) {
    InvenItemList& list = userInfo().invenItemList;
    const auto sameCategory = std::count_if(list.begin(), list.end(), [&](const auto& entry) {
        return entry && entry->category == item.category;
    });
    // The limit counts entries of the same category, not their stock. At the limit nothing is
    // added and the caller gets false.
    if (sameCategory >= MAX_ITEMS_PER_CATEGORY) return false;
    list.push_back(std::make_shared<InvenItem>(item));
    return true;
}

void UserDataManager::AddItemCount(int itemIndex, int count) {
    // Only raises the stock of an existing entry; an item with no entry is silently left alone, so
    // it has to be added through AddInvenItem first.
    if (auto item = GetInvenItem(itemIndex)) {
        item->stockCount += count;
        item->isVisible = true;
    }
}

bool UserDataManager::RemoveItemCount(int itemIndex, int count) {
    auto item = GetInvenItem(itemIndex);
    // Checked before subtracting, so the stock never drops below what was asked for: 3 of 3 leaves
    // 0, and the entry stays in the list. A missing item and too small a stock give the same
    // notice.
    if (item && item->stockCount >= count) {
        item->stockCount -= count;
        return true;
    }
    engine::Log::Error("RemoveItemCount");
    ShowErrorNotice("아이템이 부족합니다.");
    return false;
}

std::vector<std::shared_ptr<InvenItem>> UserDataManager::GetInventItemsAtCategory(std::string_view category) {
    const InvenItemList& list = userInfo().invenItemList;
    engine::Log::Info("GetInventItemsAtCategory: {} inventory entries", list.size());
    std::vector<std::shared_ptr<InvenItem>> result;
    for (const auto& item : list) {
        // The list returned is new, but its pointers share the record's entries, so editing one
        // edits the save.
        if (item && item->category == category) result.push_back(item);
    }
    return result;
}

int UserDataManager::GetMasterItemCount() {
    const InvenItemList& list = userInfo().invenItemList;
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const auto& item) { return item && item->enchatCount >= 100; }));
}

// ------------------------------------------------------------------ artifacts and rebirth

void UserDataManager::AddBuyedArtifact(int index) {
    // Keeps each index in the list once, so adding an owned artifact again does nothing. Unlike
    // BuyArtifact, this neither charges nor saves.
    if (!CheckHasArtifact(index)) userInfo().buyedArtifacts.push_back(index);
}

bool UserDataManager::BuyArtifact(int index, int cost) {
    UserInfo& info = userInfo();
    // All the reasons to refuse come before the coins are touched, so a repeated purchase costs
    // nothing. A negative cost is refused because it would add coins.
    if (CheckHasArtifact(index) || cost < 0 || info.rebirthCoin < cost) return false;
    info.rebirthCoin -= cost;
    info.buyedArtifacts.push_back(index);
    SaveData();
    UIManager::instance().UpdateUI();
    return true;
}

bool UserDataManager::CheckHasArtifact(int index) {
    const auto& owned = userInfo().buyedArtifacts;
    return std::find(owned.begin(), owned.end(), index) != owned.end();
}

// Works on the record in memory and does not save here; the caller has to do that if the rebirth
// must be stored at once.
void UserDataManager::Rebirth() { userInfo().Rebirth(); }
