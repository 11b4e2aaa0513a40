#pragma once
// Values as the layer's log lines and the analytics dashboards expect them, in invariant culture:
// numbers with a dot and no grouping (fixed decimals rounded half away from zero, or the shortest
// round-trip text, which is also how revenue is written), booleans as "True" / "False", and "{0}"-style
// placeholders filled from a list.
#include <string>
#include <vector>

struct InvariantFormat {
    // "F0", "F4", "F6" style: `decimals` digits after the dot, rounded half away from zero on the exact
    // binary value. NaN, "Infinity", "-Infinity" for the non-finite values.
    static std::string Fixed(double value, int decimals);
    // The shortest text that reads back to the same value ("0.03", "1e-05").
    static std::string Shortest(double value);
    static std::string Shortest(float value);
    // Six significant digits, plain or with an exponent as printf's "%g" ("0.0004", "2", "1e+07").
    static std::string General(double value);
    // "True" or "False".
    static std::string Bool(bool value);
    // "{0}", "{1}", ... replaced by the arguments in one pass; a placeholder may repeat, one without an
    // argument stays as written.
    static std::string Fill(const std::string& pattern, const std::vector<std::string>& args);
};
