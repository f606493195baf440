#include "scene/Content.h"

#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "data/GameDataBase.h"
#include "data/TableCheck.h"
#include "engine/assets/Resources.h"
#include "engine/config/Settings.h"
#include "engine/log/Log.h"

#include <climits>
#include <optional>

namespace {

// The text of a content file, or the message naming the missing file.
std::optional<std::string> ReadContent(std::string_view path, std::string_view shownName, std::string& error) {
    if (!engine::Resources::HasText(path)) {
        error = "Content: the file '" + std::string(shownName) + "' is missing from '" +
                engine::Resources::Root().string() + "'";
        return std::nullopt;
    }
    return engine::Resources::LoadText(path);
}

// The error a getter of `settings` added since `before`, if any.
std::optional<std::string> NewError(const engine::Settings& settings, size_t before) {
    if (settings.Errors().size() > before) return settings.Errors().back();
    return std::nullopt;
}

// gameVersion and updateURL: the shipped defaults, overridden by the player's settings.
std::optional<std::string> ReadDeployment(const engine::Settings& shipped, const engine::Settings* player,
                                          GameDataConfig::Deployment& out) {
    GameDataConfig::Deployment d;
    const size_t shippedErrors = shipped.Errors().size();
    long long version = shipped.GetInt("game.version", d.gameVersion);
    d.updateURL = shipped.GetString("game.updateURL", d.updateURL);
    if (auto e = NewError(shipped, shippedErrors)) return "Content: " + *e;
    if (player) {
        const size_t playerErrors = player->Errors().size();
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

void RegisterAssetLoaders(const GameDataConfig::Deployment& deployment) {
    GameDataConfig::Dispose();
    WeaponDataScriptAble::Dispose();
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
    if (!std::filesystem::is_directory(options.assetsRoot, ec)) {
        return {"Content: the content folder '" + options.assetsRoot.string() + "' does not exist"};
    }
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
    if (!GameDataConfig::Read(texts[7].text, deployment, error)) return {error};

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
        if (auto* asset = engine::Resources::Load<engine::TextAsset>(path)) *text = asset->text;
    }
}
