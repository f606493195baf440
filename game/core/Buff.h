// Keys of the buff maps: the fever and the three buffs that are always in force.
#pragma once

struct Buff {
    static constexpr char FEVER[] = "Fever";
    static constexpr char ATK[] = "Atk";
    static constexpr char SPEED[] = "Speed";
    static constexpr char GOLD[] = "Gold";
};
