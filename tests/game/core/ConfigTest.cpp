/*
 * Checks the grade name table, the defaults of the configuration and its records, and how buff,
 * cooldown and weapon data are read from JSON. Each test builds its own values, so they can run in
 * any order. Reads report through a success result or a null pointer plus an error text, and both
 * sides are checked.
 */
#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "records/BuffInfo.h"

#include <gtest/gtest.h>

TEST(GameDataConfig, GradeNamesAndTheNumberPastThem) {
    ASSERT_EQ(GameDataConfig::GRADE_STRING.size(), 15u);
    EXPECT_EQ(GameDataConfig::GRADE_STRING[0], "-");
    EXPECT_EQ(GameDataConfig::GRADE_STRING[7], "R");
    EXPECT_EQ(GameDataConfig::GRADE_STRING[14], "X");
    EXPECT_EQ(GameDataConfig::GradeName(1), "D");
    EXPECT_EQ(GameDataConfig::GradeName(14), "X");
    // Indexes outside the table's 0 to 14 come back as the number in text form, so 15 gives "15"
    // and -1 gives "-1".
    EXPECT_EQ(GameDataConfig::GradeName(15), "15");
    EXPECT_EQ(GameDataConfig::GradeName(-1), "-1");
}

TEST(GameDataConfig, ANewConfigurationHasTenSecondBuffsWithoutBonuses) {
    GameDataConfig config;
    for (const ActiveBuffInfo* b : {&config.Buff_Fever, &config.Buff_ATK, &config.Buff_GOLD, &config.Buff_SPEED}) {
        // The whole text is compared, so field order and number format count too: a field added to
        // the record's JSON must be added here.
        EXPECT_EQ(b->ToJson(),
                  R"({"isActive":false,"duration":10,"count":0,"speedBuff":0,"attackBuff":0,"criticalRateBuff":0,)"
                  R"("criticalAtkBuff":0,"goldBuff":0})");
    }
    EXPECT_EQ(config.gameVersion, 1);
    EXPECT_EQ(std::string(GameDataConfig::USER_INFO_KEY), "UserInfoKey");
    EXPECT_EQ(std::string(GameDataConfig::CATEGORY_ACCESSORY), "accessory");
}

TEST(BuffInfo, RecordsReadByNameAndKeepDefaultsForWhatIsLeftOut) {
    ActiveBuffInfo fever;
    fever.duration = 15;
    fever.attackBuff = 0.5f;
    fever.Init();
    EXPECT_TRUE(fever.isActive);
    EXPECT_FLOAT_EQ(fever.count, 15);
    ActiveBuffInfo back;
    std::string error;
    ASSERT_TRUE(ActiveBuffInfo::FromJson(nlohmann::json::parse(fever.ToJson()), back, error)) << error;
    EXPECT_EQ(back.ToJson(), fever.ToJson());
    fever.Reset();
    EXPECT_FLOAT_EQ(fever.count, 0);
    // Reset clears the running count but leaves the buff active.
    EXPECT_TRUE(fever.isActive);

    // At this point back holds duration 15 and attackBuff 0.5 from the round trip. Getting 10 and
    // 0 shows that a read starts from defaults instead of merging into the old values, and that
    // the unknown "extra" is ignored.
    ASSERT_TRUE(ActiveBuffInfo::FromJson(nlohmann::json::parse(R"({"goldBuff":5,"extra":1})"), back, error));
    EXPECT_FLOAT_EQ(back.goldBuff, 5);
    EXPECT_FLOAT_EQ(back.duration, 10);
    EXPECT_FLOAT_EQ(back.attackBuff, 0);

    // A failed read must leave the output as it was; the last argument becomes the prefix of the
    // error.
    ActiveBuffInfo kept = back;
    EXPECT_FALSE(ActiveBuffInfo::FromJson(nlohmann::json::parse(R"({"isActive":1})"), back, error, "Fever"));
    EXPECT_EQ(error, "Fever: field \"isActive\": expected true or false, found 1");
    EXPECT_EQ(back.ToJson(), kept.ToJson());
    EXPECT_FALSE(ActiveBuffInfo::FromJson(nlohmann::json::parse("[]"), back, error));

    CoolTimeInfo charge;
    EXPECT_EQ(charge.ToJson(), R"({"cooltime":60,"coolCount":0})");
    // cooltime is left out and stays 60, so the progress is 45 / 60 = 0.75.
    ASSERT_TRUE(CoolTimeInfo::FromJson(nlohmann::json::parse(R"({"coolCount":45})"), charge, error));
    EXPECT_FLOAT_EQ(charge.GetProgress(), 0.75f);
    charge.Cunsume();
    EXPECT_FLOAT_EQ(charge.GetProgress(), 0);
    charge.cooltime = 0;
    EXPECT_FLOAT_EQ(charge.GetProgress(), 1);   // no charge needed, never NaN

    BuffResult sum;
    // fever still has its attackBuff of 0.5 after Reset, so adding it twice gives 1.0.
    sum.Add(fever);
    sum.Add(fever);
    EXPECT_FLOAT_EQ(sum.attackBuff, 1.0f);
}

TEST(WeaponData, DefaultsAndTheListRead) {
    WeaponData w;
    EXPECT_EQ(w.name, "무슨무슨검");
    EXPECT_EQ(w.weaponModel, "");
    EXPECT_FLOAT_EQ(w.scale, 1);
    // An identity rotation would sum to 1, so 0 shows that the default is not the identity.
    EXPECT_EQ(w.rotation.x + w.rotation.y + w.rotation.z + w.rotation.w, 0);

    std::string error;
    auto list = WeaponDataScriptAble::Read(
        R"({"myWeapons":[{"weaponModel":"Weapons/A","rotation":{"x":0,"y":0,"z":0,"w":1}},{"name":"b","scale":2}]})", error);
    ASSERT_NE(list, nullptr) << error;
    ASSERT_EQ(list->myWeapons.size(), 2u);
    EXPECT_EQ(list->GetWeapon(0).name, "무슨무슨검");
    EXPECT_FLOAT_EQ(list->GetWeapon(0).rotation.w, 1);
    EXPECT_FLOAT_EQ(list->GetWeapon(1).scale, 2);
    // Addresses are compared: an index past either end returns the stored first entry itself, not
    // a copy.
    EXPECT_EQ(&list->GetWeapon(2), &list->GetWeapon(0));
    EXPECT_EQ(&list->GetWeapon(-1), &list->GetWeapon(0));

    // One bad entry rejects the whole list, and the error gives its index counted from 0.
    EXPECT_EQ(WeaponDataScriptAble::Read(R"({"myWeapons":[{"scale":"big"}]})", error), nullptr);
    EXPECT_EQ(error, "weapons entry 0: field \"scale\": expected a number, found \"big\"");
}
