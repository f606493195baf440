// gen_tables OUTPUT_FOLDER
//
// Writes the game's static data from the formulas below:
//   OUTPUT_FOLDER/tables/monsterDB.json, upgradeDB.json, itemDB.json, itemUpgaradeTable.json,
//                        artifactDB.json, missionDB.json
//   OUTPUT_FOLDER/config/weapons.json
// `gen_tables assets` rewrites the shipped files in place; a test keeps them equal byte for byte.
// All arithmetic is on whole numbers (BigInteger, truncating), so the output is the same on every
// machine. assets/tables/README.md explains the numbers as a designer reads them.
//
// Monsters (stage s = 1..80, kind k = (s-1)/5 of the 16 kinds below, step j = (s-1)%5 within it):
//   hpBase(1) = 60000,  hpBase(s) = hpBase(s-1) * 18 / 10          (x1.8 per stage, in thousandths)
//                       from stage 31 on hpBase(s-1) * 195 / 100      (x1.95: the gold stays at x1.8, so
//                                                                    past the first area of rebirths each
//                                                                    stage asks a little more than the
//                                                                    last, and a life stalls)
//   hp(s)     = hpBase(s) * (s + 2) / 3 / 1000                      (x1.8 per stage, and a linear
//                                                                    factor that keeps pace with
//                                                                    the critical upgrades)
//   goldBase(1) = 60000, goldBase(s) = goldBase(s-1) * 18 / 10
//   gold(s)   = goldBase(s) / 1000 + 50
//   monsterModel = "Monsters/<Kind>",  monsterScale = scale(kind) * (20 + j) / 20  (+5 % per step)
//   loot: top grade T = 1 + (s-1)/8, p = (s-1)%8; rates T: 2+p, T-1: 10, T-2: 10-p percent, a grade
//         below 1 counting as grade 1: 22 % of the kills drop an item, and the grades climb with s.
// Upgrades (level L = 1..2000):
//   atk(1) = 100,  atk(L) = atk(L-1) + max(1, atk(L-1) * 60 / 1000)            (+6 % per level)
//   atk_cost(1) = 100, cri_cost(1) = 10, crirate_cost(1) = 5, each growing +8 % a level
//   cri(L) = 150 + 10 * (L-1)                                                  (critical damage %)
//   cri_rate(L) = min(50, 10 + 0.05 * (L-1))                                   (critical rate %)
//   crirate_cost = 0 from level 801 on (the rate is at its cap of 50 %: nothing left to sell)
//   level 2000: all three prices 0 (levels are capped at 2000: the sale ends there)
// Items (categories sword 1-15, armor 16-30, accessory 31-45, wing 46-60; grade g = position):
//   ablity = atk / cri / goldAdd : VALUE[g],  wing atkSpdAdd : SPEED[g]
//   upgradeCost = 500 * 3^g,  sword modelIndex = g (a weapon look per grade), icon "Icons/<cat>_<gg>"
//   a sword's name says what its look is (검, 창, 도끼, 지팡이, 망치, 카타나: SWORD_NOUN)
//   wing modelIndex = the artifact wing whose model it wears (1 for grades 0-3, 2 for 4-7, 3 for
//   8-11, 4 for 12-14)
// Item levels (L = 0..100):
//   abilityMul = 1 + 0.1 * L;  costMul(0) = costMul(1) = 100, costMul(L) = costMul(L-1) * 127 / 100
//   (x1.27 a level: an item kept at level 100, which a rebirth does not reset, is within a life's reach
//   on the stages past 3-1, and each such item makes the next life climb faster)
//   succssRate = 100 up to level 39, then 100 - (L - 39) (99 at 40 ... 40 at 99), 0 at 100.

#include "tools/ToolArgs.h"

#include "core/BigInteger.h"
#include "data/ArtifactItem.h"
#include "data/ItemDB.h"
#include "data/ItemUpgaredTable.h"
#include "data/MonsterDB.h"
#include "data/UpgradeDB.h"
#include "records/MissionInfo.h"
#include "records/TableJson.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int STAGES = 80;
constexpr int MAX_LEVEL = 2000;
constexpr int CRI_RATE_CAP_HUNDREDTHS = 5000;
constexpr int MAX_ITEM_LEVEL = 100;
// The ability prices grow faster than the attack they buy (+8 % against +6 % a level): each stage
// takes a little longer than the one before.
constexpr int COST_GROWTH = 80;
// Monster hit points grow x1.8 a stage up to this stage and HP_GROWTH_LATE (thousandths) after it.
constexpr int HP_KNEE_STAGE = 30;
constexpr int HP_GROWTH_LATE = 1950;
// An item level's price grows this much (percent) a level.
constexpr int ITEM_COST_GROWTH = 127;

