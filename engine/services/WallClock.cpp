/*
 * Answers WallClock reads from the system clock.
 */
#include "engine/services/WallClock.h"

#include <chrono>

namespace engine {

std::int64_t SystemWallClock::Now() const {
    // The cast truncates, so 12.9 s gives 12.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
