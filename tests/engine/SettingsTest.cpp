/*
 * Checks how settings are read from TOML, how values set in code lie on top of the file, and where
 * the program's folders and files are found. Load and Parse return std::nullopt on success and an
 * error text otherwise. The getters hand back the given default when a key is missing or has the
 * wrong type, and a wrong type is also logged and collected in Errors. The Paths test changes
 * environment variables and overrides shared by the whole process, so it clears the overrides
 * before it ends.
 */
#include "engine/config/Paths.h"
#include "engine/config/Settings.h"

#include "TestSupport.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

using engine::LogCapture;
using engine::LogLevel;
using engine::Settings;
using enginetest::EnvVar;
using enginetest::TempDir;
namespace Paths = engine::Paths;

TEST(Settings, ReadsTypedValuesByDottedKey) {
    TempDir dir;
    const std::string file = dir.Write("myriad.toml", R"(
# deployment of the test machine
[game]
updateURL = "https://example.org/myriad/업데이트"
version = 12
fullscreen = true
uiScale = 1.25
volume = 1

[online.database]
url = "http://127.0.0.1:8765"
)");
    Settings settings;
    ASSERT_EQ(settings.Load(file), std::nullopt);
    EXPECT_EQ(settings.file(), file);
    EXPECT_EQ(settings.GetString("game.updateURL", ""), "https://example.org/myriad/업데이트");
    EXPECT_EQ(settings.GetInt("game.version", 0), 12);
    EXPECT_TRUE(settings.GetBool("game.fullscreen", false));
    EXPECT_DOUBLE_EQ(settings.GetDouble("game.uiScale", 0), 1.25);
    EXPECT_DOUBLE_EQ(settings.GetDouble("game.volume", 0), 1.0);  // a whole number serves as a number
    EXPECT_EQ(settings.GetString("online.database.url"), "http://127.0.0.1:8765");
    // Has is true for a whole table as well, not just for a single value.
    EXPECT_TRUE(settings.Has("online.database"));

    // Keys that are not there give the defaults, without any error.
    LogCapture capture;
    EXPECT_EQ(settings.GetString("game.nothing", "dflt"), "dflt");
    EXPECT_EQ(settings.GetInt("nothing.at.all", -1), -1);
    EXPECT_FALSE(settings.Has("game.nothing"));
    EXPECT_TRUE(settings.Errors().empty());
    EXPECT_TRUE(capture.entries().empty());
}

TEST(Settings, AMissingFileMeansDefaults) {
    TempDir dir;
    Settings settings;
    // Even the folder is missing, and this still counts as success; only a file that exists but
    // cannot be used is an error.
    EXPECT_EQ(settings.Load(dir.File("absent/myriad.toml")), std::nullopt);
    EXPECT_EQ(settings.GetString("game.updateURL", "https://default"), "https://default");
    EXPECT_FALSE(settings.GetBool("game.fullscreen"));
}

TEST(Settings, AMalformedFileIsOneErrorWithFileAndLine) {
    TempDir dir;
    // The fault, a doubled equals sign, is on the third line. The valid updateURL before it is
    // there to show that not even the good part of a broken file is kept.
    const std::string file = dir.Write("myriad.toml", "[game]\nupdateURL = \"fine\"\nversion = = 3\n");
    Settings settings;
    const auto error = settings.Load(file);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(file), std::string::npos) << *error;
    EXPECT_NE(error->find("line 3"), std::string::npos) << *error;
    // Nothing of a broken file is used.
    EXPECT_EQ(settings.GetString("game.updateURL", "dflt"), "dflt");

    // Loading a good file afterwards replaces it.
    EXPECT_EQ(settings.Load(dir.Write("good.toml", "[game]\nversion = 4\n")), std::nullopt);
    EXPECT_EQ(settings.GetInt("game.version"), 4);

    // A folder of that name exists but cannot be read as a file, so unlike a missing path it gives
    // an error.
    std::filesystem::create_directories(dir.path() / "folder.toml");
    EXPECT_TRUE(settings.Load(dir.File("folder.toml")));
}