struct MonsterKind {
    const char* name;
    int scalePercent;
};

// Five stages each, in the order the player meets them.
constexpr std::array<MonsterKind, 16> MONSTER_KINDS{{
    {"Slime", 100},    {"Mushroom", 100}, {"Bat", 90},      {"Wolf", 110},
    {"Goblin", 100},   {"Spider", 110},   {"Skeleton", 110}, {"Scorpion", 110},
    {"Orc", 120},      {"Treant", 130},   {"Yeti", 130},     {"Golem", 140},
    {"Minotaur", 140}, {"Demon", 140},    {"Lich", 130},     {"Dragon", 150},
}};

BigInteger Grow(const BigInteger& v, int permille) {
    return v + BigInteger::Max(1, v * permille / 1000);
}

std::string LootRates(int stage) {
    const int top = 1 + (stage - 1) / 8;
    const int p = (stage - 1) % 8;
    std::array<int, 11> rate{};
    auto add = [&](int grade, int r) { rate[std::max(1, grade)] += r; };
    add(top, 2 + p);
    add(top - 1, 10);
    add(top - 2, 10 - p);
    std::string text;
    for (int g = 1; g <= 10; ++g) {
        if (rate[g] == 0) continue;
        if (!text.empty()) text += ';';
        text += fmt::format("{}:{}", g, rate[g]);
    }
    return text;
}

std::vector<MonsterDB> Monsters() {
    std::vector<MonsterDB> rows;
    BigInteger hpBase = 60000, goldBase = 60000;
    for (int s = 1; s <= STAGES; ++s) {
        if (s > 1) {
            hpBase = s > HP_KNEE_STAGE ? hpBase * HP_GROWTH_LATE / 1000 : hpBase * 18 / 10;
            goldBase = goldBase * 18 / 10;
        }
        const MonsterKind& kind = MONSTER_KINDS[(s - 1) / 5];
        const int step = (s - 1) % 5;
        MonsterDB m;
        m.level = s;
        m.hp = (hpBase * (s + 2) / 3 / 1000).ToString();
        m.gold = (goldBase / 1000 + 50).ToString();
        m.monsterModel = std::string("Monsters/") + kind.name;
        m.monsterScale = static_cast<float>(kind.scalePercent * (20 + step) / 20) / 100.0f;
        m.rootableItems = LootRates(s);
        rows.push_back(m);
    }
    return rows;
}

std::vector<UpgradeDB> Upgrades() {
    std::vector<UpgradeDB> rows;
    BigInteger atk = 100, atkCost = 100, criCost = 10, rateCost = 5;
    for (int lv = 1; lv <= MAX_LEVEL; ++lv) {
        if (lv > 1) {
            atk = Grow(atk, 60);
            atkCost = Grow(atkCost, COST_GROWTH);
            criCost = Grow(criCost, COST_GROWTH);
            rateCost = Grow(rateCost, COST_GROWTH);
        }
        const int rateHundredths = std::min(CRI_RATE_CAP_HUNDREDTHS, 1000 + 5 * (lv - 1));
        UpgradeDB u;
        u.lv = lv;
        u.atk = atk.ToString();
        u.atk_cost = lv == MAX_LEVEL ? "0" : atkCost.ToString();
        u.cri = std::to_string(150 + 10 * (lv - 1));
        u.cri_cost = lv == MAX_LEVEL ? "0" : criCost.ToString();
        u.cri_rate = static_cast<float>(rateHundredths) / 100.0f;
        u.crirate_cost = (lv == MAX_LEVEL || rateHundredths >= CRI_RATE_CAP_HUNDREDTHS) ? "0" : rateCost.ToString();
        rows.push_back(u);
    }
    return rows;
}

struct Category {
    const char* key;
    const char* noun;
    const char* ability;
    int grades;   // rows 0 .. grades-1
};

constexpr std::array<Category, 4> CATEGORIES{{
    {"sword", "검", "atk", 15},
    {"armor", "갑옷", "cri", 15},
    {"accessory", "목걸이", "goldAdd", 15},
    {"wing", "날개", "atkSpdAdd", 15},
}};

