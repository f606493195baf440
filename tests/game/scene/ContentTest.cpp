/*
 * Loads the game's content through LoadContent and checks both outcomes: shipped assets that load
 * whole, and damaged ones refused with a single message. A good load is read back through the
 * GameDataConfig and WeaponDataScriptAble instances, and the tables through a database filled
 * afterwards. Player settings are passed in separately and must win over the shipped values. The
 * failure cases each damage a fresh temporary copy of the assets or the player's settings, so the
 * shipped folder is never written to. Because the loaded instances and the resource root outlive a
 * single load, the fixture clears them after each test.
 */
#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "data/TableCheck.h"
#include "engine/TestSupport.h"
#include "engine/assets/Resources.h"
#include "engine/config/Settings.h"
#include "game/GameFixture.h"
#include "scene/Content.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ContentTest : public ::testing::Test {
protected:
    // Without this, a later test could read configuration or weapons left by an earlier one and
    // pass without loading them. The temporary folder goes after this body, as a member.
    ~ContentTest() override {
        GameDataConfig::Dispose();
        WeaponDataScriptAble::Dispose();
        engine::Resources::Reset();
    }
    // A copy of the shipped content in a temporary folder.
    std::filesystem::path CopyOfShipped() {
        // The target must not exist yet: without an overwrite option, copy reports an error on
        // files that are already there.
        const std::filesystem::path to = tmp.path() / "assets";
        std::filesystem::copy(MYRIAD_SOURCE_DIR "/assets", to, std::filesystem::copy_options::recursive);
        return to;
    }
    enginetest::TempDir tmp;
};

}  // namespace

TEST_F(ContentTest, TheShippedContentLoadsAndFillsTheAssetsAndTheTables) {
    ContentResult r = LoadContent();
    ASSERT_TRUE(r.ok()) << r.error;

    GameDataConfig* config = GameDataConfig::instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->gameVersion, 1);
    EXPECT_EQ(config->updateURL, "");
    const ActiveBuffInfo& fever = config->Buff_Fever;
    EXPECT_FALSE(fever.isActive);
    EXPECT_FLOAT_EQ(fever.duration, 15);
    EXPECT_FLOAT_EQ(fever.count, 0);
    // The fever has to beat each single buff at that buff's own strength, so the shipped numbers
    // may be rebalanced as long as this order holds.
    EXPECT_GT(fever.attackBuff, config->Buff_ATK.attackBuff);
    EXPECT_GT(fever.speedBuff, config->Buff_SPEED.speedBuff);
    EXPECT_GT(fever.goldBuff, config->Buff_GOLD.goldBuff);
    EXPECT_GT(fever.criticalRateBuff, 0);
    EXPECT_GT(fever.criticalAtkBuff, 0);
    for (const ActiveBuffInfo* b : {&config->Buff_ATK, &config->Buff_SPEED, &config->Buff_GOLD}) {
        EXPECT_FLOAT_EQ(b->count, 0);
        EXPECT_FALSE(b->isActive);
    }
    EXPECT_GT(config->Buff_ATK.attackBuff, 0);
    EXPECT_GT(config->Buff_SPEED.speedBuff, 0);
    EXPECT_GT(config->Buff_GOLD.goldBuff, 0);

    WeaponDataScriptAble* weapons = WeaponDataScriptAble::instance();
    ASSERT_NE(weapons, nullptr);
    ASSERT_EQ(weapons->myWeapons.size(), 15u);  // a look per sword grade
    EXPECT_EQ(weapons->GetWeapon(3).weaponModel, "Weapons/Sword03");
    EXPECT_FLOAT_EQ(weapons->GetWeapon(3).scale, 1.05f);
    EXPECT_FLOAT_EQ(weapons->GetWeapon(3).rotation.w, 1);
    // Valid grades run from 0 to 14, so 15 is the first one past the end. Comparing addresses
    // shows that a bad grade returns the first entry itself, not merely an equal one.
    for (int bad : {-1, 15, 1000}) EXPECT_EQ(&weapons->GetWeapon(bad), &weapons->myWeapons[0]) << bad;

    gametest::DbHost host;
    // Filled after the load, into a database owned by this test. The results are compared with the
    // table files read independently through testdata.
    FillGameDataBase(host.db);
    EXPECT_TRUE(CheckTables(host.db, testdata::Table("missionDB"), testdata::Asset("config/weapons.json")).ok());
    EXPECT_EQ(host.db.monsterData().size(), 80u);
    EXPECT_EQ(host.db.itemDB, testdata::Table("itemDB"));
}

TEST_F(ContentTest, ThePlayersSettingsOverrideTheShippedOnes) {
    engine::Settings player;
    // Parse reports a problem through its result, so a false result means the text was accepted.
    // The version comes from parsed text and the address from Set, which covers both ways a player
    // setting can arrive.
    ASSERT_FALSE(player.Parse("[game]\nversion = 3\n", "myriad.toml"));
    player.Set("game.updateURL", "https://myriad.example/update");   // a flag
    ASSERT_TRUE(LoadContent({.settings = &player}).ok());
    EXPECT_EQ(GameDataConfig::instance()->gameVersion, 3);
    EXPECT_EQ(GameDataConfig::instance()->updateURL, "https://myriad.example/update");
}

