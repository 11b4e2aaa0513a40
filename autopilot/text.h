#pragma once
// Building the autopilot's lines. Pieces are appended to one string (GCC 12's optimiser warns,
// wrongly, about overlapping copies in chains of `"text" + std::string`).
#include <initializer_list>
#include <string>
#include <string_view>

namespace autopilot {

inline std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

}  // namespace autopilot
