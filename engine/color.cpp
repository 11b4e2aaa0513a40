/*
 * Converts colours between float components and hex text, one byte per component. Parsing rejects
 * malformed text as a whole, and writing clamps each component to 0..1 first.
 */
#include "engine/color.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rounds to the nearest byte: 0.5 gives 127.5, which becomes 128, or "80" in hex.
int Byte(float v) {
    const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<int>(std::lround(c * 255.0f));
}
}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha stays 1 when the text has only six digits.
    float parts[4] = {1, 1, 1, 1};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::string Color::ToHex() const {
    char buf[10];
    // Byte stays within 0..255, so each component takes two digits and the text with its
    // terminator fills the 10 bytes exactly.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", Byte(r), Byte(g), Byte(b), Byte(a));
    return buf;
}

}  // namespace engine
