#pragma once
// RGBA colour with components in 0..1, written in content as "#rrggbb" or "#rrggbbaa".
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    bool operator==(const Color&) const = default;

    // Null for anything but '#' followed by 6 or 8 hex digits.
    static std::optional<Color> Parse(std::string_view text);
    std::string ToHex() const;  // "#rrggbbaa"
};

}  // namespace engine
