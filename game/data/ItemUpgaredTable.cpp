/*
 * Decodes the price factor from its text on each call.
 */
#include "data/ItemUpgaredTable.h"

#include "data/CellText.h"

BigInteger ItemUpgaredTable::GetCostMul() const { return celltext::BigCell("ItemUpgaredTable.costMul", costMul); }
