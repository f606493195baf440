/*
 * Checks how the player's record is read from the key-value store, kept in memory and written
 * back, above all when the stored text is damaged or the store refuses writes. A typical test
 * plants text under the record and backup keys, lets a fresh manager read it, then compares the
 * manager's text, the raw store entries and the captured log. The store has to be prepared before
 * the manager first reads it, so tests either write before their first user() or call Restart(). A
 * save moves the previous good record to the backup, and unreadable text is copied to numbered
 * entries before anything replaces it.
 */
#include "engine/TestSupport.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "game/GameFixture.h"
#include "player/StoredRecord.h"
#include "player/UserDataManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using engine::LogLevel;

namespace {

constexpr char KEY[] = "UserInfoKey";
constexpr char BACKUP[] = "UserInfoKey.backup";

// A record with a little of everything, as the game writes it.
const char* const SAMPLE =
    R"({"userID":"u1","userName":"검객","ruby":30,"gold":"123456789012345678901234567890","atkLv":12,"criRateLv":3,)"
    R"("criMulLv":4,"bestClearStage":9,"lastClearStage":9,"currentStage":8,"equip_weapon":5,"equip_armor":-1,)"
    R"("equip_etc":-1,"equip_wing":2,"equip_pet":6,"killMonsterCount":321,"battlePoint":1000,"rebirthCount":1,)"
    R"("rebirthCoin":4,"itemMasterCount":0,"itemUpgradeCount":2,"itemEnchantCount":7,"garchaCount":11,)"
    R"("buyedArtifacts":[2,6],"invenItemList":[{"category":"sword","itemIndex":5,"enchatCount":7,"stockCount":3,)"
    R"("isVisible":true},{"category":"armor","itemIndex":17,"enchatCount":1,"stockCount":0,"isVisible":false}]})";

// Adds raw access to the stored text and a simulated restart to the game fixture. Tests that swap
// in another store through Prefs must hand the fixture's own one back at the end.
class UserRecord : public gametest::GameTest {
protected:
    // Goes straight to the fixture's store and past the manager, so it shows what was really
    // written and not what the manager holds in memory. It does not follow a store swapped in with
    // Prefs::Use.
    std::string Stored(const char* key = KEY) { return store->GetString(key); }
    // Drops the manager and makes a new one that reads the store again.
    UserDataManager& Restart() {
        // The store is left as it is, so the next manager meets whatever the test planted. Use the
        // returned reference from here on; one taken earlier belongs to the dropped manager.
        UserDataManager::Dispose();
        engine.RunFrames(1);
        return user();
    }
};

}  // namespace

TEST_F(UserRecord, ANewPlayerStartsWithTheHiddenInventoryAndNothingIsWrittenUntilASave) {
    UserInfo& info = user().userInfo();
    EXPECT_EQ(info.gold, "0");
    EXPECT_EQ(user().ruby(), 0);
    EXPECT_EQ(user().atkLv(), 1);
    EXPECT_EQ(user().criLv(), 1);
    EXPECT_EQ(user().criRateLv(), 1);
    EXPECT_EQ(user().currentStageIndex(), 0);
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(user().GetEquipIndex(UserDataManager::EQUIP_KIND(slot)), -1);
    ASSERT_EQ(info.invenItemList.size(), 55u);
    int expected = 2;
    for (const auto& item : info.invenItemList) {
        // The starting list leaves out the indexes that are 1 modulo 15: 16, 31 and 46 are stepped
        // over, and 1 by starting at 2. That gives the runs 2-15, 17-30, 32-45 and 47-59, or 14 +
        // 14 + 14 + 13 = 55 entries.
        if (expected % 15 == 1) ++expected;
        EXPECT_EQ(item->itemIndex, expected++);
        EXPECT_EQ(item->enchatCount, 1);
        EXPECT_EQ(item->stockCount, 0);
        EXPECT_FALSE(item->isVisible);
        EXPECT_EQ(item->category, db.GetItem(item->itemIndex)->category);
    }
    // Reading a missing record builds the new player in memory only; the first explicit save
    // creates the entry.
    EXPECT_FALSE(store->HasKey(KEY));
    EXPECT_FALSE(store->HasKey(BACKUP));
    EXPECT_TRUE(user().SaveData());
    EXPECT_EQ(Stored(), user().GetStringData());
}

