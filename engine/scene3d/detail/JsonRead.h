// Strict readers for the scene3d data files (model recipes, animator controllers): every fault is an
// error naming the file and the field, thrown as JsonFault and turned into the loader's message.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::detail {

using json = nlohmann::json;

// A type of its own lets a loader catch data faults separately from other runtime errors.
struct JsonFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Never returns, so readers can use a value straight after their check.
[[noreturn]] inline void Fail(const std::string& where, const std::string& what) {
    throw JsonFault(where + ": " + what);
}

// Rejects unknown fields, which catches misspelt names; it does not report missing ones.
inline void CheckKeys(const json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) Fail(where, "expected an object");
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || it.key() == a;
        if (!known) Fail(where + "." + it.key(), "unknown field");
    }
}

inline float Number(const json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "expected a number");
    const double d = j.get<double>();
    // Checked as a double, before narrowing to float. Both 1e6 and -1e6 still pass.
    if (!std::isfinite(d) || std::abs(d) > 1e6) Fail(where, "number out of range");
    return static_cast<float>(d);
}

inline std::string Text(const json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "expected a text");
    return j.get<std::string>();
}

inline bool Flag(const json& j, const std::string& where) {
    if (!j.is_boolean()) Fail(where, "expected true or false");
    return j.get<bool>();
}

inline glm::vec3 Vec3(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) Fail(where, "expected 3 numbers");
    // The index joins the path, so a fault in the second element of "size" is reported at
    // "size[1]".
    return {Number(j[0], where + "[0]"), Number(j[1], where + "[1]"), Number(j[2], where + "[2]")};
}

// "#RRGGBB" or "#RRGGBBAA".
inline bool ParseHexColor(std::string_view s, glm::vec4& out) {
    // The two lengths guarantee complete digit pairs, so the inner loop stays within the text.
    // Without a fourth pair alpha remains 1.
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int v = 0;
        for (std::size_t d = i; d < i + 2; ++d) {
            const char ch = s[d];
            int x = -1;
            if (ch >= '0' && ch <= '9') x = ch - '0';
            else if (ch >= 'a' && ch <= 'f') x = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F') x = ch - 'A' + 10;
            if (x < 0) return false;
            // The first digit is the high one: "80" becomes 8 * 16 + 0 = 128, stored as about
            // 0.502.
            v = v * 16 + x;
        }
        c[k] = static_cast<float>(v) / 255.0f;
    }
    // Written after every digit has passed, so a failed parse leaves out unchanged.
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

inline glm::vec4 HexColor(const json& j, const std::string& where) {
    glm::vec4 c;
    // The type test comes first because get<std::string> on another type would throw the library's
    // own exception instead of a JsonFault.
    if (!j.is_string() || !ParseHexColor(j.get<std::string>(), c)) Fail(where, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return c;
}

}  // namespace engine::detail
