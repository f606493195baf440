/*
 * Tests how Resources turns a path into text, a file or a typed asset, and how long it keeps what
 * it loaded. Each test works on a fresh temporary folder set as the root, fills it with files or
 * registers texts, loaders and kinds, and then loads by path without an extension in most cases.
 * Failures come back as empty results plus an error line, which a LogCapture created before the
 * call picks up. Since Resources keeps its state statically, the fixture resets it around every
 * test.
 */
#include "engine/assets/Resources.h"

#include "TestSupport.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

using engine::Asset;
using engine::LogCapture;
using engine::LogLevel;
using engine::Resources;
using engine::TextAsset;
using enginetest::TempDir;

namespace {

// Resetting on both sides keeps registrations and cached assets from passing between tests.
// TearDown runs before the members are destroyed, so Resources lets go of the root while the
// folder still exists.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::Reset();
        Resources::SetRoot(dir.path());
    }
    void TearDown() override { Resources::Reset(); }
    TempDir dir;
};

// A data asset of the kind the game keeps as a singleton.
struct ConfigAsset : Asset {
    // Counts constructions across the whole process, so a test that checks it must set it to zero
    // first.
    static inline int constructed = 0;
    int version = 0;
    ConfigAsset() { ++constructed; }
};
struct OtherAsset : Asset {};

// A kind with its own files, as pictures and models will be.
struct Recipe : Asset {
    std::string body;
};

}  // namespace

// The order is .json, then .txt, then the bare name. monsterDB has all three and gives the JSON
// text; itemDB has no JSON file and gives the .txt one.
TEST_F(ResourcesTest, TextTakesTheFirstExistingExtension) {
    dir.Write("Tables/monsterDB.json", "[json]");
    dir.Write("Tables/monsterDB.txt", "[txt]");
    dir.Write("Tables/monsterDB", "[bare]");
    dir.Write("Tables/itemDB.txt", "[item txt]");
    dir.Write("Tables/itemDB", "[item bare]");
    dir.Write("notes", "bare only");
    dir.Write("readme.md", "with its own extension");
    // A directory that matches the first extension must be passed over, or the bare file "folder"
    // would never be reached.
    std::filesystem::create_directories(dir.path() / "folder.json");
    dir.Write("folder", "a file beside a folder of the same name");

    EXPECT_EQ(Resources::LoadText("Tables/monsterDB"), "[json]");
    EXPECT_EQ(Resources::LoadText("Tables/itemDB"), "[item txt]");
    EXPECT_EQ(Resources::LoadText("notes"), "bare only");
    EXPECT_EQ(Resources::LoadText("readme.md"), "with its own extension");
    EXPECT_EQ(Resources::LoadText("folder"), "a file beside a folder of the same name");
    EXPECT_TRUE(Resources::HasText("Tables/monsterDB"));

    // FindFile tries only the extensions it is given. With .png missing it goes on to .txt; with
    // .png alone it finds nothing, although a bare file of that name exists.
    const auto found = Resources::FindFile("Tables/monsterDB", {".png", ".txt"});
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, dir.path() / "Tables/monsterDB.txt");
    EXPECT_FALSE(Resources::FindFile("Tables/monsterDB", {".png"}));
}

TEST_F(ResourcesTest, MissingTextIsALoggedError) {
    LogCapture capture;
    EXPECT_FALSE(Resources::LoadText("Tables/missionDB"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "'Tables/missionDB'"));
    EXPECT_FALSE(Resources::HasText("Tables/missionDB"));

    // With an empty root the file written next cannot be found, and the error names the missing
    // folder instead of the path. The capture is cleared so that the earlier error cannot satisfy
    // the check.
    Resources::SetRoot({});
    dir.Write("x.json", "{}");
    capture.Clear();
    EXPECT_FALSE(Resources::LoadText("x"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "no resource folder"));
}

