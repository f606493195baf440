// The owner of the player record (SingletonMono): loads it from the key-value store on first use
// (or starts a new player), saves it as JSON under "UserInfoKey", saves it again periodically when
// the scene turns that on, and offers the properties, counters, stats, equipment, inventory and
// artifact operations through which the rest of the game reads and changes progress.
//
// Keeping the record safe. A stored text that cannot be read (not JSON, not an object, a member of
// the wrong type, an unreadable gold text) is never dropped:
//   - before anything can overwrite it, it is copied to a key of its own, "UserInfoKey.damaged.N"
//     with the smallest N >= 1 not in use (an earlier copy is never overwritten), and an error names
//     both keys;
//   - the game goes on from the backup "UserInfoKey.backup" when that reads, else from a new record
//     (an unreadable backup is copied away the same way).
// Every successful SaveData writes the backup from the text that was stored before it (the last
// good record) and the new text, in one transaction of the store. The backup is thus one save behind the record: if a new
// text turns out bad (a faulty write, a damaged file, a wrong record written by a bug), the backup
// still holds the last good one, which a copy of the same text would not. The very first save
// (nothing good was stored yet) backs up its own text, unless a readable backup is already there.
// When a damaged text could not be copied (the store refuses writes), SaveData writes nothing, so
// the damaged text stays where it is until the copy succeeds.
// What counts as a record, and when the backup takes the record's place (also for a record entry
// that is missing, empty, null or a number while the backup reads), is player/StoredRecord.h's
// InspectStoredRecord; only with neither entry holding anything is it a new player: a new record,
// no copy, nothing logged.
//
// Nothing here saves unless the table of each member says so; the next SaveData stores every
// change made to the record in place.
#pragma once

#include "core/BigInteger.h"
#include "core/SingletonMono.h"
#include "player/UserInfo.h"

#include "engine/services/WallClock.h"
#include "engine/store/KeyValueStore.h"