TEST(Settings, WrongTypesAreErrorsNamingKeyAndType) {
    Settings settings;
    // Parsing succeeds, because the text is valid TOML. Types are checked only when a getter asks
    // for a value, so the errors appear further down.
    ASSERT_EQ(settings.Parse("[game]\nversion = \"12\"\nupdateURL = 5\nfullscreen = 1\nuiScale = \"big\"\nwhen = 2024-01-01\n", "test.toml"),
              std::nullopt);
    struct Case { const char* key; const char* expected; };
    const Case cases[] = {
        {"game.version", "should be a whole number but is a text"},
        {"game.updateURL", "should be a text but is a whole number"},
        {"game.fullscreen", "should be true or false but is a whole number"},
        {"game.uiScale", "should be a number but is a text"},
        {"game.when", "should be a text but is a date"},
    };
    LogCapture capture;
    EXPECT_EQ(settings.GetInt("game.version", 7), 7);
    EXPECT_EQ(settings.GetString("game.updateURL", "u"), "u");
    EXPECT_TRUE(settings.GetBool("game.fullscreen", true));
    EXPECT_DOUBLE_EQ(settings.GetDouble("game.uiScale", 2.0), 2.0);
    EXPECT_EQ(settings.GetString("game.when", "w"), "w");
    // A table asked for as text is a wrong type too. It is not among the cases, which makes six
    // errors in all: five cases and this one.
    EXPECT_EQ(settings.GetString("game", "table"), "table");
    for (const Case& c : cases) {
        EXPECT_TRUE(capture.Contains(LogLevel::Error, std::string("'") + c.key + "' in 'test.toml' " + c.expected)) << c.key;
    }
    EXPECT_EQ(settings.Errors().size(), 6u);
    settings.GetInt("game.version", 7);  // asked again: no second line
    EXPECT_EQ(settings.Errors().size(), 6u);
    EXPECT_EQ(capture.Count(LogLevel::Error, "'game.version'"), 1);
}

// For a caller that refuses a value of the wrong type (the game's start): the problem, without a
// log line claiming that the default is used.
TEST(Settings, WrongTypeNamesTheProblemWithoutUsingTheDefault) {
    Settings settings;
    ASSERT_EQ(settings.Parse("[game]\nversion = \"x\"\nupdateURL = \"https://a\"\n", "test.toml"), std::nullopt);
    // The whole number 1 does not pass for true. The message names the origin of the value, here
    // the override and not the file.
    settings.Set("game.fullscreen", 1);
    using Want = Settings::Want;
    LogCapture capture;
    // WrongType returns the message the getters would log, but leaves the log and Errors
    // untouched, as the last two checks show.
    EXPECT_EQ(settings.WrongType("game.version", Want::Int), "Setting 'game.version' in 'test.toml' should be a whole number but is a text");
    EXPECT_EQ(settings.WrongType("game.fullscreen", Want::Bool),
              "Setting 'game.fullscreen' (set on top of the file) should be true or false but is a whole number");
    EXPECT_EQ(settings.WrongType("game.updateURL", Want::Text), std::nullopt);
    // A missing key is not a wrong type, so a caller that insists on a value has to test for its
    // presence separately.
    EXPECT_EQ(settings.WrongType("game.missing", Want::Int), std::nullopt);
    EXPECT_EQ(settings.WrongType("game.fullscreen", Want::Number), std::nullopt) << "a whole number serves as a number";
    EXPECT_TRUE(capture.entries().empty());
    EXPECT_TRUE(settings.Errors().empty());
}