TEST_F(UserRecord, TheStoredTextHasEveryFieldInOrderAndReadsBackTheSame) {
    UserInfo fresh;
    // Pins the names, the order and the start values of the stored members. A new field changes
    // this text, and SAMPLE has to change with it, because tests compare SAMPLE byte for byte with
    // what the manager writes.
    EXPECT_EQ(fresh.ToJson(),
              R"({"userID":"","userName":"","ruby":0,"gold":"0","atkLv":1,"criRateLv":1,"criMulLv":1,"bestClearStage":0,)"
              R"("lastClearStage":0,"currentStage":0,"equip_weapon":-1,"equip_armor":-1,"equip_etc":-1,"equip_wing":-1,)"
              R"("equip_pet":-1,"killMonsterCount":0,"battlePoint":0,"rebirthCount":0,"rebirthCoin":0,"itemMasterCount":0,)"
              R"("itemUpgradeCount":0,"itemEnchantCount":0,"garchaCount":0,"buyedArtifacts":[],"invenItemList":[]})");

    store->SetString(KEY, SAMPLE);
    EXPECT_EQ(user().GetStringData(), SAMPLE);
    // Thirty digits do not fit a 64-bit integer, so gold is stored as a string and must come back
    // without losing any. Adding 10 turns the ending 890 into 900.
    EXPECT_EQ(user().gold().ToString(), "123456789012345678901234567890");
    user().SetGold(user().gold() + BigInteger(10));
    user().AddMonsterKill();
    ASSERT_TRUE(user().SaveData());
    const std::string saved = Stored();
    EXPECT_NE(saved.find(R"("gold":"123456789012345678901234567900")"), std::string::npos);
    EXPECT_EQ(Restart().GetStringData(), saved);
    EXPECT_EQ(user().GetMonsterKillCount(), 322);
}

TEST_F(UserRecord, ARecordWrittenBeforeNewerFieldsReadsThemWithTheirStartValues) {
    // The members of the first records, none of the wing, the pet, rebirth, artifacts or mission counters.
    store->SetString(KEY, R"({"userID":"","userName":"old","ruby":5,"gold":"77","atkLv":1,"criRateLv":1,"criMulLv":1,)"
                          R"("lastClearStage":2,"currentStage":1,"equip_weapon":3,"equip_armor":-1,"equip_etc":-1,)"
                          R"("killMonsterCount":40,"invenItemList":[{"itemIndex":3}]})");
    UserInfo& info = user().userInfo();
    EXPECT_EQ(info.userName, "old");
    EXPECT_EQ(info.equip_weapon, 3);
    EXPECT_EQ(info.equip_pet, -1);
    EXPECT_EQ(info.equip_wing, -1);
    EXPECT_EQ(info.atkLv, 1);
    EXPECT_TRUE(info.buyedArtifacts.empty());
    // The stored list is taken as it is and not filled up to the 55 starting entries. Members
    // missing from an entry read as an empty category and level 0, unlike the level 1 that a new
    // player's items have.
    ASSERT_EQ(info.invenItemList.size(), 1u);
    EXPECT_EQ(info.invenItemList[0]->category, "");
    EXPECT_EQ(info.invenItemList[0]->enchatCount, 0);
}