#include <functional>
#include <span>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UserDataManager : public SingletonMono<UserDataManager> {
public:
    enum class EQUIP_KIND : int { WEAPON = 0, ARMOR = 1, ETC = 2, WING = 3, PET = 4 };

    static constexpr char BACKUP_KEY[] = "UserInfoKey.backup";
    static constexpr char DAMAGED_KEY_PREFIX[] = "UserInfoKey.damaged.";
    static constexpr int MAX_ABILITY_LEVEL = 2000;     // the ability levels read as at most this
    static constexpr int MAX_ITEMS_PER_CATEGORY = 800;

    bool isAutoSave = false;   // the periodic save runs (a scene setting)
    float saveDelay = 10;      // seconds without a save after which the periodic save saves
    // The machine's calendar clock (a scene setting): every save stamps the record's lastSaveTime
    // with it, so the next start knows how long the player was away. None: saves stamp nothing.
    std::shared_ptr<engine::WallClock> wallClock;
    // Set by the scene at the start of a run until the time away is paid (features/away/): saves
    // keep the record's lastSaveTime meanwhile, so a save before the payment cannot lose the time
    // away, and the payment's own save (PayAway) stamps the time of the payment.
    bool keepSaveTime = false;

    // --- the record and its storage -------------------------------------------------------------

    // The record, loaded first when absent. The object stays the same for the manager's life (a
    // record read from text replaces its contents).
    UserInfo& userInfo();
    // Loads the stored record, or makes a new one with the starting inventory (not saved here).
    void LoadData();
    // Replaces the record by the one read from `str` (no save). A text that is not a record
    // replaces nothing: the error is logged and false returned.
    bool LoadDataFromString(std::string_view str);
    // The record's JSON text.
    std::string GetStringData();
    // Restarts the periodic-save clock and stores the record (with the backup, see above). False
    // when the store did not take it: then "the game cannot save" and the store's reason are logged
    // and the player reads the error notice "저장할 수 없습니다." with the reason in a few words
    // (again every SAVE_NOTICE_DELAY s while saves keep failing), and the save is tried again every
    // SAVE_RETRY_DELAY s until it works, periodic saves on or off.
    bool SaveData();
    // SaveData with more: the texts `alongside` (another manager's state that must never part from
    // the record, as a mission's level from the rubies its claim paid) go into the same transaction
    // of the store as the record and its backup. All of it is stored or none. When the store refuses,
    // `undo` runs first (the caller takes back what it changed, in the record and in its own state),
    // then the failure goes as SaveData's; the retries store the record as it is after `undo`.
    bool SaveDataWith(std::span<const engine::KeyValueStore::TextEntry> alongside, const std::function<void()>& undo);
    static constexpr float SAVE_RETRY_DELAY = 1;
    static constexpr float SAVE_NOTICE_DELAY = 60;
    // The time away paid: `gold` added to the record and the record saved at once, stamped with the
    // time now, in one write (the payment and the new save time are stored together or not at all).
    // Ends keepSaveTime. Returns what SaveData returns.
    bool PayAway(const BigInteger& gold);
    // Ends keepSaveTime without a payment (nothing to pay); saves nothing.
    void EndKeepSaveTime() { keepSaveTime = false; }
    // Saves that failed since the manager was made, and whether the last one did.
    long long failedSaves() const { return failedSaves_; }
    bool saveFailing() const { return saveFailing_; }

    // --- properties and counters ----------------------------------------------------------------

    BigInteger gold();                       // the record's gold text, parsed
    void SetGold(const BigInteger& value);   // no save
    int ruby();
    void AddRuby(int n);                     // saves, refreshes the HUD
    // Spends rubies: false, and nothing changes, when there are fewer than `n` or `n` is negative;
    // otherwise saves and refreshes the HUD.
    bool UseRuby(int n);
    bool UseRebirthCoin(int n);              // the same on the rebirth coins
    int rebirthCoin();
    int atkLv();                             // reads at most 2000; writes store the value as given
    void SetAtkLv(int value);
    int criLv();                             // criMulLv
    void SetCriLv(int value);
    int criRateLv();
    void SetCriRateLv(int value);
    int currentStageIndex();
    void SetCurrentStageIndex(int value);    // saves
    int lastClearStageIndex();
    // Keeps the larger of the stored and the new value, raises the best stage with it, saves.
    void SetLastClearStageIndex(int value);
    int bestClearStageIndex();
    int battlePoint();
    void SetBattlePoint(int value);
    void AddMonsterKill();
    int GetMonsterKillCount();
    int GetRebirthCount();
    int garchaCount();
    void SetGarchaCount(int value);
    int itemEnchantCount();
    void SetItemEnchantCount(int value);
    int itemMasterCount();
    void SetItemMasterCount(int value);
    int itemUpgradeCount();
    void SetItemUpgradeCount(int value);

    // --- stats of the equipment (recomputed on every call) --------------------------------------

    // Attack multiplier of the sword in percent: its "atk" value x the level's abilityMul + 100, in
    // single precision, truncated. 100 with no sword.
    BigInteger GetAtkMul();
    BigInteger GetCriDmgMul();    // the same for the armour and "cri"
    BigInteger GetAddGoldMul();   // the same for the accessory and "goldAdd"
    // The wing slot holds an artifact id (bought with rebirth coins) or the id of an inventory wing
    // (equipped from the inventory): the tables tell them apart, since no wing item id is an
    // artifact id (the start-up check refuses tables where one is).
    //   an artifact wing adds its "speed" (whole points; speed 2 is shown as 20 %) and shows its model;
    //   an inventory wing adds its bonus as its row shows it, in percent of the base attack speed
    //   10 ("atkSpdAdd" x the level's abilityMul / 10 points), and wears the model of the artifact
    //   wing its modelIndex names.
    float GetWingAtkSpeed();      // attack-speed points of the wing; 0 with no wing
    int GetAddAtkSpeed();         // GetWingAtkSpeed truncated
    std::string GetWingModelPath();   // the model of the wing worn; empty with no wing
    int GetArtifcatAtkMul();      // the pet's "atk" / 100, truncated; 1 with no pet

    // --- equipment -------------------------------------------------------------------------------

    int GetEquipIndex(EQUIP_KIND kind);        // a kind outside the enum reads the weapon slot
    void SetEquipIndex(EQUIP_KIND kind, int idx);   // the pet slot (and unknown kinds): nothing
    void EquipWing(int index);
    void UnequipWing();
    void EquipPet(int index);
    void UnequipPet();

    // --- inventory -------------------------------------------------------------------------------

    // The first entry of that item id, or nullptr.
    std::shared_ptr<InvenItem> GetInvenItem(int index);
    // Appends the entry, unless its category already has 800 entries (false, nothing added).
    bool AddInvenItem(const InvenItem& item);
    // Adds copies to the entry of that id and reveals it; nothing when the player has no entry.
    void AddItemCount(int itemIndex, int count);
    // Takes copies from the entry of that id: false with an error notice when there are not enough.
    bool RemoveItemCount(int itemIndex, int count);
    // The entries of a category, in list order (the same entry objects).
    std::vector<std::shared_ptr<InvenItem>> GetInventItemsAtCategory(std::string_view category);
    // The entries at level 100 or more.
    int GetMasterItemCount();

    // --- artifacts -------------------------------------------------------------------------------

    void AddBuyedArtifact(int index);        // no save; an artifact owned already is not added twice
    bool CheckHasArtifact(int index);
    // Buys an artifact for `cost` rebirth coins: false, and nothing changes, when it is owned
    // already, the price is negative or the coins are fewer; otherwise the coins are spent and the
    // artifact owned, saved together in one write, and the HUD refreshed.
    bool BuyArtifact(int index, int cost);

    // --- rebirth ---------------------------------------------------------------------------------

    // UserInfo::Rebirth on the record; no save, no refresh (the stage change that follows saves).
    void Rebirth();

protected:
    void Update() override;   // the periodic save

private:
    // The stored entries, read once: the good text under "UserInfoKey" (kept as the next backup),
    // or the damaged one copied away. Runs before the first load or save.
    void InspectStore();
    // Copies an unreadable text to a damaged key of its own (or finds the key that already holds
    // it); nothing when the store refused the write.
    std::optional<std::string> CopyDamaged(const std::string& text);
    // Copies an unreadable text aside and logs `what` is wrong with it and where it went; keeps it
    // pending when the copy failed.
    void Keep(const std::string& text, const std::string& what);
    // Makes the new player's record: 55 hidden entries of the items 2 to 59 (not 16, 31, 46).
    void NewRecord();
    BigInteger EquipMul(int itemIndex, std::string_view ability);
    bool Save(std::span<const engine::KeyValueStore::TextEntry> alongside, const std::function<void()>& undo);
    bool SaveFailed();
    bool SaveWorked();

    std::unique_ptr<UserInfo> _userInfo;
    float autoSaveDeltaTime = 0;
    long long failedSaves_ = 0;
    bool saveFailing_ = false;
    float retryDeltaTime_ = 0;
    float sinceSaveNotice_ = 0;

    bool inspected_ = false;
    std::optional<UserInfo> storedRecord_;        // the record read by InspectStore (until loaded)
    std::string lastGoodText_;                    // what the store holds now under "UserInfoKey", if good
    std::string saveText_;                        // the record's text being saved (its room kept)
    std::vector<engine::KeyValueStore::TextEntry> saveBatch_;
    bool backupGood_ = false;                     // the backup key holds a readable record
    std::vector<std::string> pendingDamaged_;     // damaged texts not yet copied
};
