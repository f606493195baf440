/*
 * Judges whether a stored text holds any state, and files unreadable texts in the key-value store
 * under numbered keys, finding the next number by probing the store itself.
 */
#include "core/StoredText.h"

#include "engine/store/KeyValueStore.h"

#include <cctype>

namespace storedtext {

bool IsEmptyEntry(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return true;
    if (text.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != "null"[i]) return false;
    }
    return true;
}

std::optional<std::string> KeepDamagedCopy(std::string_view keyPrefix, const std::string& text) {
    // With 1 and 2 taken by other texts, the copy goes to prefix + 3; a refused write ends the
    // search instead of trying 4.
    for (long long n = 1;; ++n) {
        std::string key = std::string(keyPrefix) + std::to_string(n);
        if (engine::Prefs::HasKey(key)) {
            if (engine::Prefs::GetString(key) == text) return key;  // kept there already
            continue;
        }
        if (engine::Prefs::SetString(key, text)) return key;
        return std::nullopt;
    }
}

}  // namespace storedtext