constexpr std::array<const char*, 15> GRADE_PREFIX{
    "낡은", "견습생의", "병사의", "기사의", "용사의", "마법사의", "수호자의", "왕실의",
    "룬",   "전설의",   "고대의", "천상의", "용왕의", "신성한",   "창세의",
};

// What each sword grade's look is (the weapon list below): the name says so.
constexpr std::array<const char*, 15> SWORD_NOUN{
    "검", "검", "창", "검", "도끼", "지팡이", "망치", "검", "검", "카타나", "검", "지팡이", "검", "도끼", "검",
};

// The artifact wing (artifactDB id) whose model a wing item of each grade wears.
constexpr int WingLook(int grade) { return grade < 4 ? 1 : grade < 8 ? 2 : grade < 12 ? 3 : 4; }

// Percent added by one item of each grade at abilityMul 1 (attack, critical damage, gold).
// Item bonuses in percent by grade: a kept sword at a high level multiplies the attack many times
// over, so the grades climb gently (the levels multiply them by up to 11).
constexpr std::array<int, 15> VALUE{2, 4, 6, 9, 13, 18, 25, 35, 50, 70, 100, 140, 200, 280, 400};
// Attack speed of the wings, in percent of the base speed at abilityMul 1.
constexpr std::array<int, 15> SPEED{1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 18, 22, 26, 30, 35};

std::vector<ItemDB> Items() {
    std::vector<ItemDB> rows;
    for (size_t c = 0; c < CATEGORIES.size(); ++c) {
        const Category& cat = CATEGORIES[c];
        for (int g = 0; g < cat.grades; ++g) {
            ItemDB it;
            it.itemIndex = static_cast<int>(c) * 15 + g + 1;
            it.category = cat.key;
            const bool sword = it.category == "sword";
            it.name = std::string(GRADE_PREFIX[g]) + " " + (sword ? SWORD_NOUN[static_cast<size_t>(g)] : cat.noun);
            it.modelIndex = sword ? g : it.category == "wing" ? WingLook(g) : 0;
            it.grade = g;
            const int value = it.category == "wing" ? SPEED[g] : VALUE[g];
            it.ablity = fmt::format("{}:{}", cat.ability, value);
            it.icon = fmt::format("Icons/{}_{:02}", cat.key, g);
            it.upgradeCost = (BigInteger(500) * BigInteger::Pow(3, static_cast<unsigned long>(g))).ToString();
            it.displayAble = g > 0;
            rows.push_back(it);
        }
    }
    return rows;
}

std::vector<ItemUpgaredTable> ItemLevels() {
    std::vector<ItemUpgaredTable> rows;
    BigInteger costMul = 100;
    for (int lv = 0; lv <= MAX_ITEM_LEVEL; ++lv) {
        if (lv > 1) costMul = costMul * ITEM_COST_GROWTH / 100;
        ItemUpgaredTable t;
        t.lv = lv;
        t.abilityMul = static_cast<float>(10 + lv) / 10.0f;
        t.costMul = costMul.ToString();
        t.succssRate = lv == MAX_ITEM_LEVEL ? 0.0f : lv <= 39 ? 100.0f : static_cast<float>(100 - (lv - 39));
        rows.push_back(t);
    }
    return rows;
}

std::vector<ArtifactItem> Artifacts() {
    // Pets are the monsters of the stages, tamed: their model is "Monsters/" + modelPath.
    return {
        {1, "wing", "Wings/FeatherWing", "speed:2", "Icons/artifact_wing_01", 10},
        {2, "wing", "Wings/FairyWing", "speed:4", "Icons/artifact_wing_02", 20},
        {3, "wing", "Wings/DemonWing", "speed:6", "Icons/artifact_wing_03", 40},
        {4, "wing", "Wings/PhoenixWing", "speed:10", "Icons/artifact_wing_04", 80},
        {5, "pet", "Slime", "atk:200", "Icons/artifact_pet_01", 10},
        {6, "pet", "Wolf", "atk:300", "Icons/artifact_pet_02", 30},
        {7, "pet", "Golem", "atk:500", "Icons/artifact_pet_03", 60},
        {8, "pet", "Dragon", "atk:1000", "Icons/artifact_pet_04", 120},
    };
}