TEST_F(ContentTest, BrokenContentIsOneMessageNamingTheProblem) {
    // Each case damages either the copied folder or the player's settings, and names a piece of
    // text that the resulting message must contain.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&, engine::Settings&)> breakIt;
        std::string expected;   // a part of the message
    };
    auto write = [](const std::filesystem::path& file, const std::string& text) {
        // The stream is a temporary, so the file is closed and on disk when the statement ends,
        // before the content is loaded. Existing content is replaced.
        std::ofstream(file, std::ios::binary) << text;
    };
    const Case cases[] = {
        {"broken table",
         [&](const auto& root, auto&) {
             std::string t = enginetest::TempDir::Read((root / "tables/monsterDB.json").string());
             // The 11 characters replaced are the whole "level":12, entry, which turns the number
             // into a string. If the table no longer held that text, find would return npos and
             // replace would throw, so the case cannot pass without having broken anything.
             t.replace(t.find("\"level\":12,"), 11, "\"level\":\"12\",");
             write(root / "tables/monsterDB.json", t);
         },
         "monsterDB row 12: field \"level\""},
        {"missing table", [](const auto& root, auto&) { std::filesystem::remove(root / "tables/artifactDB.json"); },
         "'tables/artifactDB.json' is missing"},
        {"missing configuration", [](const auto& root, auto&) { std::filesystem::remove(root / "config/GameDataConfig.json"); },
         "'config/GameDataConfig.json' is missing"},
        {"misspelt buff field",
         [&](const auto& root, auto&) {
             std::string t = enginetest::TempDir::Read((root / "config/GameDataConfig.json").string());
             // Searching with the value 10 included singles out the entry of the gold buff, while
             // only the 8 letters of the field name are replaced. The quote and the value after
             // them stay, so the JSON remains well formed and only the name is wrong.
             t.replace(t.find("goldBuff\":10"), 8, "goldBuf");
             write(root / "config/GameDataConfig.json", t);
         },
         "GameDataConfig Buff_GOLD: unknown field \"goldBuf\""},
        {"malformed settings", [&](const auto& root, auto&) { write(root / "config/myriad.toml", "[game\n"); }, "line 1"},
        {"wrong setting type", [](const auto&, auto& player) { player.Set("game.version", "two"); },
         "'game.version' (set on top of the file) should be a whole number"},
        {"version out of range", [](const auto&, auto& player) { player.Set("game.version", -1); },
         "'game.version' is -1"},
        {"not a web page", [](const auto&, auto& player) { player.Set("game.updateURL", "file:///etc/passwd"); },
         "'game.updateURL'"},
        {"missing monster model", [](const auto& root, auto&) { std::filesystem::remove(root / "models/Monsters/Wolf.json"); },
         "the model 'Monsters/Wolf' named by monsterDB row"},
        {"broken model recipe", [&](const auto& root, auto&) { write(root / "models/Monsters/Slime.json", "{\"parts\": 3}"); },
         "the model 'Monsters/Slime' named by monsterDB row 1 cannot be used: Monsters/Slime"},
        {"missing weapon model", [](const auto& root, auto&) { std::filesystem::remove(root / "models/Weapons/Sword05.json"); },
         "the model 'Weapons/Sword05' named by the weapon list"},
        {"missing background", [](const auto& root, auto&) { std::filesystem::remove(root / "models/Backgrounds/Desert.json"); },
         "the model 'Backgrounds/Desert' named by the main scene (the battlefield)"},
        {"missing hero", [](const auto& root, auto&) { std::filesystem::remove(root / "models/Characters/Hero.json"); },
         "the model 'Characters/Hero' named by the main scene (the hero)"},
        {"missing icon", [](const auto& root, auto&) { std::filesystem::remove(root / "Icons/sword_05.png"); },
         "the picture 'Icons/sword_05.png' named by itemDB row"},
        {"unreadable thumbnail", [&](const auto& root, auto&) { write(root / "stage_thumb/3-4.png", "not a picture"); },
         "stage_thumb/3-4.png' named by the stage list (stage 24) is not a readable PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's damage, and also makes room for the copy, which needs an
        // absent target. The settings below are new for each case too, so one bad flag cannot
        // cause the next failure.
        std::filesystem::remove_all(tmp.path() / "assets");
        const auto root = CopyOfShipped();
        engine::Settings player;
        c.breakIt(root, player);
        ContentResult r = LoadContent({.assetsRoot = root, .settings = &player});
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
        // The message has to stay on one line, even where the cause lies in a nested model or
        // settings file.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
    // This folder was never created, so the root itself is at fault and not a file within it.
    ContentResult none = LoadContent({.assetsRoot = tmp.path() / "nowhere"});
    EXPECT_NE(none.error.find("does not exist"), std::string::npos) << none.error;
}
