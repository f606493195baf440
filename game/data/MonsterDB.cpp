/*
 * Decodes a monster row's big numbers and loot pairs from text on each call, with unreadable parts
 * logged and read as 0.
 */
#include "data/MonsterDB.h"

#include "data/CellText.h"

RootingRate::RootingRate(std::string_view param) {
    auto pieces = celltext::Split(param, ':');
    grade = celltext::IntPiece("MonsterDB.rootableItems grade", pieces[0]);
    // A pair without ":" passes an empty text, so it logs and gets rate 0 like a malformed one.
    rate = pieces.size() > 1 ? celltext::FloatPiece("MonsterDB.rootableItems rate", pieces[1])
                             : celltext::FloatPiece("MonsterDB.rootableItems rate", {});
}

BigInteger MonsterDB::GetHP() const { return celltext::BigCell("MonsterDB.hp", hp); }

BigInteger MonsterDB::GetGold() const { return celltext::BigCell("MonsterDB.gold", gold); }

std::vector<RootingRate> MonsterDB::GetRootableItemRates() const {
    std::vector<RootingRate> rates;
    for (std::string_view piece : celltext::Split(rootableItems, ';')) {
        if (!piece.empty()) rates.emplace_back(piece);
    }
    return rates;
}
