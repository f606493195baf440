/*
 * Parses TOML text into a tree and answers typed lookups by dotted key, with overrides on top.
 * Load reads the file and hands its text to Parse, which fills table_; the typed getters all go
 * through Find, which picks the source of a value and checks its type. A mismatch is either
 * returned as text through WrongType or logged and kept in errors_. Const getters can therefore
 * change errors_, and nothing here locks, so use from several threads needs a lock outside.
 */
#include "engine/config/Settings.h"

#include "engine/log/Log.h"

#include <toml++/toml.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {
namespace {

const char* Describe(toml::node_type type) {
    switch (type) {
        case toml::node_type::string: return "a text";
        case toml::node_type::integer: return "a whole number";
        case toml::node_type::floating_point: return "a number with decimals";
        case toml::node_type::boolean: return "true or false";
        case toml::node_type::table: return "a table";
        case toml::node_type::array: return "an array";
        case toml::node_type::date: return "a date";
        case toml::node_type::time: return "a time";
        case toml::node_type::date_time: return "a date and time";
        case toml::node_type::none: break;
    }
    return "nothing";
}

// The cases follow the order of the alternatives in Value; reordering the variant means changing
// this and the `wanted` index in Find.
const char* DescribeValue(const std::variant<std::string, long long, bool, double>& v) {
    switch (v.index()) {
        case 0: return "a text";
        case 1: return "a whole number";
        case 2: return "true or false";
        default: return "a number with decimals";
    }
}

}  // namespace

struct Settings::File {
    toml::table root;
};

// These are defaulted here rather than in the header because destroying the unique_ptr needs File
// to be a complete type.
Settings::Settings() = default;
Settings::~Settings() = default;
Settings::Settings(Settings&&) noexcept = default;
Settings& Settings::operator=(Settings&&) noexcept = default;

std::optional<std::string> Settings::Load(const std::filesystem::path& file) {
    // Dropped before anything can fail, so a missing or unreadable file leaves no values from an
    // earlier load. Overrides and recorded errors stay.
    table_.reset();
    file_ = file;
    origin_ = file.string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    // On Linux a folder can be opened for reading and fail only at the first read, so it is caught
    // here with its own message.
    if (std::filesystem::is_directory(file, ec)) return "Settings file '" + origin_ + "' is a folder, not a file";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "Settings file '" + origin_ + "' cannot be read";
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(text, origin_);
}

std::optional<std::string> Settings::Parse(std::string_view text, std::string_view origin) {
    table_.reset();
    origin_ = std::string(origin);  // `origin` may view the old value: use only origin_ from here
    try {
        // A parse error is thrown before the assignment, so table_ stays null and no part of a
        // malformed text is kept.
        table_ = std::make_unique<File>(File{toml::parse(text, origin_)});
    } catch (const toml::parse_error& e) {
        const auto& where = e.source().begin;
        return "Settings file '" + origin_ + "', line " + std::to_string(where.line) + ", column " +
               std::to_string(where.column) + ": " + std::string(e.description());
    }
    return std::nullopt;
}

