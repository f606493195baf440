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

namespace {

// Length of the well-formed UTF-8 sequence that starts `text` at `i` (a byte of 0x80 or more), or 0
// when it is not one: no overlong forms, no surrogates, nothing past U+10FFFF.
size_t SequenceLength(std::string_view text, size_t i) {
    const auto at = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const auto tail = [](unsigned c) { return c >= 0x80 && c <= 0xBF; };
    const unsigned lead = at(0);
    if (lead >= 0xC2 && lead <= 0xDF) return tail(at(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
        return at(1) >= lo && at(1) <= hi && tail(at(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
        return at(1) >= lo && at(1) <= hi && tail(at(2)) && tail(at(3)) ? 4 : 0;
    }
    return 0;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
    // Written straight into `out`: a save writes a few hundred texts, and a JSON value per text cost
    // more than the rest of the record. The escapes are the JSON library's own, byte for byte; a
    // text that is not well-formed UTF-8 (never one the game writes) is left to the library, which
    // puts U+FFFD in place of the bad bytes.
    const size_t start = out.size();
    out += '"';
    size_t run = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t n = SequenceLength(text, i);
            if (n == 0) {
                out.resize(start);
                out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                return;
            }
            i += n;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(text.data() + run, i - run);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.append(escaped, sizeof escaped);
            }
        }
        run = ++i;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

std::string Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendQuoted(out, text);
    return out;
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

void Write(std::string& out, int v) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, end);
}
void Write(std::string& out, float v) {
    if (!std::isfinite(v)) {
        out += '0';
        return;
    }
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, end);
}
void Write(std::string& out, bool v) { out += v ? "true" : "false"; }
void Write(std::string& out, const std::string& v) { AppendQuoted(out, v); }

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