TEST_F(UserRecord, AnUnreadableRecordIsKeptAsideAndTheGameGoesOnFromTheBackup) {
    // A member nested far deeper than any record (a crafted or garbled text): refused like the rest.
    const std::string deep = R"({"ruby":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
    // The groups are broken JSON, JSON that is not an object, members of the wrong type or outside
    // the range of a 32-bit int, gold that is not a plain number, and malformed lists. The deep
    // text has matching brackets, so it is valid JSON and tests nesting rather than syntax.
    const std::string damaged[] = {
        "{\"ruby\":5,\"gold\":\"1",                         // cut off
        "not json at all",
        "[1,2,3]",
        "\"a text\"",
        R"({"ruby":"5"})",
        R"({"ruby":1.5})",
        R"({"atkLv":3000000000})",
        R"({"userName":7})",
        R"({"userID":null})",
        R"({"gold":"12@3"})",
        R"({"gold":""})",
        R"({"buyedArtifacts":[1,"2"]})",
        R"({"invenItemList":{}})",
        R"({"invenItemList":[{"isVisible":1}]})",
        R"({"invenItemList":[7]})",
        deep,
    };
    for (const std::string& text : damaged) {
        for (bool withBackup : {true, false}) {
            SCOPED_TRACE(text.substr(0, 60) + (withBackup ? " (backup)" : " (no backup)"));
            // Clears the copies of the previous round too; otherwise the next damaged text would
            // be stored under a higher number than the one checked below.
            store->DeleteAll();
            store->SetString(KEY, text);
            if (withBackup) store->SetString(BACKUP, SAMPLE);
            engine::LogCapture log;
            UserDataManager& u = Restart();
            if (withBackup) {
                EXPECT_EQ(u.GetStringData(), SAMPLE);
            } else {
                EXPECT_EQ(u.userInfo().invenItemList.size(), 55u);
                EXPECT_EQ(u.ruby(), 0);
            }
            // The copy exists as soon as the record has been read, before any save, so the text
            // survives even if the game ends here.
            EXPECT_EQ(store->GetString("UserInfoKey.damaged.1"), text);
            EXPECT_EQ(log.Count(LogLevel::Error, "\"UserInfoKey\" cannot be read"), 1);
            EXPECT_EQ(log.Count(LogLevel::Error, "kept under \"UserInfoKey.damaged.1\""), 1);
            // The damaged text stays where it was until the game saves; then the copy remains.
            EXPECT_EQ(Stored(), text);
            ASSERT_TRUE(u.SaveData());
            EXPECT_EQ(Stored(), u.GetStringData());
            EXPECT_EQ(store->GetString("UserInfoKey.damaged.1"), text);
            // A save normally moves the stored text to the backup. The stored text was unreadable
            // here, so it must not push out the good backup.
            if (withBackup) {
                EXPECT_EQ(Stored(BACKUP), SAMPLE);
            }
        }
    }
}

// Numbering takes the next free entry: 1 is occupied, so the record goes to 2 and the backup,
// which is also unreadable, to 3. With neither usable, the player starts anew with 55 entries.
TEST_F(UserRecord, DamagedCopiesNeverReplaceEarlierOnes) {
    store->SetString("UserInfoKey.damaged.1", "an older accident");
    store->SetString(KEY, "{broken");
    store->SetString(BACKUP, "{also broken");
    engine::LogCapture log;
    EXPECT_EQ(user().userInfo().invenItemList.size(), 55u);
    EXPECT_EQ(store->GetString("UserInfoKey.damaged.1"), "an older accident");
    EXPECT_EQ(store->GetString("UserInfoKey.damaged.2"), "{broken");
    EXPECT_EQ(store->GetString("UserInfoKey.damaged.3"), "{also broken");
    // Reading the same damaged text again (a restart before any save) makes no second copy.
    Restart().userInfo();
    EXPECT_FALSE(store->HasKey("UserInfoKey.damaged.4"));
    ASSERT_TRUE(user().SaveData());
    EXPECT_EQ(Stored(BACKUP), Stored());   // the unreadable backup gave way to the first good record
}

