// Names of the events of the game's event bus.
#pragma once

struct GameEvent {
    // args: [0] bool the monster was the stage boss, [1] BigInteger gold paid for the kill,
    //       [2] int loot grade rolled (-1 for none)
    static constexpr char MONSTER_KILL[] = "MonsterDie";
    // args: [0] BigInteger gold for a fever hit that did not kill
    static constexpr char ADD_MONEY[] = "AddMoney";
};
