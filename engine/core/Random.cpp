/*
 * A seeded xorshift generator with four words of state, and the numbers and points drawn from it.
 * Draws advance the shared state, so adding or reordering one changes the results after it. The
 * static Random calls forward to the current engine's generator.
 */
#include "engine/core/Random.h"

#include "engine/core/EngineContext.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/geometric.hpp>

namespace engine {

void RandomGenerator::InitState(std::uint32_t seed) {
    s_[0] = seed;
    // Adding i keeps the state from being all zero: seed 0 gives 1 in the second word.
    for (std::uint32_t i = 1; i < 4; ++i) s_[i] = 1812433253u * (s_[i - 1] ^ (s_[i - 1] >> 30)) + i;
}

void RandomGenerator::SetState(const State& s) {
    s_ = s;
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[3] = 1;  // all zero would repeat zero forever
}

std::uint32_t RandomGenerator::NextUInt() {
    std::uint32_t t = s_[0] ^ (s_[0] << 11);
    s_[0] = s_[1];
    s_[1] = s_[2];
    s_[2] = s_[3];
    s_[3] = s_[3] ^ (s_[3] >> 19) ^ (t ^ (t >> 8));
    return s_[3];
}

float RandomGenerator::UnitFromRaw(std::uint32_t raw) {
    // The top 24 bits fit a float exactly; dividing by 2^24 - 1 sends the largest to exactly 1.
    return static_cast<float>(static_cast<double>(raw >> 8) / 16777215.0);
}

float RandomGenerator::RangeFromUnit(float a, float b, float unit) {
    // (1 - u) * a + u * b gives exactly a at u = 0 and exactly b at u = 1.
    const float v = (1.0f - unit) * a + unit * b;
    // Rounding can push the blend just past an end; min and max also allow a > b.
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

int RandomGenerator::Range(int min, int max) {
    // max is exclusive. An empty range returns min without drawing, so the sequence does not
    // advance.
    if (max <= min) return min;
    // Widened first because the difference can overflow an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // 2^32 mod span: raw values below it would make small results likelier.
    const std::uint64_t reject = (std::uint64_t{1} << 32) % span;
    std::uint64_t raw;
    // For Range(5, 15) the span is 10 and reject is 6, so raw 0 to 5 are redrawn; raw 27 gives 5 +
    // 7 = 12.
    do raw = NextUInt();
    while (raw < reject);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(raw % span));
}

glm::vec2 RandomGenerator::insideUnitCircle() {
    const float angle = Range(0.0f, glm::two_pi<float>());
    // Area grows with the radius squared, so the root spreads points evenly: 0.25 gives radius
    // 0.5, which encloses a quarter of the disc.
    const float radius = std::sqrt(value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

glm::vec3 RandomGenerator::onUnitSphere() {
    // Equal slices of height cover equal areas of a sphere, so a uniform z gives an even spread.
    const float z = Range(-1.0f, 1.0f);
    const float angle = Range(0.0f, glm::two_pi<float>());
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

// Volume grows with the radius cubed, hence the cube root: 0.125 gives radius 0.5.
glm::vec3 RandomGenerator::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

// ---- static front ----

RandomGenerator& Random::generator() {
    if (EngineContext* e = EngineContext::current()) return *e->random;
    // Used while no engine is alive; it keeps its own sequence between calls, starting from seed
    // 0.
    static RandomGenerator fallback(0);
    return fallback;
}

void Random::InitState(std::uint32_t seed) { generator().InitState(seed); }
float Random::value() { return generator().value(); }
float Random::Range(float a, float b) { return generator().Range(a, b); }
int Random::Range(int min, int max) { return generator().Range(min, max); }
glm::vec2 Random::insideUnitCircle() { return generator().insideUnitCircle(); }
glm::vec3 Random::onUnitSphere() { return generator().onUnitSphere(); }
glm::vec3 Random::insideUnitSphere() { return generator().insideUnitSphere(); }
RandomGenerator::State Random::state() { return generator().state(); }
void Random::SetState(const RandomGenerator::State& s) { generator().SetState(s); }

}  // namespace engine