// This holds only while there is no backup, and DeleteAll sees to that. The same empty or null
// entry next to a readable backup counts as a loss and is tested further down.
TEST_F(UserRecord, AnEmptyOrNullEntryIsANewPlayerWithoutCopies) {
    for (const char* text : {"", " \n", "null", "  NULL \n", "Null"}) {
        SCOPED_TRACE(text);
        store->DeleteAll();
        store->SetString(KEY, text);
        engine::LogCapture log;
        EXPECT_EQ(Restart().userInfo().invenItemList.size(), 55u);
        EXPECT_FALSE(store->HasKey("UserInfoKey.damaged.1"));
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
}

TEST_F(UserRecord, TheBackupIsTheRecordStoredBeforeEachSave) {
    ASSERT_TRUE(user().SaveData());   // the first save: nothing was stored before, it backs itself up
    const std::string first = Stored();
    EXPECT_EQ(Stored(BACKUP), first);
    // The kill makes the record differ from the stored one; without a change the save would write
    // nothing and the backup would not move. After this save the store holds the second text and
    // the backup the first.
    user().AddMonsterKill();
    ASSERT_TRUE(user().SaveData());
    const std::string second = Stored();
    EXPECT_EQ(Stored(BACKUP), first);
    user().AddMonsterKill();
    ASSERT_TRUE(user().SaveData());
    EXPECT_EQ(Stored(BACKUP), second);

    // After a restart the stored record is what the next save backs up.
    const std::string third = Stored();
    Restart().AddMonsterKill();
    ASSERT_TRUE(user().SaveData());
    EXPECT_EQ(Stored(BACKUP), third);
}

// A save that finds the record as it is stored writes nothing: the backup stays the record before
// the last change, so it still differs from the record (the periodic save of an idle player, say).
TEST_F(UserRecord, ASaveWithNothingNewWritesNothingAndKeepsTheOlderBackup) {
    ASSERT_TRUE(user().SaveData());
    const std::string first = Stored();
    user().AddMonsterKill();
    ASSERT_TRUE(user().SaveData());
    const std::string second = Stored();
    ASSERT_NE(second, first);
    // Saving still reports success although nothing is written. If each call moved the stored text
    // on, the first repeat would already make the backup equal to the record and lose the older
    // state.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(user().SaveData());
        EXPECT_EQ(Stored(), second);
        EXPECT_EQ(Stored(BACKUP), first);
    }
    // The next change backs up the record it replaces, as always.
    user().AddMonsterKill();
    ASSERT_TRUE(user().SaveData());
    EXPECT_EQ(Stored(BACKUP), second);
    EXPECT_NE(Stored(), second);
}

TEST_F(UserRecord, BadTextFromOutsideNeverReplacesTheRecord) {
    store->SetString(KEY, SAMPLE);
    engine::LogCapture log;
    // Empty text and null are refused here, although the same text in the store means a new
    // player: text handed in from outside must hold a record. Each refusal logs one error, hence
    // the five below.
    for (const char* text : {"", "null", "{\"ruby\":", "[]", R"({"gold":"1e5"})"}) {
        EXPECT_FALSE(user().LoadDataFromString(text)) << text;
        EXPECT_EQ(user().GetStringData(), SAMPLE) << text;
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "LoadDataFromString"), 5);
    UserInfo& before = user().userInfo();
    // Text from outside may leave members out, while the same shape in the store counts as
    // damaged. The contents are replaced and not merged: the item list, absent here, ends up empty
    // instead of keeping SAMPLE's two entries.
    EXPECT_TRUE(user().LoadDataFromString(R"({"ruby":99})"));
    // The address stays the same, so references taken from userInfo() remain usable across a load.
    EXPECT_EQ(&user().userInfo(), &before);   // the same object, new contents
    EXPECT_EQ(user().ruby(), 99);
    EXPECT_TRUE(user().userInfo().invenItemList.empty());
    EXPECT_EQ(Stored(), SAMPLE);   // no save
}

TEST_F(UserRecord, ARecordFromTextSavedBeforeAnyLoadStillKeepsWhatItReplaces) {
    store->SetString(KEY, "{damaged");
    // Nothing has read the store at this point, so the manager does not yet know that its entry is
    // damaged. The save has to look at what it is about to replace and keep a copy first.
    ASSERT_TRUE(user().LoadDataFromString(SAMPLE));   // e.g. a cloud copy, first thing after start
    ASSERT_TRUE(user().SaveData());
    EXPECT_EQ(Stored(), SAMPLE);
    EXPECT_EQ(store->GetString("UserInfoKey.damaged.1"), "{damaged");

    store->DeleteAll();
    store->SetString(KEY, SAMPLE);
    UserDataManager& u = Restart();
    ASSERT_TRUE(u.LoadDataFromString(R"({"ruby":1})"));
    ASSERT_TRUE(u.SaveData());
    EXPECT_EQ(Stored(BACKUP), SAMPLE);   // the record the text replaced is the backup
}