TEST(Settings, OverridesWinOverTheFile) {
    Settings settings;
    ASSERT_EQ(settings.Parse("[game]\nupdateURL = \"from file\"\nversion = 1\n", "test.toml"), std::nullopt);
    settings.Set("game.updateURL", "from flag");
    settings.Set("game.version", 2);
    settings.Set("game.fullscreen", true);
    settings.Set("game.uiScale", 0.5);
    // This key has no table in the parsed file; an override can bring in a key the file knows
    // nothing of.
    settings.Set("only.flag", std::string("x"));
    EXPECT_EQ(settings.GetString("game.updateURL"), "from flag");
    EXPECT_EQ(settings.GetInt("game.version"), 2);
    EXPECT_TRUE(settings.GetBool("game.fullscreen"));
    EXPECT_DOUBLE_EQ(settings.GetDouble("game.uiScale"), 0.5);
    EXPECT_DOUBLE_EQ(settings.GetDouble("game.version"), 2.0);
    EXPECT_EQ(settings.GetString("only.flag"), "x");
    EXPECT_TRUE(settings.Has("only.flag"));

    // Overrides stay when the file is read again; a flag of the wrong type is reported too.
    ASSERT_EQ(settings.Parse("[game]\nupdateURL = \"again\"\n", "test.toml"), std::nullopt);
    // Parse replaces the values of the file only. The override is kept apart and still hides the
    // new "again".
    EXPECT_EQ(settings.GetString("game.updateURL"), "from flag");
    LogCapture capture;
    // The override holds the number 2, so asking for text gives the default "d".
    EXPECT_EQ(settings.GetString("game.version", "d"), "d");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "'game.version' (set on top of the file) should be a text"));
}

TEST(Paths, FollowTheXdgFoldersAndOverrides) {
    // The first three fields are values for the environment, where nullptr leaves the variable
    // unset; the last two are the expected results.
    struct Case { const char* xdgData; const char* xdgConfig; const char* home; const char* data; const char* config; };
    // An empty or relative XDG value is treated like an unset one. With "relative/data" and the
    // home /home/p, the data folder is /home/p/.local/share/myriad.
    const Case cases[] = {
        {"/xdg/data", "/xdg/config", "/home/p", "/xdg/data/myriad", "/xdg/config/myriad/myriad.toml"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/myriad", "/home/p/.config/myriad/myriad.toml"},
        {"", "", "/home/p", "/home/p/.local/share/myriad", "/home/p/.config/myriad/myriad.toml"},
        {"relative/data", "relative", "/home/p", "/home/p/.local/share/myriad", "/home/p/.config/myriad/myriad.toml"},
    };
    for (const Case& c : cases) {
        EnvVar data("XDG_DATA_HOME", c.xdgData), config("XDG_CONFIG_HOME", c.xdgConfig), home("HOME", c.home);
        EXPECT_EQ(Paths::DataDir(), c.data);
        EXPECT_EQ(Paths::ConfigFile(), c.config);
    }
    {
        EnvVar home("HOME", nullptr), data("XDG_DATA_HOME", nullptr);
        EXPECT_FALSE(Paths::DataDir().empty());  // the account's home folder
        EXPECT_TRUE(Paths::DataDir().is_absolute());
    }
    EnvVar data("XDG_DATA_HOME", "/xdg/data");
    // An explicit folder wins over the XDG variable set just above. The prefs and log files follow
    // the data folder, while the config file has an override of its own.
    Paths::SetDataDir("/tmp/run-1");
    Paths::SetConfigFile("/tmp/run-1.toml");
    EXPECT_EQ(Paths::DataDir(), "/tmp/run-1");
    EXPECT_EQ(Paths::PrefsFile(), "/tmp/run-1/prefs.sqlite3");
    EXPECT_EQ(Paths::LogFile(), "/tmp/run-1/myriad.log");
    EXPECT_EQ(Paths::ConfigFile(), "/tmp/run-1.toml");
    // An empty path removes the override. Without these two calls the paths would leak into later
    // tests of the same process.
    Paths::SetDataDir({});
    Paths::SetConfigFile({});
    EXPECT_EQ(Paths::DataDir(), "/xdg/data/myriad");
}
