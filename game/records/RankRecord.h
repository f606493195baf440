// The player's entry in the ranking, as the game writes it under "rank/<userID>" in the hosted
// database and the server's rules check it: an object with the whole numbers "score" (the battle
// points) and "rebirth" (the rebirth count), in that order. The ranking's readers order by these
// children, so their names are the server's as much as the game's.
//
//   client.Patch("rank/" + userID, nlohmann::json::parse(WriteRow(RankRecord{points, rebirths})), done);
#pragma once

#include "records/RowField.h"

struct RankRecord {
    int score = 0;     // battle points
    int rebirth = 0;   // rebirths made

    static constexpr auto Fields() {
        return std::make_tuple(Field("score", &RankRecord::score), Field("rebirth", &RankRecord::rebirth));
    }
};