TEST_F(UserRecord, ThePeriodicSaveComesOnTheFirstFramePastTheDelayAfterTheLastSave) {
    UserDataManager& u = user();
    u.isAutoSave = true;
    // Frames until the manager's own sum of frame times exceeds `seconds`.
    auto framesPast = [](float seconds) {
        // Repeats the float addition instead of assuming 600 frames for 10 s: 1/60 is not exact in
        // binary, so the rounded sum may pass the limit a frame earlier or later. The comparison
        // is strict, so reaching the limit exactly is not enough.
        const float dt = static_cast<float>(1.0 / 60.0);
        float sum = 0;
        int frames = 0;
        while (!(sum > seconds)) {
            sum += dt;
            ++frames;
        }
        return frames;
    };
    const int first = framesPast(10);
    engine.RunFrames(first - 1);
    EXPECT_FALSE(store->HasKey(KEY));
    engine.RunFrames(1);
    EXPECT_TRUE(store->HasKey(KEY));

    // A manual save 9 s later postpones the next periodic save to 10 s after it.
    engine.RunFrames(540);
    u.AddMonsterKill();
    ASSERT_TRUE(u.SaveData());
    // Leaves something unsaved. The periodic save writes nothing when the record matches the
    // store, so without this kill its arrival could not be seen.
    u.AddMonsterKill();
    const std::string manual = Stored();
    const int next = framesPast(10);
    engine.RunFrames(next - 1);
    EXPECT_EQ(Stored(), manual);
    engine.RunFrames(1);
    EXPECT_NE(Stored(), manual);
    EXPECT_EQ(Stored(), u.GetStringData());

    // Switched off, nothing is ever written.
    u.isAutoSave = false;
    u.AddMonsterKill();
    const std::string last = Stored();
    // Three times the delay with a change waiting, so a timer that still ran would have shown
    // itself.
    engine.RunFor(30);
    EXPECT_EQ(Stored(), last);
}

TEST_F(UserRecord, SpendingRubiesAndCoinsSavesAndRefreshesOnlyWhenItHappens) {
    struct Case {
        int have, spend;
        bool ok;
        int left;
    };
    // Covers one short, exact, more than enough, a negative amount and zero. A negative amount is
    // refused, since subtracting it would add to the balance; spending 0 from 0 succeeds and saves
    // like any other purchase.
    for (Case c : {Case{9, 10, false, 9}, Case{10, 10, true, 0}, Case{10, 3, true, 7}, Case{5, -1, false, 5},
                   Case{0, 0, true, 0}}) {
        SCOPED_TRACE(std::to_string(c.have) + " spend " + std::to_string(c.spend));
        for (bool coins : {false, true}) {
            store->DeleteAll();
            UserDataManager& u = Restart();
            // The HUD manager is dropped so that its existence afterwards reveals whether a
            // refresh took place. IsCreated must therefore be checked before instance() is called,
            // because instance() would create it.
            UIManager::Dispose();
            engine.RunFrames(1);
            (coins ? u.userInfo().rebirthCoin : u.userInfo().ruby) = c.have;
            EXPECT_EQ(coins ? u.UseRebirthCoin(c.spend) : u.UseRuby(c.spend), c.ok);
            EXPECT_EQ(coins ? u.rebirthCoin() : u.ruby(), c.left);
            EXPECT_EQ(store->HasKey(KEY), c.ok);          // saved only when spent
            EXPECT_EQ(UIManager::IsCreated(), c.ok);      // the HUD refreshed only when spent
            if (c.ok && !coins) {
                EXPECT_EQ(UIManager::instance().gemText, std::to_string(c.left));
            }
        }
    }
}

TEST_F(UserRecord, GainingRubiesSavesAndRefreshesTheHud) {
    // Fixes the digit grouping, so that "1,500" does not depend on the culture of the machine
    // running the test.
    engine::SetCulture(engine::Culture::Invariant());
    user().SetGold(BigInteger(123456789));
    user().AddRuby(1500);
    EXPECT_EQ(user().ruby(), 1500);
    EXPECT_NE(Stored().find(R"("ruby":1500)"), std::string::npos);
    EXPECT_EQ(UIManager::instance().gemText, "1,500");
    // Gold is shown in groups of four digits: 123456789 is 1 times 10^8, 2345 times 10^4 and 6789.
    // It was set before AddRuby, whose refresh updates the gold text along with the rubies.
    EXPECT_EQ(UIManager::instance().goldText, "1억 2345만 6789");
}