// Gives the value under `key` when it fits `want`, and nothing when it is absent or of another
// type; only the second case produces a message. An override hides the file even when its type is
// wrong: after Set("a.b", "5"), GetInt("a.b") gives the default although the file may hold 5.
std::optional<Settings::Value> Settings::Find(std::string_view key, Want want, std::string* problem) const {
    Value value;
    bool fromFile = false;
    // Overrides match the exact text of the key, while the file's key is followed as a path
    // through its tables.
    if (auto it = overrides_.find(std::string(key)); it != overrides_.end()) {
        value = it->second;
    } else {
        fromFile = true;
        if (table_ == nullptr) return std::nullopt;
        const toml::node* node = table_->root.at_path(key).node();
        if (node == nullptr) return std::nullopt;
        // value_exact does no conversion, so 1 is not taken for true nor 2.0 for a whole number.
        // Tables, arrays and dates match none of these and end in the last branch.
        if (auto s = node->value_exact<std::string>()) value = *s;
        else if (auto i = node->value_exact<int64_t>()) value = static_cast<long long>(*i);
        else if (auto b = node->value_exact<bool>()) value = *b;
        else if (auto d = node->value_exact<double>()) value = *d;
        else {
            if (problem) *problem = WrongTypeText(key, want, Describe(node->type()), true);
            else ReportWrongType(key, want, Describe(node->type()), true);
            return std::nullopt;
        }
    }
    // A whole number serves where decimals are allowed.
    if (want == Want::Number && std::holds_alternative<long long>(value)) value = static_cast<double>(std::get<long long>(value));
    // The position of the wanted alternative in Value. GetDouble on 3 passes, since the line above
    // made it 3.0 (index 3); GetInt on 3.5 compares index 3 with 1 and is refused.
    const size_t wanted = want == Want::Text ? 0 : want == Want::Int ? 1 : want == Want::Bool ? 2 : 3;
    if (value.index() != wanted) {
        if (problem) *problem = WrongTypeText(key, want, DescribeValue(value), fromFile);
        else ReportWrongType(key, want, DescribeValue(value), fromFile);
        return std::nullopt;
    }
    return value;
}

// Find writes to `problem` only on a mismatch, so an empty text means that the value is absent or
// fits.
std::optional<std::string> Settings::WrongType(std::string_view key, Want want) const {
    std::string problem;
    (void)Find(key, want, &problem);
    if (problem.empty()) return std::nullopt;
    return problem;
}

// Builds, for example: Setting 'a.b' in 'x.toml' should be a whole number but is a text. The
// origin is named only for values that came from the file.
std::string Settings::WrongTypeText(std::string_view key, Want want, std::string_view found, bool fromFile) const {
    const char* expected = want == Want::Text ? "a text" : want == Want::Int ? "a whole number" : want == Want::Bool ? "true or false" : "a number";
    std::string message = "Setting '" + std::string(key) + "'";
    if (!fromFile) message += " (set on top of the file)";
    else if (!origin_.empty()) message += " in '" + origin_ + "'";
    message += " should be " + std::string(expected) + " but is " + std::string(found);
    return message;
}

void Settings::ReportWrongType(std::string_view key, Want want, std::string_view found, bool fromFile) const {
    std::string message = WrongTypeText(key, want, found, fromFile) + "; the default is used";
    // Compared by whole text, so a getter called every frame logs a given mismatch once.
    if (std::find(errors_.begin(), errors_.end(), message) != errors_.end()) return;
    Log::Error("{}", message);
    errors_.push_back(std::move(message));
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
    // std::get cannot throw here or in the getters below: Find returns only a value whose
    // alternative matches `want`.
    if (auto v = Find(key, Want::Text)) return std::get<std::string>(*v);
    return std::string(defaultValue);
}

long long Settings::GetInt(std::string_view key, long long defaultValue) const {
    if (auto v = Find(key, Want::Int)) return std::get<long long>(*v);
    return defaultValue;
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
    if (auto v = Find(key, Want::Bool)) return std::get<bool>(*v);
    return defaultValue;
}

double Settings::GetDouble(std::string_view key, double defaultValue) const {
    if (auto v = Find(key, Want::Number)) return std::get<double>(*v);
    return defaultValue;
}

// Does not look at the type: a table or a value of the wrong type counts too, so a getter may
// still give its default.
bool Settings::Has(std::string_view key) const {
    if (overrides_.count(std::string(key)) != 0) return true;
    return table_ != nullptr && table_->root.at_path(key).node() != nullptr;
}

// Replaces an earlier override of the same key, whatever type that had.
void Settings::Set(std::string_view key, std::string value) { overrides_[std::string(key)] = std::move(value); }
void Settings::Set(std::string_view key, long long value) { overrides_[std::string(key)] = value; }
void Settings::Set(std::string_view key, bool value) { overrides_[std::string(key)] = value; }
void Settings::Set(std::string_view key, double value) { overrides_[std::string(key)] = value; }

}  // namespace engine
