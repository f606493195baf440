/*
 * Checks the whole content before the game may use it, then installs the loaders that serve it.
 * LoadContent works in a fixed order: resource root, settings, table texts, table rules, the files
 * the tables name, the configuration, and last the loaders. The first problem ends the run with
 * its message, so later steps can rely on what earlier ones proved. The texts read for checking
 * are dropped afterwards; the loaders and FillGameDataBase fetch theirs from the resource store
 * again.
 */
#include "scene/Content.h"

#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "data/GameDataBase.h"
#include "data/TableCheck.h"
#include "scene/Backgrounds.h"
#include "scene/CharacterPiece.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/scene3d/ModelRecipe.h"
#include "engine/runtime/Engine.h"
#include "engine/config/Settings.h"
#include "engine/log/Log.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <optional>
#include <set>

namespace {

// The text of a content file, or the message naming the missing file.
std::optional<std::string> ReadContent(std::string_view path, std::string_view shownName, std::string& error) {
    // `error` is written only when the file is absent, so callers look at the returned optional,
    // not at the string.
    if (!engine::Resources::HasText(path)) {
        error = "Content: the file '" + std::string(shownName) + "' is missing from '" +
                engine::Resources::Root().string() + "'";
        return std::nullopt;
    }
    return engine::Resources::LoadText(path);
}

// The error a getter of `settings` added since `before`, if any.
std::optional<std::string> NewError(const engine::Settings& settings, size_t before) {
    // The error list of a Settings object grows as getters fail, so callers note its size first.
    // If it was 2 and is now 3, the newest entry belongs to the calls in between.
    if (settings.Errors().size() > before) return settings.Errors().back();
    return std::nullopt;
}

// gameVersion and updateURL: the shipped defaults, overridden by the player's settings.
std::optional<std::string> ReadDeployment(const engine::Settings& shipped, const engine::Settings* player,
                                          GameDataConfig::Deployment& out) {
    // Filled as a local copy and moved to `out` at the very end, so a failed read leaves the
    // caller's value untouched.
    GameDataConfig::Deployment d;
    // A value of the wrong type keeps the game from starting (it is not replaced by the default).
    using Want = engine::Settings::Want;
    // Both sources are checked before any value is read, so a shipped value of the wrong type is
    // reported even when the player's file overrides it.
    for (const engine::Settings* s : {&shipped, player}) {
        if (s == nullptr) continue;
        if (auto e = s->WrongType("game.version", Want::Int)) return "Content: " + *e;
        if (auto e = s->WrongType("game.updateURL", Want::Text)) return "Content: " + *e;
    }
    const size_t shippedErrors = shipped.Errors().size();
    // Kept as long long until the range check below; narrowing to int first could turn a number
    // above INT_MAX into one that looks valid.
    long long version = shipped.GetInt("game.version", d.gameVersion);
    d.updateURL = shipped.GetString("game.updateURL", d.updateURL);
    if (auto e = NewError(shipped, shippedErrors)) return "Content: " + *e;
    if (player) {
        const size_t playerErrors = player->Errors().size();
        // `version` already holds the shipped value here, so a player's file without this key
        // leaves it in force. The address below works the same way.
        if (player->Has("game.version")) version = player->GetInt("game.version", version);
        if (player->Has("game.updateURL")) d.updateURL = player->GetString("game.updateURL", d.updateURL);
        if (auto e = NewError(*player, playerErrors)) return "Content: " + *e;
    }
    if (version < 0 || version > INT_MAX) {
        return "Content: the setting 'game.version' is " + std::to_string(version) + "; it must be a whole number from 0 to " +
               std::to_string(INT_MAX);
    }
    d.gameVersion = static_cast<int>(version);
    // The update page is opened with the desktop's handler: only a web address is acceptable.
    if (!d.updateURL.empty() && !d.updateURL.starts_with("https://") && !d.updateURL.starts_with("http://")) {
        return "Content: the setting 'game.updateURL' (\"" + d.updateURL +
               "\") must be empty or a web address starting with https:// or http://";
    }
    out = std::move(d);
    return std::nullopt;
}

// Every model and picture the tables name, loaded as the game will load it: the first one that
// cannot be used, named with the row that names it. The tables have passed their check.
std::string CheckNamedFiles(std::string_view monsterDB, std::string_view itemDB, std::string_view artifactDB,
                            std::string_view weapons) {
    // Must come before the first ModelRecipe::Check.
    engine::RegisterEngineAssetKinds();   // a recipe may hold others, loaded as models
    std::set<std::string> seen;
    auto model = [&](const std::string& path, const std::string& where) -> std::string {
        // A path is checked once, however many rows name it; a repeat counts as passed because a
        // failure would already have ended the whole check. The prefix keeps a model and a picture
        // with the same path apart.
        if (!seen.insert("model:" + path).second) return {};
        const std::string problem = engine::ModelRecipe::Check(path);
        if (problem.empty()) return {};
        return "Content: the model '" + path + "' named by " + where + " cannot be used: " + problem;
    };
    auto picture = [&](const std::string& path, const std::string& where) -> std::string {
        if (!seen.insert("picture:" + path).second) return {};
        const auto file = engine::Resources::FindFile(path, {".png"});
        if (!file) {
            return "Content: the picture '" + path + ".png' named by " + where + " is missing from '" +
                   engine::Resources::Root().string() + "'";
        }
        // Being present is not enough: the size must also be readable from the file as a PNG.
        if (!engine::ReadPngSize(*file)) return "Content: the picture '" + file->string() + "' named by " + where + " is not a readable PNG";
        return {};
    };
    using nlohmann::json;
    // With exceptions turned off, a text that does not parse gives a discarded value instead of
    // throwing. The table check has run on these same texts before this function is called.
    const json monsters = json::parse(monsterDB, nullptr, false);
    const json items = json::parse(itemDB, nullptr, false);
    const json artifacts = json::parse(artifactDB, nullptr, false);
    const json weaponList = json::parse(weapons, nullptr, false);
    // A field that is absent or not a string comes out as an empty path instead of throwing.
    auto text = [](const json& row, const char* field) {
        const auto it = row.find(field);
        return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    std::size_t row = 0;
    for (const json& r : monsters) {
        ++row;
        const std::string where = "monsterDB row " + std::to_string(row);
        if (auto e = model(text(r, "monsterModel"), where); !e.empty()) return e;
        // The stage select shows the stage's thumbnail.
        const std::size_t stage = row - 1;
        // Ten stages make a chapter, and both numbers in the name start at 1: row 10 is stage
        // index 9 and gives "1-10", row 11 is index 10 and gives "2-1".
        if (auto e = picture("stage_thumb/" + std::to_string(stage / 10 + 1) + "-" + std::to_string(stage % 10 + 1),
                             "the stage list (stage " + std::to_string(row) + ")");
            !e.empty())
            return e;
    }
    row = 0;
    for (const json& r : items) {
        ++row;
        if (auto e = picture(text(r, "icon"), "itemDB row " + std::to_string(row)); !e.empty()) return e;
    }
    row = 0;
    for (const json& r : artifacts) {
        ++row;
        const std::string where = "artifactDB row " + std::to_string(row);
        const std::string path = text(r, "modelPath");
        // A pet's modelPath is relative to "Monsters/", while other categories give the full
        // resource path. Both share the `seen` set with the monster rows, so a model used by both
        // is checked once.
        if (auto e = model(text(r, "category") == "pet" ? "Monsters/" + path : path, where); !e.empty()) return e;
        if (auto e = picture(text(r, "icon"), where); !e.empty()) return e;
    }
    // The models the main scene itself is built from.
    if (auto e = model(HERO_MODEL, "the main scene (the hero)"); !e.empty()) return e;
    for (const std::string& path : BackgroundModelPaths())
        if (auto e = model(path, "the main scene (the battlefield)"); !e.empty()) return e;
    row = 0;
    // at() throws on a missing key, so the list is entered only after this test.
    if (weaponList.is_object() && weaponList.contains("myWeapons")) {
        for (const json& w : weaponList.at("myWeapons")) {
            ++row;
            if (auto e = model(text(w, "weaponModel"), "the weapon list, entry " + std::to_string(row)); !e.empty()) return e;
        }
    }
    return {};
}

// Drops the two assets loaded earlier, so the next request goes through the new loaders and picks
// up the new deployment values.
void RegisterAssetLoaders(const GameDataConfig::Deployment& deployment) {
    GameDataConfig::Dispose();
    WeaponDataScriptAble::Dispose();
    // The deployment is captured by value because the loader runs after LoadContent has returned
    // and its local copy is gone. A text that is missing or does not read yields a null asset;
    // only the second case is logged here.
    engine::Resources::RegisterLoader(GameDataConfig::ResourceName(), [deployment]() -> std::unique_ptr<engine::Asset> {
        auto text = engine::Resources::LoadText(contentpath::GAME_DATA_CONFIG);
        if (!text) return nullptr;
        std::string error;
        auto config = GameDataConfig::Read(*text, deployment, error);
        if (!config) engine::Log::Error("{}", error);
        return config;
    });
    engine::Resources::RegisterLoader(WeaponDataScriptAble::ResourceName(), []() -> std::unique_ptr<engine::Asset> {
        auto text = engine::Resources::LoadText(contentpath::WEAPONS);
        if (!text) return nullptr;
        std::string error;
        auto weapons = WeaponDataScriptAble::Read(*text, error);
        if (!weapons) engine::Log::Error("{}", error);
        return weapons;
    });
}

}  // namespace

ContentResult LoadContent(const ContentOptions& options) {
    std::error_code ec;
    // The error_code overload reports an unreadable path as false instead of throwing, so it ends
    // in the same message as a missing folder.
    if (!std::filesystem::is_directory(options.assetsRoot, ec)) {
        return {"Content: the content folder '" + options.assetsRoot.string() + "' does not exist"};
    }
    // ReadContent looks files up under this root, so it has to be set before the first read.
    engine::Resources::SetRoot(options.assetsRoot);
    std::string error;

    auto settingsText = ReadContent(contentpath::SETTINGS, contentpath::SETTINGS, error);
    if (!settingsText) return {error};
    engine::Settings shipped;
    const std::string settingsFile = (options.assetsRoot / contentpath::SETTINGS).string();
    if (auto e = shipped.Parse(*settingsText, settingsFile)) return {"Content: " + *e};
    GameDataConfig::Deployment deployment;
    if (auto e = ReadDeployment(shipped, options.settings, deployment)) return {*e};

    struct Text {
        const char* path;
        std::string text;
    };
    // The order matters: the calls below pick the texts by index, 0 for monsterDB up to 7 for
    // GameDataConfig. A new entry in the middle would shift every index after it.
    Text texts[] = {{contentpath::MONSTER_DB, {}}, {contentpath::UPGRADE_DB, {}},  {contentpath::ITEM_DB, {}},
                    {contentpath::ITEM_UPGRADE_TABLE, {}}, {contentpath::ARTIFACT_DB, {}}, {contentpath::MISSION_DB, {}},
                    {contentpath::WEAPONS, {}},    {contentpath::GAME_DATA_CONFIG, {}}};
    for (Text& t : texts) {
        auto text = ReadContent(t.path, std::string(t.path) + ".json", error);
        if (!text) return {error};
        t.text = std::move(*text);
    }
    const TableCheckResult check = CheckTables(GameTableTexts{.monsterDB = texts[0].text,
                                                              .upgradeDB = texts[1].text,
                                                              .itemDB = texts[2].text,
                                                              .itemUpgaradeTable = texts[3].text,
                                                              .artifactDB = texts[4].text,
                                                              .missionDB = texts[5].text,
                                                              .weapons = texts[6].text});
    if (!check.ok()) return {check.message};
    // Runs after the table rules because it walks the rows without checking their structure again.
    if (std::string e = CheckNamedFiles(texts[0].text, texts[2].text, texts[4].text, texts[6].text); !e.empty()) return {e};
    // Only the success of this read counts and its result is discarded; the loader reads the file
    // again when the asset is requested.
    if (!GameDataConfig::Read(texts[7].text, deployment, error)) return {error};

    // Left until everything has passed, so a failed check does not replace the loaders or drop
    // assets already loaded. The resource root has changed by then even if a check fails.
    RegisterAssetLoaders(deployment);
    return {};
}

void FillGameDataBase(GameDataBase& db) {
    const std::pair<const char*, std::string*> tables[] = {
        {contentpath::MONSTER_DB, &db.monsterDB},
        {contentpath::UPGRADE_DB, &db.upgradeDB},
        {contentpath::ITEM_DB, &db.itemDB},
        {contentpath::ITEM_UPGRADE_TABLE, &db.itemUpgaradeTable},
        {contentpath::ARTIFACT_DB, &db.artifactDB},
    };
    for (const auto& [path, text] : tables) {
        // A table that cannot be loaded leaves its string in `db` as it was.
        if (auto* asset = engine::Resources::Load<engine::TextAsset>(path)) *text = asset->text;
    }
}