TEST_F(UserRecord, StageProgressKeepsTheBestAndSaves) {
    UserDataManager& u = user();
    u.SetLastClearStageIndex(7);
    EXPECT_NE(Stored().find(R"("bestClearStage":7,"lastClearStage":7)"), std::string::npos);
    u.SetLastClearStageIndex(3);
    EXPECT_EQ(u.lastClearStageIndex(), 7);
    // The record itself has not changed, so only a missing entry gives the next call something to
    // write. The key coming back shows that the setter saves even when it ignores the lower stage.
    store->DeleteKey(KEY);
    u.SetLastClearStageIndex(3);   // still saves
    EXPECT_TRUE(store->HasKey(KEY));
    u.SetCurrentStageIndex(5);
    EXPECT_NE(Stored().find(R"("currentStage":5)"), std::string::npos);
    // Lowers the last cleared stage directly, since the setter would ignore a smaller value.
    // Clearing 4 then counts as progress over 2, while the best stage stays at 7.
    u.userInfo().lastClearStage = 2;   // as after a rebirth
    u.SetLastClearStageIndex(4);
    EXPECT_EQ(u.lastClearStageIndex(), 4);
    EXPECT_EQ(u.bestClearStageIndex(), 7);
}

TEST_F(UserRecord, AbilityLevelsReadAtMost2000AndAreStoredAsGiven) {
    // Starts from a complete record because a stored one that lacks required members would be read
    // as damaged.
    auto record = nlohmann::json::parse(UserInfo{}.ToJson());
    record["atkLv"] = 2500;
    record["criMulLv"] = 2000;
    record["criRateLv"] = 1999;
    const std::string stored = record.dump();
    store->SetString(KEY, stored);
    UserDataManager& u = user();
    EXPECT_EQ(u.atkLv(), 2000);
    EXPECT_EQ(u.criLv(), 2000);
    EXPECT_EQ(u.criRateLv(), 1999);
    u.SetAtkLv(2001);
    u.SetCriLv(2001);
    u.SetCriRateLv(2001);
    // The limit applies when a level is read through the getter, not when it is stored: the field
    // keeps 2001 while atkLv() answers 2000. Code that reads the field directly sees the larger
    // number.
    EXPECT_EQ(u.userInfo().atkLv, 2001);
    EXPECT_EQ(u.userInfo().criMulLv, 2001);
    EXPECT_EQ(u.atkLv(), 2000);
    EXPECT_EQ(u.criLv(), 2000);
    EXPECT_EQ(u.criRateLv(), 2000);
    EXPECT_EQ(Stored(), stored);   // no save
}

TEST_F(UserRecord, WhileTheDamagedTextCannotBeCopiedNothingOverwritesIt) {
    enginetest::TempDir dir;
    const std::string file = dir.File("prefs.sqlite3");
    {
        auto writable = engine::KeyValueStore::Open(file);
        ASSERT_TRUE(writable) << writable.error;
        writable.store->SetString(KEY, "{damaged");
    }
    // The same file is opened again without write access, which makes reading work and every write
    // fail.
    auto readOnly = engine::KeyValueStore::Open(file, {.readOnly = true});
    ASSERT_TRUE(readOnly) << readOnly.error;
    engine::Prefs::Use(readOnly.store.get());
    engine::LogCapture log;
    UserDataManager& u = user();
    EXPECT_EQ(u.userInfo().invenItemList.size(), 55u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "could not copy"));
    // Saving reports failure as long as the damaged text has no copy, and the manager keeps
    // running on the new player's record in memory.
    EXPECT_FALSE(u.SaveData());

    // Once the store takes writes again, the next save keeps the damaged text first.
    auto writable = engine::KeyValueStore::Open(file);
    ASSERT_TRUE(writable) << writable.error;
    // The manager stays the same and only the store behind Prefs changes, so it must still
    // remember that the text has not been copied.
    engine::Prefs::Use(writable.store.get());
    ASSERT_TRUE(u.SaveData());
    EXPECT_EQ(writable.store->GetString("UserInfoKey.damaged.1"), "{damaged");
    EXPECT_EQ(writable.store->GetString(KEY), u.GetStringData());
    // Prefs was given a plain pointer to a store owned by this test, so the fixture's store goes
    // back in before the local ones are destroyed.
    engine::Prefs::Use(store.get());
}

namespace {

// SAMPLE with one member changed (or, with a null value, left out).
std::string SampleWith(const std::string& member, const nlohmann::json& value) {
    // The result is compact like SAMPLE, but its members come out sorted by name, because
    // nlohmann::json keeps objects in key order. It therefore cannot be compared with the
    // manager's text byte for byte.
    auto record = nlohmann::json::parse(SAMPLE);
    if (value.is_null()) record.erase(member);
    else record[member] = value;
    return record.dump();
}

}  // namespace

