// The game's JSON tables (monsterDB, upgradeDB, itemDB, itemUpgaradeTable, artifactDB): the row
// reader as the game runs it and as the start-up check runs it (strict keys), and the decoding of
// every text cell the game reads from a row (big numbers, "grade:rate" loot, "name:value"
// abilities). The first byte picks the table; the rest is the table's text. A text that reads must
// write back to a text that reads again to the same rows.
#include "fuzz/FuzzCheck.h"

#include "data/ArtifactItem.h"
#include "data/CellText.h"
#include "data/ItemDB.h"
#include "data/ItemUpgaredTable.h"
#include "data/MonsterDB.h"
#include "data/UpgradeDB.h"
#include "records/TableJson.h"

#include <cmath>
#include <string>

namespace {

void UseCells(const MonsterDB& row) {
    (void)row.GetHP();
    (void)row.GetGold();
    (void)row.GetRootableItemRates();
}
void UseCells(const UpgradeDB& row) {
    (void)row.GetAtkValue();
    (void)row.GetAtkCost();
    (void)row.GetCriValue();
    (void)row.GetCriCost();
    (void)row.GetCriRateCost();
}
void UseCells(const ItemDB& row) {
    (void)row.GetUpgradeCost();
    (void)row.GetItemAbility();
    (void)row.GetItemAbilityValue("atk");
}
void UseCells(const ItemUpgaredTable& row) { (void)row.GetCostMul(); }
void UseCells(const ArtifactItem& row) {
    (void)row.GetItemAbility();
    (void)row.GetItemAbilityValue("speed");
}

template <class Row>
void Table(std::string_view text, const char* name) {
    const TableRows<Row> loose = Parsing<Row>(text, name);
    const TableRows<Row> strict = Parsing<Row>(text, name, TableReadOptions{.strictKeys = true});
    FUZZ_CHECK(loose.ok() || !loose.error.empty(), "{}: refused without a reason", name);
    FUZZ_CHECK(loose.ok() || loose.rows.empty(), "{}: a refused table kept rows", name);
    // The strict reader refuses more, never less.
    FUZZ_CHECK(!strict.ok() || loose.ok(), "{}: strict keys read what the game's reader refuses: {}", name, loose.error);
    if (!loose.ok()) return;
    for (const Row& row : loose.rows) UseCells(row);

    const std::string written = WriteRowsCompact(loose.rows);
    const TableRows<Row> again = Parsing<Row>(written, name, TableReadOptions{.strictKeys = true});
    FUZZ_CHECK(again.ok(), "{}: the written table does not read back: {}\n{}", name, again.error, written);
    const std::string rewritten = WriteRowsCompact(again.rows);
    FUZZ_CHECK(rewritten == written, "{}: the rows changed on a round trip:\n{}\n{}", name, written, rewritten);
}

// The cell decoders on the raw text, as a damaged cell would reach them.
void Cells(std::string_view text) {
    (void)celltext::BigCell("fuzz", text);
    (void)celltext::ParseInt(text);
    if (const auto f = celltext::ParseFloat(text)) FUZZ_CHECK(std::isfinite(*f), "\"{}\" read as {}", text, *f);
    for (std::string_view piece : celltext::Split(text, ';')) (void)RootingRate(piece);
    (void)ItemAbility::Decode("fuzz", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    if (size == 0) return 0;
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    switch (data[0] % 6) {
        case 0: Table<MonsterDB>(text, "monsterDB"); break;
        case 1: Table<UpgradeDB>(text, "upgradeDB"); break;
        case 2: Table<ItemDB>(text, "itemDB"); break;
        case 3: Table<ItemUpgaredTable>(text, "itemUpgaradeTable"); break;
        case 4: Table<ArtifactItem>(text, "artifactDB"); break;
        default: Cells(text); break;
    }
    return 0;
}
