/*
 * Turns the text cells of the upgrade rows into BigInteger values. Each getter hands its own
 * member to celltext::BigCell together with a "Type.column" label and returns the result. The
 * getters store nothing in the row, so a cell is converted anew on every call.
 */
#include "data/UpgradeDB.h"

#include "data/CellText.h"

BigInteger UpgradeDB::GetAtkValue() const { return celltext::BigCell("UpgradeDB.atk", atk); }
BigInteger UpgradeDB::GetAtkCost() const { return celltext::BigCell("UpgradeDB.atk_cost", atk_cost); }
BigInteger UpgradeDB::GetCriValue() const { return celltext::BigCell("UpgradeDB.cri", cri); }
BigInteger UpgradeDB::GetCriCost() const { return celltext::BigCell("UpgradeDB.cri_cost", cri_cost); }
BigInteger UpgradeDB::GetCriRateCost() const { return celltext::BigCell("UpgradeDB.crirate_cost", crirate_cost); }

BigInteger AtkUpgradeItem::GetCost() const { return celltext::BigCell("AtkUpgradeItem.cost", cost); }
BigInteger AtkUpgradeItem::GetAttack() const { return celltext::BigCell("AtkUpgradeItem.atk", atk); }
BigInteger CriUpgradeItem::GetCost() const { return celltext::BigCell("CriUpgradeItem.cost", cost); }
BigInteger CriRateUpgradeItem::GetCost() const { return celltext::BigCell("CriRateUpgradeItem.cost", cost); }
