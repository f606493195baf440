// WallClock: the calendar time of the machine, in whole seconds since 1970-01-01 UTC, as the game
// reads it to know how long the player was away. It is not the engine's frame clock (which starts
// at 0 and never jumps): the player may move it, forward or back, between two runs.
//
//   SystemWallClock   the machine's clock (`myriad play`)
//   FixedWallClock    a clock that reads what it was set to (tests, the sim: its calendar time
//                     moves with the game time it plays, so the same seed plays the same run)
#pragma once

#include <cstdint>

namespace engine {

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual std::int64_t Now() const = 0;
};

class SystemWallClock final : public WallClock {
public:
    std::int64_t Now() const override;
};

class FixedWallClock final : public WallClock {
public:
    explicit FixedWallClock(std::int64_t now = 0) : now_(now) {}
    std::int64_t Now() const override { return now_; }
    void Set(std::int64_t now) { now_ = now; }
    void Advance(std::int64_t seconds) { now_ += seconds; }

private:
    std::int64_t now_;
};

}  // namespace engine
