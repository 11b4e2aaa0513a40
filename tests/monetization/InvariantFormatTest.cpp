/*
 * Pins down the text that InvariantFormat produces for numbers, booleans and filled patterns, down
 * to the last digit. Each test compares complete strings, so a change in rounding, exponent style
 * or placeholder handling shows up at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "monetization/InvariantFormat.h"

namespace {

// Exact ties show the rounding rule: 2.5 gives 3, -2.5 gives -3 and 0.125 gives 0.13, where
// rounding half to even would give 2, -2 and 0.12. A carry may lengthen the integer part, as
// 9.99999951 becomes 10.000000.
TEST(InvariantFormat, FixedDecimalsRoundHalfAwayFromZeroOnTheExactValue) {
    struct Row {
        double value;
        int decimals;
        const char* text;
    };
    const std::vector<Row> rows = {
        {0.0125, 6, "0.012500"},
        {12.5, 4, "12.5000"},
        {0.0, 4, "0.0000"},
        {0.5, 0, "1"},
        {2.5, 0, "3"},
        {3.5, 0, "4"},
        {-2.5, 0, "-3"},
        {0.125, 2, "0.13"},
        {0.375, 2, "0.38"},
        {0.0000004, 6, "0.000000"},
        {0.0000006, 6, "0.000001"},
        {9.99999951, 6, "10.000000"},
        {999.99995, 4, "1000.0000"},
        {123456789.0, 0, "123456789"},
        {1e21, 2, "1000000000000000000000.00"},
        // 1.005 is stored just below, so it rounds down; a formatter that rounds its own rounded
        // text would print 1.01.
        {1.005, 2, "1.00"},
        {42.6, 0, "43"},
        {42.4, 0, "42"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(InvariantFormat::Fixed(r.value, r.decimals), r.text);
    }
}

TEST(InvariantFormat, NonFiniteValues) {
    EXPECT_EQ(InvariantFormat::Fixed(std::nan(""), 4), "NaN");
    EXPECT_EQ(InvariantFormat::Fixed(std::numeric_limits<double>::infinity(), 4), "Infinity");
    EXPECT_EQ(InvariantFormat::Fixed(-std::numeric_limits<double>::infinity(), 4), "-Infinity");
}

TEST(InvariantFormat, ShortestRoundTrip) {
    EXPECT_EQ(InvariantFormat::Shortest(0.03f), "0.03");
    // Shortest depends on the argument type. As a float, 0.03 is enough to read the value back;
    // widened to double, the same value needs 17 digits.
    EXPECT_EQ(InvariantFormat::Shortest(static_cast<double>(0.03f)), "0.029999999329447746");
    EXPECT_EQ(InvariantFormat::Shortest(0.02), "0.02");
}

// Where the shortest text turns to an exponent, six significant digits stay plain.
TEST(InvariantFormat, GeneralKeepsSixSignificantDigits) {
    EXPECT_EQ(InvariantFormat::Shortest(0.0004), "4e-04");
    EXPECT_EQ(InvariantFormat::General(0.0004), "0.0004");
    EXPECT_EQ(InvariantFormat::General(2.0), "2");
    // Seven integer digits exceed the six kept, so the value is rounded and takes an exponent.
    EXPECT_EQ(InvariantFormat::General(1234567.0), "1.23457e+06");
}

TEST(InvariantFormat, PlaceholdersAreFilledInOnePass) {
    struct Row {
        const char* pattern;
        std::vector<std::string> args;
        const char* text;
    };
    // Indexes may have several digits and may repeat. One without an argument, or braces that hold
    // no number, stay in the text as written.
    const Row rows[] = {
        {"PowerUp Used::: {0} ::: {1} LevelNo: {0}",
         {"Medkit", "3"},
         "PowerUp Used::: Medkit ::: 3 LevelNo: Medkit"},
        {"reason: {0}", {"{1}", "x"}, "reason: {1}"},  // an argument is not filled again
        {"after {0} attempts {1}", {"10"}, "after 10 attempts {1}"},
        {"{} {x} {0", {"a"}, "{} {x} {0"},
        {"Seconds {10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "Seconds ten"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pattern);
        EXPECT_EQ(InvariantFormat::Fill(r.pattern, r.args), r.text);
    }
    EXPECT_EQ(InvariantFormat::Bool(true) + "/" + InvariantFormat::Bool(false), "True/False");
}

}  // namespace
