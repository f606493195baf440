/*
 * Maps layer names to bit positions through one table shared by the process. An empty string marks
 * a free entry, and a named entry is never renamed or cleared, so an index keeps its meaning.
 */
#include "engine/core/LayerMask.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, LayerMask::kMaxLayers>& Table() {
    static std::array<std::string, LayerMask::kMaxLayers> table = [] {
        std::array<std::string, LayerMask::kMaxLayers> t;
        t[0] = "Default";
        t[1] = "BG";
        t[2] = "Monster";
        t[3] = "FEVER_EFFECT";
        return t;
    }();
    return table;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Without this an empty name would match the first free entry, index 4 at the start.
    if (name.empty()) return -1;
    const auto& table = Table();
    for (int i = 0; i < kMaxLayers; ++i)
        if (table[i] == name) return i;
    return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kMaxLayers) return {};
    return Table()[layer];
}

int LayerMask::AddLayer(std::string_view name) {
    if (name.empty()) return -1;
    if (int existing = NameToLayer(name); existing >= 0) return existing;
    auto& table = Table();
    for (int i = 0; i < kMaxLayers; ++i) {
        if (table[i].empty()) {
            table[i] = std::string(name);
            return i;
        }
    }
    return -1;
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    // {"BG", "Monster"} sets bits 1 and 2, giving 6.
    for (std::string_view name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask.value |= 1u << layer;
    return mask;
}

}  // namespace engine