TEST_F(UserRecord, ARecordEntryThatIsGoneWhileTheBackupReadsGoesOnFromTheBackupAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void(engine::KeyValueStore&)> damage;
        const char* logged;
        const char* kept;   // the damaged copy, or nullptr for none
    };
    // A deleted or empty entry leaves nothing worth keeping, so no copy is made. Null text is kept
    // with its spaces, and a number stored in place of text is kept as its digits.
    const Case cases[] = {
        {"deleted", [](engine::KeyValueStore& s) { s.DeleteKey(KEY); }, "\"UserInfoKey\" is missing", nullptr},
        {"empty", [](engine::KeyValueStore& s) { s.SetString(KEY, ""); }, "\"UserInfoKey\" is empty", nullptr},
        {"null", [](engine::KeyValueStore& s) { s.SetString(KEY, " null "); }, "\"UserInfoKey\" holds null", " null "},
        {"a number", [](engine::KeyValueStore& s) { s.SetInt(KEY, 71); }, "holds the number 71", "71"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->DeleteAll();
        store->SetString(KEY, SAMPLE);
        store->SetString(BACKUP, SAMPLE);
        c.damage(*store);
        engine::LogCapture log;
        UserDataManager& u = Restart();
        EXPECT_EQ(u.GetStringData(), SAMPLE);
        EXPECT_EQ(u.GetMonsterKillCount(), 321);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "going on from the backup"));
        if (c.kept != nullptr) {
            EXPECT_EQ(store->GetString("UserInfoKey.damaged.1"), c.kept);
        } else {
            EXPECT_FALSE(store->HasKey("UserInfoKey.damaged.1"));
        }
        // Saves from here on carry the backup's progress on; no new record ever reaches the backup.
        u.AddMonsterKill();
        // The count starts at SAMPLE's 321. The first save stores 322 and leaves the backup at
        // 321, as there was no good record to move; the second stores 323 and moves 322 to the
        // backup.
        ASSERT_TRUE(u.SaveData());
        u.AddMonsterKill();
        ASSERT_TRUE(u.SaveData());
        EXPECT_EQ(nlohmann::json::parse(Stored(BACKUP))["killMonsterCount"], 322);
        EXPECT_EQ(nlohmann::json::parse(Stored())["killMonsterCount"], 323);
    }
}

TEST_F(UserRecord, ARecordLackingMembersOrHoldingNegativeCountsIsDamagedNotANewPlayer) {
    // The order matters: the first four cases only lack members, while those from index 4 on hold
    // a negative count. The check at the end of the loop relies on that split, so a new case has
    // to go into the right half.
    const std::string damaged[] = {
        "{}",
        R"({"ruby":5})",
        SampleWith("killMonsterCount", nullptr),
        SampleWith("invenItemList", nullptr),
        SampleWith("gold", "-5"),
        SampleWith("ruby", -3),
        SampleWith("killMonsterCount", -1),
        SampleWith("rebirthCoin", -2),
        SampleWith("atkLv", -1),
        SampleWith("invenItemList", nlohmann::json::parse(R"([{"category":"sword","itemIndex":5,"enchatCount":7,)"
                                                          R"("stockCount":-2,"isVisible":true}])")),
    };
    for (size_t i = 0; i < std::size(damaged); ++i) {
        const std::string& text = damaged[i];
        SCOPED_TRACE(text.substr(0, 80));
        store->DeleteAll();
        store->SetString(KEY, text);
        store->SetString(BACKUP, SAMPLE);
        engine::LogCapture log;
        UserDataManager& u = Restart();
        EXPECT_EQ(u.GetStringData(), SAMPLE);
        EXPECT_EQ(store->GetString("UserInfoKey.damaged.1"), text);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "\"UserInfoKey\" cannot be read"));
        // The first save replaces the damaged text with SAMPLE and the second finds nothing new.
        // The backup must hold SAMPLE through both, so the damaged text cannot slip in with a
        // delay.
        ASSERT_TRUE(u.SaveData());
        ASSERT_TRUE(u.SaveData());
        EXPECT_EQ(Stored(BACKUP), SAMPLE);
        // A text from elsewhere with negative counts is refused as well (the cases from the fifth on).
        if (i >= 4) {
            EXPECT_FALSE(u.LoadDataFromString(text));
        }
    }
    // The log names what is missing.
    store->DeleteAll();
    // No backup is stored this time, since only the wording of the log is of interest: it has to
    // name the absent member.
    store->SetString(KEY, SampleWith("killMonsterCount", nullptr));
    engine::LogCapture log;
    Restart().userInfo();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "missing: killMonsterCount"));
}