std::vector<MissionInfo> Missions() {
    // id, title, reward (rubies per claim), lv, maxlv, requestValue (step of the target)
    return {
        {"killMonster", "몬스터 처치", 10, 0, 100, 200},
        {"killMonster", "몬스터 대량 처치", 150, 0, 20, 5000},
        {"rebirth", "환생", 100, 0, 50, 1},
        {"garcha", "아이템 뽑기", 25, 0, 100, 11},
        {"itemEnchant", "아이템 강화 성공", 10, 0, 100, 20},
        {"itemUpgrade", "아이템 합성", 15, 0, 100, 5},
        {"itemMaster", "아이템 마스터", 100, 0, 55, 1},
        {"atklv", "공격력 레벨", 15, 0, 40, 50},
        {"crilv", "치명타 공격력 레벨", 15, 0, 40, 50},
        {"crirate", "치명타 확률 레벨", 15, 0, 16, 50},
    };
}

struct Weapon {
    const char* name;
    const char* model;
    float scale;
};

// One look per sword grade (ItemDB.modelIndex = grade), the eight swords with a spear, axes, staves,
// a hammer and a katana between them, each fitting its grade's name. Entry 0 is also the look of an
// unarmed character. Models are built with the grip at the origin and the blade (shaft, haft) along
// +Y, so every entry uses the identity rotation.
constexpr std::array<Weapon, 15> WEAPONS{{
    {"목검", "Weapons/Sword01", 1.0f},
    {"철검", "Weapons/Sword02", 1.0f},
    {"병사의 창", "Weapons/Spear01", 1.0f},
    {"강철 장검", "Weapons/Sword03", 1.05f},
    {"용사의 도끼", "Weapons/Axe01", 1.05f},
    {"마법사의 지팡이", "Weapons/Staff01", 1.05f},
    {"수호자의 망치", "Weapons/Hammer01", 1.1f},
    {"기사의 검", "Weapons/Sword04", 1.1f},
    {"룬 블레이드", "Weapons/Sword05", 1.1f},
    {"월광 카타나", "Weapons/Katana01", 1.1f},
    {"화염검", "Weapons/Sword06", 1.15f},
    {"천상의 지팡이", "Weapons/Staff02", 1.15f},
    {"용의 송곳니", "Weapons/Sword07", 1.2f},
    {"신성한 도끼", "Weapons/Axe02", 1.2f},
    {"창세의 검", "Weapons/Sword08", 1.25f},
}};

std::string WeaponList() {
    std::string out = "{\n  \"myWeapons\": [\n";
    for (size_t i = 0; i < WEAPONS.size(); ++i) {
        const Weapon& w = WEAPONS[i];
        out += fmt::format("    {{\"name\":{},\"weaponModel\":{},\"scale\":{},\"rotation\":{{\"x\":0,\"y\":0,\"z\":0,\"w\":1}}}}",
                           tablejson::Quote(w.name), tablejson::Quote(w.model), tablejson::FormatFloat(w.scale));
        out += i + 1 < WEAPONS.size() ? ",\n" : "\n";
    }
    out += "  ]\n}\n";
    return out;
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "gen_tables: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    HandleToolArgs(argc, argv, "usage: gen_tables OUTPUT_FOLDER   (writes OUTPUT_FOLDER/tables/*.json and config/weapons.json)\n");
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_tables OUTPUT_FOLDER   (writes OUTPUT_FOLDER/tables/*.json and config/weapons.json)\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(root / "tables", ec);
    std::filesystem::create_directories(root / "config", ec);
    if (ec) {
        std::fprintf(stderr, "gen_tables: cannot create folders under %s: %s\n", root.string().c_str(), ec.message().c_str());
        return 1;
    }
    const std::filesystem::path tables = root / "tables";
    bool ok = WriteFile(tables / "monsterDB.json", WriteTable(Monsters())) &&
              WriteFile(tables / "upgradeDB.json", WriteTable(Upgrades())) &&
              WriteFile(tables / "itemDB.json", WriteTable(Items())) &&
              WriteFile(tables / "itemUpgaradeTable.json", WriteTable(ItemLevels())) &&
              WriteFile(tables / "artifactDB.json", WriteTable(Artifacts())) &&
              WriteFile(tables / "missionDB.json", WriteTable(Missions())) &&
              WriteFile(root / "config" / "weapons.json", WeaponList());
    return ok ? 0 : 1;
}
