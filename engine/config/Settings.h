// Deployment settings: a TOML file (myriad.toml) read once at start-up, with values that the command
// line sets on top. Values are reached by dotted key ("game.updateURL" is updateURL in [game]).
//
//   engine::Settings settings;
//   if (auto error = settings.Load(engine::Paths::ConfigFile())) { report *error; decide }
//   settings.Set("game.updateURL", flagValue);         // a flag wins over the file
//   std::string url = settings.GetString("game.updateURL", "");
//
// A missing file is no error: every getter gives its default. A malformed file is one error naming
// the file, line and column; the settings then hold nothing from it. A value of the wrong type is
// never replaced by the default in silence: the getter logs an error naming the key and the type it
// expects, records it in Errors(), and only then gives the default. A whole number is accepted where
// a number with decimals is expected.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Settings {
public:
    Settings();
    ~Settings();
    Settings(Settings&&) noexcept;
    Settings& operator=(Settings&&) noexcept;

    // Reads `file`, replacing what an earlier Load read (overrides stay). Returns the error text when
    // the file exists but cannot be read or is not valid TOML; nothing when it was read or is missing.
    std::optional<std::string> Load(const std::filesystem::path& file);
    // Reads TOML text; `origin` names it in errors.
    std::optional<std::string> Parse(std::string_view text, std::string_view origin);

    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    long long GetInt(std::string_view key, long long defaultValue = 0) const;
    bool GetBool(std::string_view key, bool defaultValue = false) const;
    double GetDouble(std::string_view key, double defaultValue = 0) const;
    // Whether a value is set for `key`, by the file or by Set.
    bool Has(std::string_view key) const;

    // Values that win over the file (command-line flags).
    void Set(std::string_view key, std::string value);
    void Set(std::string_view key, const char* value) { Set(key, std::string(value)); }
    void Set(std::string_view key, long long value);
    void Set(std::string_view key, int value) { Set(key, static_cast<long long>(value)); }
    void Set(std::string_view key, bool value);
    void Set(std::string_view key, double value);

    // The types a getter wants.
    enum class Want { Text, Int, Bool, Number };
    // What a getter wanting `want` would find wrong with the value under `key` (a value of another
    // type), without logging or recording it: for a caller that refuses such a value rather than
    // taking the default. Nothing when the value is absent or fits.
    std::optional<std::string> WrongType(std::string_view key, Want want) const;

    // The wrong-type errors the getters met so far, one per key.
    const std::vector<std::string>& Errors() const { return errors_; }
    // The file last loaded (empty when none).
    const std::filesystem::path& file() const { return file_; }

private:
    using Value = std::variant<std::string, long long, bool, double>;
    // `problem`: given, a wrong type is described there instead of being logged and recorded.
    std::optional<Value> Find(std::string_view key, Want want, std::string* problem = nullptr) const;
    std::string WrongTypeText(std::string_view key, Want want, std::string_view found, bool fromFile) const;
    void ReportWrongType(std::string_view key, Want want, std::string_view found, bool fromFile) const;

    struct File;  // the parsed TOML document
    std::unique_ptr<File> table_;
    std::filesystem::path file_;
    std::string origin_;
    std::unordered_map<std::string, Value> overrides_;
    mutable std::vector<std::string> errors_;
};

}  // namespace engine