TEST_F(UserRecord, ParseStoredRecordSaysWhatAStoredTextIs) {
    using Status = StoredRecordRead::Status;
    // Judges the text alone, without the store or a backup, so null is simply Empty here. Whether
    // an empty entry means a new player or a lost record is decided by the manager, which also
    // looks at the backup.
    const std::pair<std::string, Status> cases[] = {
        {SAMPLE, Status::Record},
        {UserInfo{}.ToJson(), Status::Record},
        {"", Status::Empty},
        {" NULL\n", Status::Empty},
        {"{}", Status::Damaged},
        {"{\"ruby\":", Status::Damaged},
        {SampleWith("gold", "-1"), Status::Damaged},
        {SampleWith("equip_pet", nullptr), Status::Record},   // later members may be missing
        {SampleWith("buyedArtifacts", nullptr), Status::Record},
    };
    for (const auto& [text, status] : cases) {
        const StoredRecordRead read = ParseStoredRecord(text);
        EXPECT_EQ(read.status, status) << text.substr(0, 60) << " " << read.why;
        // Compares two booleans: a reason must be given for damaged text and must be absent for
        // the other results.
        EXPECT_EQ(read.why.empty(), status != Status::Damaged) << text.substr(0, 60);
    }
    EXPECT_EQ(ParseStoredRecord(SAMPLE).record.ToJson(), SAMPLE);
}

TEST_F(UserRecord, ASaveTheStoreRefusesIsSaidOnScreenAndTriedAgainUntilItWorks) {
    enginetest::TempDir dir;
    const std::string file = dir.File("prefs.sqlite3");
    {
        auto writable = engine::KeyValueStore::Open(file);
        ASSERT_TRUE(writable) << writable.error;
        writable.store->SetString(KEY, SAMPLE);
    }
    auto readOnly = engine::KeyValueStore::Open(file, {.readOnly = true});
    ASSERT_TRUE(readOnly) << readOnly.error;
    engine::Prefs::Use(readOnly.store.get());
    engine::LogCapture log;
    UserDataManager& u = user();
    // Gives the save something to write; with the record unchanged it would succeed without
    // touching the store and the failure would not show.
    u.AddMonsterKill();
    EXPECT_FALSE(u.SaveData());
    EXPECT_TRUE(u.saveFailing());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the game cannot save: "));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Error notice: 저장할 수 없습니다."));
    // Retried every second, the notice not shown again at once.
    engine.RunFor(3.5);
    // One failed save asked for by the test plus a retry each second over 3.5 s. At least 3 leaves
    // room for the exact frame on which a retry falls.
    EXPECT_GE(u.failedSaves(), 3);
    EXPECT_EQ(log.Count(LogLevel::Info, "Error notice: 저장할 수 없습니다."), 1);

    // A scene reload (a new manager) goes on from the progress the store did not take.
    UserDataManager& again = Restart();
    // The store is read-only and still says 321, so 322 can only come from progress that outlived
    // the dropped manager.
    EXPECT_EQ(again.GetMonsterKillCount(), 322);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "the store has not taken yet"));

    // The store takes writes again: the next retry stores the progress, with no save asked for.
    auto writable = engine::KeyValueStore::Open(file);
    ASSERT_TRUE(writable) << writable.error;
    engine::Prefs::Use(writable.store.get());
    // Slightly longer than the one-second retry, and the test does not call SaveData, so the
    // stored 322 must come from the retry itself.
    engine.RunFor(1.2);
    EXPECT_FALSE(again.saveFailing());
    EXPECT_EQ(nlohmann::json::parse(writable.store->GetString(KEY))["killMonsterCount"], 322);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "the game saves again"));
    engine::Prefs::Use(store.get());
}
