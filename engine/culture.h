#pragma once
// Date-time texts the way a device culture writes them by default, and reading them back.
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform.h"

namespace engine {

struct Culture {
    std::string name;  // "en-US", "de-DE", ...; empty for the invariant culture
    // The default date-time pattern: yyyy, MM, M, dd, d, HH, H, hh, h, mm, ss, tt (AM/PM); any other
    // character stands for itself.
    std::string dateTimePattern;

    static Culture Invariant();  // "MM/dd/yyyy HH:mm:ss"
    // The cultures the game knows; none for any other name.
    static std::optional<Culture> Named(std::string_view name);

    std::string Format(const DateTime& t) const;
    // None when the text is not exactly in this culture's pattern or names no valid date and time.
    std::optional<DateTime> Parse(std::string_view text) const;
};

// The ISO form "yyyy-MM-dd HH:mm:ss", also read with a "T" between date and time.
std::optional<DateTime> ParseIsoDateTime(std::string_view text);

}  // namespace engine