TEST_F(ResourcesTest, RegisteredTextsTakeThePlaceOfFiles) {
    dir.Write("GameDataConfig.json", "from file");
    Resources::RegisterText("GameDataConfig", "from test");
    Resources::RegisterText("Tables/only-in-memory", "memory");
    EXPECT_EQ(Resources::LoadText("GameDataConfig"), "from test");
    EXPECT_EQ(Resources::LoadText("Tables/only-in-memory"), "memory");

    // A text asset follows the registered text, also when it changes.
    EXPECT_EQ(Resources::Load<TextAsset>("GameDataConfig")->text, "from test");
    // Registering the same path again replaces the text, and a cached TextAsset must not hide the
    // change. The test loads again after each change and does not keep the earlier pointer.
    Resources::RegisterText("GameDataConfig", "changed");
    EXPECT_EQ(Resources::Load<TextAsset>("GameDataConfig")->text, "changed");

    // Dropping the overrides uncovers the file for GameDataConfig, while the text that existed
    // only in memory is gone.
    Resources::ClearOverrides();
    EXPECT_EQ(Resources::LoadText("GameDataConfig"), "from file");
    EXPECT_EQ(Resources::Load<TextAsset>("GameDataConfig")->text, "from file");
    LogCapture capture;
    EXPECT_FALSE(Resources::LoadText("Tables/only-in-memory"));
}

TEST_F(ResourcesTest, UnsafePathsAreRefusedWithALogLine) {
    dir.Write("inside.json", "ok");
    TempDir outside;
    // The target file really is written, so a refusal of the escaping path cannot be mistaken for
    // a file that is not there.
    outside.Write("secret.json", "not for tables");
    const std::string escape = "../" + outside.path().filename().string() + "/secret";
    // The explicit length of 12 keeps the null character inside the string; built from a plain
    // literal it would end at "inside", which is an accepted path.
    const std::string cases[] = {
        escape, "Tables/../../etc/passwd", "..", "a/..", "/etc/passwd", outside.path().string() + "/secret",
        "Tables\\monsterDB", std::string("inside\0.json", 12), "",
    };
    for (const std::string& path : cases) {
        LogCapture capture;
        EXPECT_FALSE(Resources::IsSafePath(path)) << path;
        EXPECT_FALSE(Resources::LoadText(path)) << path;
        EXPECT_EQ(Resources::Load<TextAsset>(path), nullptr) << path;
        EXPECT_FALSE(Resources::FindFile(path, {".json"})) << path;
        // The four calls above leave exactly two refusal lines, so adding or removing logging in
        // one of them changes this count.
        EXPECT_EQ(capture.Count(LogLevel::Error, "Refused the resource path"), 2) << path;
    }
    // Two dots are refused only as a whole path segment: "a..b/c" passes, while "a/.." does not. A
    // leading "./" and hidden names are accepted too.
    for (const char* fine : {"inside", "stage_thumb/1-1", "Monsters/Slime", "a..b/c", "./inside", "x/.hidden"}) {
        EXPECT_TRUE(Resources::IsSafePath(fine)) << fine;
    }
    EXPECT_EQ(Resources::LoadText("./inside"), "ok");
}

TEST_F(ResourcesTest, TypedLoadConstructsOnceAndUnloadFrees) {
    ConfigAsset::constructed = 0;
    // The loader hands ownership over through the unique_ptr; Load then gives callers a plain
    // pointer to the cached object.
    Resources::RegisterLoader("GameDataConfig", [] {
        auto config = std::make_unique<ConfigAsset>();
        config->version = 3;
        return config;
    });
    ConfigAsset* first = Resources::Load<ConfigAsset>("GameDataConfig");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->version, 3);
    EXPECT_EQ(first->name, "GameDataConfig");
    EXPECT_EQ(Resources::Load<ConfigAsset>("GameDataConfig"), first);
    // Asking for the base type finds the same cached object and does not run the loader again.
    EXPECT_EQ(Resources::Load<Asset>("GameDataConfig"), first);
    EXPECT_EQ(ConfigAsset::constructed, 1);

    // The result tells whether something was unloaded, so the second call on the same path gives
    // false.
    EXPECT_TRUE(Resources::Unload("GameDataConfig"));
    EXPECT_FALSE(Resources::Unload("GameDataConfig"));
    ConfigAsset* second = Resources::Load<ConfigAsset>("GameDataConfig");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ConfigAsset::constructed, 2);
    EXPECT_TRUE(Resources::Unload(second));
    EXPECT_FALSE(Resources::Unload(second));
    Resources::Load<ConfigAsset>("GameDataConfig");
    EXPECT_EQ(ConfigAsset::constructed, 3);
}

