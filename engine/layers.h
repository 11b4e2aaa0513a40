#pragma once
// Object layers (0-31) and masks with one bit per layer. The table of named layers is fixed at build
// time; unnamed layers can still be used by number.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}  // NOLINT: masks are plain ints in scene data
    constexpr operator int() const { return value; }

    // -1 for a name that is not in the table.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed layer or a number outside 0-31.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static int GetMask(std::string_view first, Names... rest) {
        return GetMask({first, std::string_view(rest)...});
    }

    // True when `layer` is one of the layers in `mask` (layers outside 0-31 never are).
    static constexpr bool Contains(int mask, int layer) {
        return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
    }
};

// The built-in layers by number.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int InteractiveObjs = 8;
inline constexpr int Player = 9;
inline constexpr int Enemy = 10;
}  // namespace Layers

}  // namespace engine
