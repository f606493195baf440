// The buff records: one buff's definition and running state (ActiveBuffInfo), the fever charge
// (CoolTimeInfo) and the sum of the bonuses in force (BuffResult).
//
// ActiveBuffInfo and CoolTimeInfo are stored as JSON objects whose members are the fields below,
// under the fields' own names, written in this order; reading matches members by name (order free),
// a member left out keeps the field's default and an unknown member is ignored. A member of the
// wrong type (a text for a number, 1 for true) is refused with a message naming the field.
#pragma once

#include "records/RowField.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

struct ActiveBuffInfo {
    bool isActive = false;        // the fever is running (meaningful for "Fever" only)
    float duration = 10;          // seconds of one activation
    float count = 0;              // seconds left of the running activation
    float speedBuff = 0;          // added to the attack speed (attacks per 10 seconds)
    float attackBuff = 0;         // damage factor: a hit does (1 + attackBuff) times its damage
    float criticalRateBuff = 0;   // percentage points on the critical chance
    float criticalAtkBuff = 0;    // percentage points on the critical damage (used truncated)
    float goldBuff = 0;           // percentage points on the gold multiplier (used truncated)

    // Clears the running count.
    void Reset() { count = 0; }
    // Starts an activation: active, with the whole duration left.
    void Init() {
        isActive = true;
        count = duration;
    }

    // The JSON object on one line, members in field order.
    std::string ToJson() const;
    // Reads a JSON object; `label` names it in the error ("ActiveBuffKey.Fever: field ...").
    static bool FromJson(const nlohmann::json& obj, ActiveBuffInfo& out, std::string& error,
                         std::string_view label = "ActiveBuffInfo");

    static constexpr auto Fields() {
        return std::make_tuple(Field("isActive", &ActiveBuffInfo::isActive), Field("duration", &ActiveBuffInfo::duration),
                               Field("count", &ActiveBuffInfo::count), Field("speedBuff", &ActiveBuffInfo::speedBuff),
                               Field("attackBuff", &ActiveBuffInfo::attackBuff),
                               Field("criticalRateBuff", &ActiveBuffInfo::criticalRateBuff),
                               Field("criticalAtkBuff", &ActiveBuffInfo::criticalAtkBuff),
                               Field("goldBuff", &ActiveBuffInfo::goldBuff));
    }
};

struct CoolTimeInfo {
    float cooltime = 60;    // seconds of charge needed
    float coolCount = 0;    // charge collected, 0 to cooltime

    // The charge as a fraction: coolCount / cooltime. A charge time of 0 (or less) needs no waiting
    // and reads as full, never as a division by zero.
    float GetProgress() const { return cooltime > 0 ? coolCount / cooltime : 1.f; }
    // Spends the charge.
    void Cunsume() { coolCount = 0; }

    std::string ToJson() const;
    static bool FromJson(const nlohmann::json& obj, CoolTimeInfo& out, std::string& error,
                         std::string_view label = "CoolTimeInfo");

    static constexpr auto Fields() {
        return std::make_tuple(Field("cooltime", &CoolTimeInfo::cooltime), Field("coolCount", &CoolTimeInfo::coolCount));
    }
};

// The bonuses in force, summed field by field.
struct BuffResult {
    float speedBuff = 0;
    float attackBuff = 0;
    float criticalRateBuff = 0;
    float criticalAtkBuff = 0;
    float goldBuff = 0;

    // Adds the five bonus fields of `buff` (plain float additions).
    void Add(const ActiveBuffInfo& buff) {
        speedBuff += buff.speedBuff;
        attackBuff += buff.attackBuff;
        criticalRateBuff += buff.criticalRateBuff;
        criticalAtkBuff += buff.criticalAtkBuff;
        goldBuff += buff.goldBuff;
    }
};
