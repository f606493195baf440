// The game's fixed configuration, a data asset (SingletonScriptableObject) loaded under the name
// "GameDataConfig": the client version and update page (deployment settings), the grade names, the
// item categories, the key names of the key-value store and the four buff definitions.
//
// The asset is made by the loader that the content loading registers (scene/Content.h): the buffs
// come from assets/config/GameDataConfig.json (read with Read below), gameVersion and updateURL from
// the settings "game.version" and "game.updateURL" (defaults in assets/config/myriad.toml, which the
// player's myriad.toml and the command line override).
//
// The four buff objects are the live buff state of a first run: with no saved buff state the buff
// manager registers these very objects under "Atk", "Speed", "Gold" and "Fever".
#pragma once

#include "core/SingletonScriptableObject.h"
#include "records/BuffInfo.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class GameDataConfig : public SingletonScriptableObject<GameDataConfig> {
public:
    int gameVersion = 1;     // this client's version; an older one than the hosted database's is stopped
    std::string updateURL;   // the page the update alert opens; empty when none is set

    static constexpr char USER_INFO_KEY[] = "UserInfoKey";       // the player record
    static constexpr char BUFF_TIME_KEY[] = "BuffTimeKey";       // the fever charge
    static constexpr char ACTIVE_BUFF_KEY[] = "ActiveBuffKey";   // the buff states
    static constexpr char MISSION_KEY[] = "MissionKey";          // the mission states

    // The grade names, lowest first, indexed by ItemDB::grade.
    static constexpr std::array<std::string_view, 15> GRADE_STRING = {
        "-", "D", "C", "B", "A", "S", "SS", "R", "RS", "L", "U", "UR", "LS", "UL", "X",
    };

    static constexpr char CATEGORY_SWORD[] = "sword";
    static constexpr char CATEGORY_ARMOR[] = "armor";
    static constexpr char CATEGORY_ACCESSORY[] = "accessory";

    ActiveBuffInfo Buff_Fever;
    ActiveBuffInfo Buff_ATK;
    ActiveBuffInfo Buff_GOLD;
    ActiveBuffInfo Buff_SPEED;

    // The grade as the item icons and the gacha cells show it: its name when it is a grade of the
    // table above, otherwise the number itself ("15").
    static std::string GradeName(int grade);

    // The deployment values the asset carries.
    struct Deployment {
        int gameVersion = 1;
        std::string updateURL;
    };

    // Makes the asset from the JSON text of GameDataConfig.json: an object with exactly the members
    // "Buff_Fever", "Buff_ATK", "Buff_GOLD" and "Buff_SPEED", each an ActiveBuffInfo with every field
    // written out and a duration above 0. nullptr with one message naming the member and the field
    // otherwise.
    static std::unique_ptr<GameDataConfig> Read(std::string_view json, const Deployment& deployment, std::string& error);
};