TEST_F(ResourcesTest, TypedLoadRefusesTheWrongKindAndMissingLoaders) {
    Resources::RegisterLoader("GameDataConfig", [] { return std::make_unique<ConfigAsset>(); });
    // A loader that returns an empty pointer is reported differently from a path that has no
    // loader.
    Resources::RegisterLoader("Broken", [] { return std::unique_ptr<Asset>(); });
    LogCapture capture;
    EXPECT_EQ(Resources::Load<OtherAsset>("GameDataConfig"), nullptr);
    // The message holds readable type names, so renaming these structs or moving them out of the
    // anonymous namespace changes the expected text.
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "is a (anonymous namespace)::ConfigAsset, not a (anonymous namespace)::OtherAsset"));
    EXPECT_NE(Resources::Load<ConfigAsset>("GameDataConfig"), nullptr);  // still there for the right kind

    EXPECT_EQ(Resources::Load<ConfigAsset>("WeaponDataScriptAble"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "'WeaponDataScriptAble'"));
    EXPECT_EQ(Resources::Load<ConfigAsset>("Broken"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "'Broken': its loader made nothing"));
    EXPECT_EQ(Resources::Load<TextAsset>("Tables/none"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "'Tables/none' not found"));
}

TEST_F(ResourcesTest, KindsLoadAnyPathFromTheirOwnFiles) {
    dir.Write("Monsters/Slime.recipe", "green cube");
    int made = 0;
    // A kind's loader receives the path without an extension and looks for its own files.
    // Returning null means not found, which Load logs; made counts only the successful loads.
    Resources::RegisterKind<Recipe>([&made](const std::string& path) -> std::unique_ptr<Recipe> {
        auto file = Resources::FindFile(path, {".recipe"});
        if (!file) return nullptr;
        auto recipe = std::make_unique<Recipe>();
        recipe->body = TempDir::Read(file->string());
        ++made;
        return recipe;
    });
    Recipe* slime = Resources::Load<Recipe>("Monsters/Slime");
    ASSERT_NE(slime, nullptr);
    EXPECT_EQ(slime->body, "green cube");
    // The asset's name is the last part of the path, without its folders.
    EXPECT_EQ(slime->name, "Slime");
    EXPECT_EQ(Resources::Load<Recipe>("Monsters/Slime"), slime);
    EXPECT_EQ(made, 1);

    // The same path as another kind is another object.
    dir.Write("Monsters/Slime.txt", "notes on slimes");
    // The cache tells assets apart by kind as well as path, so loading the text leaves the recipe
    // in place.
    EXPECT_EQ(Resources::Load<TextAsset>("Monsters/Slime")->text, "notes on slimes");
    EXPECT_EQ(Resources::Load<Recipe>("Monsters/Slime"), slime);

    LogCapture capture;
    EXPECT_EQ(Resources::Load<Recipe>("Monsters/Goblin"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "'Monsters/Goblin' not found"));
}

TEST_F(ResourcesTest, UnloadUnusedKeepsPinnedAndAcquiredAssets) {
    int made = 0;
    for (const char* path : {"GameDataConfig", "icon/a", "icon/b"}) {
        Resources::RegisterLoader(path, [&made] {
            ++made;
            return std::make_unique<ConfigAsset>();
        });
    }
    // Pinning goes by path and may come before the asset is loaded.
    Resources::Pin("GameDataConfig");
    ConfigAsset* config = Resources::Load<ConfigAsset>("GameDataConfig");
    // The shared_ptr from Acquire is what marks icon/a as in use; the plain pointer from Load does
    // not protect icon/b.
    std::shared_ptr<ConfigAsset> held = Resources::Acquire<ConfigAsset>("icon/a");
    Resources::Load<ConfigAsset>("icon/b");
    EXPECT_EQ(made, 3);

    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);  // only icon/b
    EXPECT_EQ(Resources::Load<ConfigAsset>("GameDataConfig"), config);
    EXPECT_EQ(Resources::Load<ConfigAsset>("icon/a"), held.get());
    EXPECT_EQ(made, 3);
    Resources::Load<ConfigAsset>("icon/b");
    EXPECT_EQ(made, 4);

    // An acquired object survives its unloading; the next Load makes a new one.
    EXPECT_TRUE(Resources::Unload("icon/a"));
    held->version = 9;
    // Because held still keeps the old object alive, its address cannot be reused, so different
    // pointers prove a new object.
    EXPECT_NE(Resources::Load<ConfigAsset>("icon/a"), held.get());
    EXPECT_EQ(made, 5);

    held.reset();
    Resources::Unpin("GameDataConfig");
    // The three are the unpinned config, the second icon/a and the reloaded icon/b. The first
    // icon/a had already left the cache and went with held.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 3);
}
