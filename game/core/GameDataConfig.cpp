/*
 * Turns grade numbers into display names and builds the configuration from JSON plus deployment
 * values. Read parses the text, checks the root, refuses unknown members, then reads and checks
 * the buffs in turn. The first failure sets the error and returns nullptr; the partly filled
 * object is freed by its unique_ptr.
 */
#include "core/GameDataConfig.h"

#include "records/TableJson.h"

#include <utility>

std::string GameDataConfig::GradeName(int grade) {
    // Grade 0 gives "-" and 14 gives "X", while -1 fails the range test and comes back as "-1".
    if (grade >= 0 && static_cast<size_t>(grade) < GRADE_STRING.size()) return std::string(GRADE_STRING[grade]);
    return std::to_string(grade);
}

std::unique_ptr<GameDataConfig> GameDataConfig::Read(std::string_view json, const Deployment& deployment,
                                                     std::string& error) {
    const std::string table = "GameDataConfig";
    nlohmann::json doc;
    if (!tablejson::ParseDocument(json, table, doc, error)) return nullptr;
    if (!doc.is_object()) {
        error = table + ": expected a JSON object with the four buffs";
        return nullptr;
    }
    auto config = std::make_unique<GameDataConfig>();
    config->gameVersion = deployment.gameVersion;
    config->updateURL = deployment.updateURL;
    // The pointers lead into the object being built, so both loops below share one list of names.
    const std::pair<const char*, ActiveBuffInfo*> buffs[] = {
        {"Buff_Fever", &config->Buff_Fever},
        {"Buff_ATK", &config->Buff_ATK},
        {"Buff_GOLD", &config->Buff_GOLD},
        {"Buff_SPEED", &config->Buff_SPEED},
    };
    // This pass comes first so that a misspelt "Buff_Atk" is reported as unknown, not as a missing
    // "Buff_ATK".
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool known = false;
        for (const auto& [name, buff] : buffs) known = known || it.key() == name;
        if (!known) {
            error = table + ": unknown member \"" + it.key() + "\"";
            return nullptr;
        }
    }
    for (const auto& [name, buff] : buffs) {
        const std::string label = table + " " + name;
        auto it = doc.find(name);
        if (it == doc.end()) {
            error = label + " is missing";
            return nullptr;
        }
        if (!it->is_object()) {
            error = label + ": expected a JSON object, found " + tablejson::ValueText(*it);
            return nullptr;
        }
        ActiveBuffInfo read;
        if (!tablejson::ReadFields(*it, read, label, error, TableReadOptions{.strictKeys = true})) return nullptr;
        // Written as a negation so that NaN is refused too; `duration <= 0` would let it through.
        if (!(read.duration > 0)) {
            error = label + ": field \"duration\": " + tablejson::FormatFloat(read.duration) + " must be greater than 0";
            return nullptr;
        }
        *buff = read;
    }
    return config;
}
