// Random numbers: one seeded generator per engine, the same sequence for a seed on every machine.
//
// The generator is Marsaglia's xorshift128 (four 32-bit words); the state is seeded from one 32-bit
// seed with the Knuth multiplier 1812433253, as the Mersenne Twister seeds itself. The mappings below
// are the engine's own (never std::uniform_*_distribution, whose output differs between libraries).
//
// Random (static front over the running engine's generator; without a running engine it uses one process-wide
// generator, so plain unit tests can draw too):
//   InitState(seed)           restart the sequence
//   value()                   float in [0, 1], both ends possible (24 random bits / (2^24 - 1))
//   Range(float a, float b)   float between a and b, both ends possible (a > b is fine)
//   Range(int min, int max)   int in [min, max): max excluded; min when max <= min. Unbiased
//                             (rejection of the few raw values that would favour small results).
//   insideUnitCircle(), onUnitSphere(), insideUnitSphere()
//   state() / SetState(s)     the raw state, to save and restore a sequence
//
// RandomGenerator is the generator itself, for code that wants its own stream.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>

namespace engine {

class RandomGenerator {
public:
    using State = std::array<std::uint32_t, 4>;

    explicit RandomGenerator(std::uint32_t seed = 0) { InitState(seed); }

    void InitState(std::uint32_t seed);
    State state() const { return s_; }
    void SetState(const State& s);

    std::uint32_t NextUInt();
    float value() { return UnitFromRaw(NextUInt()); }
    float Range(float a, float b) { return RangeFromUnit(a, b, value()); }
    int Range(int min, int max);
    glm::vec2 insideUnitCircle();
    glm::vec3 onUnitSphere();
    glm::vec3 insideUnitSphere();

    // The mappings, exposed so their ends can be checked exactly.
    static float UnitFromRaw(std::uint32_t raw);
    static float RangeFromUnit(float a, float b, float unit);

private:
    State s_{};
};

struct Random {
    static void InitState(std::uint32_t seed);
    static float value();
    static float Range(float a, float b);
    static int Range(int min, int max);
    static glm::vec2 insideUnitCircle();
    static glm::vec3 onUnitSphere();
    static glm::vec3 insideUnitSphere();
    static RandomGenerator::State state();
    static void SetState(const RandomGenerator::State& s);
    // The generator the static front uses right now.
    static RandomGenerator& generator();
};

}  // namespace engine
