#include "records/TableJson.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace tablejson {

std::string FormatFloat(float v) {
    if (!std::isfinite(v)) return "0";  // JSON has no infinities; the tables never hold one
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::string(buf, end);
}

std::string Quote(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ValueText(const nlohmann::json& value) {
    // Arrays and objects are not written out: their text can be as long as the whole input, and
    // writing a deeply nested one would recurse once per level.
    if (value.is_array()) return value.empty() ? "[]" : "[...]";
    if (value.is_object()) return value.empty() ? "{}" : "{...}";
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool Read(const nlohmann::json& v, int& out, std::string& problem) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<unsigned long long>();
            if (u <= static_cast<unsigned long long>(INT_MAX)) {
                out = static_cast<int>(u);
                return true;
            }
        } else {
            auto s = v.get<long long>();
            if (s >= INT_MIN && s <= INT_MAX) {
                out = static_cast<int>(s);
                return true;
            }
        }
        problem = "expected a whole number within the int range, found " + ValueText(v);
        return false;
    }
    problem = "expected a whole number, found " + ValueText(v);
    return false;
}

bool Read(const nlohmann::json& v, float& out, std::string& problem) {
    if (v.is_number()) {
        double d = v.get<double>();
        // Checked before the conversion: a double beyond the float range has no float value.
        if (std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())) {
            out = static_cast<float>(d);
            return true;
        }
        problem = "the number " + ValueText(v) + " is out of range";
        return false;
    }
    problem = "expected a number, found " + ValueText(v);
    return false;
}

bool Read(const nlohmann::json& v, bool& out, std::string& problem) {
    if (v.is_boolean()) {
        out = v.get<bool>();
        return true;
    }
    problem = "expected true or false, found " + ValueText(v);
    return false;
}

bool Read(const nlohmann::json& v, std::string& out, std::string& problem) {
    if (v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    problem = "expected a text, found " + ValueText(v);
    return false;
}

void Write(std::string& out, int v) { out += std::to_string(v); }
void Write(std::string& out, float v) { out += FormatFloat(v); }
void Write(std::string& out, bool v) { out += v ? "true" : "false"; }
void Write(std::string& out, const std::string& v) { out += Quote(v); }

bool ParseDocument(std::string_view text, std::string_view table, nlohmann::json& doc, std::string& error) {
    try {
        doc = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // what() reads "[json.exception.parse_error.101] parse error at line 3, column 14: ..."
        std::string what = e.what();
        if (auto at = what.find("] "); at != std::string::npos && what.starts_with("[json.exception")) {
            what.erase(0, at + 2);
        }
        error = std::string(table) + ": not valid JSON (" + what + ")";
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1e999") is refused by the parser as out of range.
        std::string what = e.what();
        if (auto at = what.find("] "); at != std::string::npos && what.starts_with("[json.exception")) {
            what.erase(0, at + 2);
        }
        error = std::string(table) + ": not readable JSON (" + what + ")";
        return false;
    }
}

}  // namespace tablejson
