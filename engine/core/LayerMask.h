// Named layers (0..31) and masks over them. Cameras draw and physics queries hit objects by layer.
//
//   LayerMask::NameToLayer("Monster") -> index, or -1 for an unknown name
//   LayerMask::LayerToName(i)         -> name, or "" for an unused index
//   LayerMask::AddLayer("Name")       -> index of a new (or the existing) layer, -1 when all 32 are used
//   LayerMask::GetMask({"BG", "Monster"}) -> a mask with those layers' bits (unknown names add nothing)
//   LayerMask{bits}.Contains(layer)
//
// Registered from the start: "Default" = 0, "BG" = 1, "Monster" = 2, "FEVER_EFFECT" = 3.
// The table belongs to the process (like a project's settings), not to one running engine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    std::uint32_t value = 0;

    static constexpr int kMaxLayers = 32;
    static LayerMask Everything() { return {0xFFFFFFFFu}; }

    bool Contains(int layer) const {
        return layer >= 0 && layer < kMaxLayers && (value & (1u << layer)) != 0;
    }

    static int NameToLayer(std::string_view name);
    static std::string_view LayerToName(int layer);
    static int AddLayer(std::string_view name);
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
