// The ability of an item or an artifact, decoded from its "name:value" cell (e.g. "atk:10").
#pragma once

#include <string>
#include <string_view>

struct ItemAbility {
    std::string abilityName;   // exactly as written before the ":" (not trimmed)
    float abilityValue = 0;

    // Decodes one `ablity` cell; `column` names it in the error line of a malformed value.
    static ItemAbility Decode(std::string_view column, std::string_view ablity);
    // The value when the name before the ":" (white space trimmed) equals `name`, otherwise 0.
    static float ValueOf(std::string_view column, std::string_view ablity, std::string_view name);
};
