/*
 * Splits a "name:value" cell at the colon and reads the second piece as a number, a missing one
 * counting as malformed.
 */
#include "data/ItemAbility.h"

#include "data/CellText.h"

ItemAbility ItemAbility::Decode(std::string_view column, std::string_view ablity) {
    auto pieces = celltext::Split(ablity, ':');
    ItemAbility a;
    a.abilityName = std::string(pieces[0]);
    a.abilityValue = celltext::FloatPiece(column, pieces.size() > 1 ? pieces[1] : std::string_view{});
    return a;
}

float ItemAbility::ValueOf(std::string_view column, std::string_view ablity, std::string_view name) {
    auto pieces = celltext::Split(ablity, ':');
    // Another name returns before the value is parsed, so a malformed value there logs nothing.
    if (celltext::Trim(pieces[0]) != name) return 0;
    return celltext::FloatPiece(column, pieces.size() > 1 ? pieces[1] : std::string_view{});
}
