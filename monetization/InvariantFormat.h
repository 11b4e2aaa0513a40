#pragma once
// Numbers as the analytics dashboards expect them: invariant culture (a dot, no grouping), fixed decimals
// rounded half away from zero, and shortest round-trip text for diagnostics.
#include <string>

struct InvariantFormat {
    // "F0", "F4", "F6" style: `decimals` digits after the dot, rounded half away from zero on the exact
    // binary value. NaN, "Infinity", "-Infinity" for the non-finite values.
    static std::string Fixed(double value, int decimals);
    // The shortest text that reads back to the same value ("0.03", "1e-05").
    static std::string Shortest(double value);
    static std::string Shortest(float value);
};
