/*
 * Translates between layer names and numbers by scanning a small fixed table, and builds masks
 * through the same lookup.
 */
#include "engine/layers.h"

#include <array>
#include <utility>

namespace engine {

namespace {
constexpr std::array<std::pair<int, std::string_view>, 8> kNamedLayers{{
    {Layers::Default, "Default"},
    {Layers::TransparentFX, "TransparentFX"},
    {Layers::IgnoreRaycast, "Ignore Raycast"},
    {Layers::Water, "Water"},
    {Layers::UI, "UI"},
    {Layers::InteractiveObjs, "Interactive Objs"},
    {Layers::Player, "Player"},
    {Layers::Enemy, "Enemy"},
}};
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    for (const auto& [layer, n] : kNamedLayers)
        if (n == name) return layer;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    for (const auto& [l, n] : kNamedLayers)
        if (l == layer) return std::string(n);
    return {};
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        const int layer = NameToLayer(n);
        // The check drops the -1 of an unknown name, as shifting by a negative count is undefined.
        // "Player" (9) and "Enemy" (10) give 0x200 | 0x400 = 0x600.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

}  // namespace engine
