// Date-time texts of a device culture: written in its default pattern and read back, nothing else read.
#include "engine/culture.h"

#include <gtest/gtest.h>

namespace {

using engine::Culture;
using engine::DateTime;

// One moment and its exact text, used in both directions: the time must format to the text and the
// text must parse to the time.
struct CultureCase {
    const char* culture;  // "" for the invariant culture
    DateTime time;
    const char* text;
};

class CultureTexts : public ::testing::TestWithParam<CultureCase> {
  protected:
    Culture Of() const {
        // An empty name selects the invariant culture. Named() gives an empty result for a culture
        // it does not know, and it is dereferenced unchecked here, so the table may hold only
        // known names.
        return *GetParam().culture ? *Culture::Named(GetParam().culture) : Culture::Invariant();
    }
};

TEST_P(CultureTexts, WriteTheDefaultPatternAndReadItBack) {
    EXPECT_EQ(Of().Format(GetParam().time), GetParam().text);
    const auto back = Of().Parse(GetParam().text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, GetParam().time);
}

// The first three rows cover the edges of the 12-hour clock: hour 0 is written 12 AM, hour 12 is
// 12 PM and hour 23 is 11 PM. German pads the hour to 09 where Japanese writes 9, and the last row
// is a leap day.
INSTANTIATE_TEST_SUITE_P(
    Cultures, CultureTexts,
    ::testing::Values(CultureCase{"en-US", {2026, 1, 5, 0, 7, 3, 0}, "1/5/2026 12:07:03 AM"},
                      CultureCase{"en-US", {2026, 11, 25, 12, 0, 0, 0}, "11/25/2026 12:00:00 PM"},
                      CultureCase{"en-US", {2026, 11, 25, 23, 59, 59, 0}, "11/25/2026 11:59:59 PM"},
                      CultureCase{"de-DE", {2026, 1, 5, 9, 5, 0, 0}, "05.01.2026 09:05:00"},
                      CultureCase{"ja-JP", {2026, 1, 5, 9, 5, 0, 0}, "2026/01/05 9:05:00"},
                      CultureCase{"", {2024, 2, 29, 18, 30, 0, 0}, "02/29/2024 18:30:00"}));

TEST(CultureTexts, RefuseWhatThePatternDoesNotSay) {
    const Culture us = *Culture::Named("en-US");
    // Each text misses the pattern in its own way: no time, no AM or PM, hour 13 or 0 on a 12-hour
    // clock, a day February lacks, extra text, or a three-digit month.
    for (const char* text :
         {"", "1/5/2026", "1/5/2026 12:07:03", "1/5/2026 13:07:03 PM", "1/5/2026 0:07:03 AM",
          "2/30/2026 1:00:00 AM", "1/5/2026 12:07:03 AM trailing", "123/5/2026 1:00:00 AM"})
        EXPECT_FALSE(us.Parse(text)) << text;
    EXPECT_FALSE(Culture::Invariant().Parse("02/29/2025 18:30:00")) << "no leap day in 2025";
    EXPECT_FALSE(Culture::Named("xx-YY"));
}

TEST(CultureTexts, IsoFormsWithASpaceOrAT) {
    const DateTime t{2025, 12, 25, 8, 0, 0, 0};
    EXPECT_EQ(engine::ParseIsoDateTime("2025-12-25 08:00:00"), t);
    EXPECT_EQ(engine::ParseIsoDateTime("2025-12-25T08:00:00"), t);
    // The hour needs two digits here, unlike in the en-US pattern.
    EXPECT_FALSE(engine::ParseIsoDateTime("2025-12-25 8:00:00"));
    EXPECT_FALSE(engine::ParseIsoDateTime("12/25/2025 08:00:00"));
}

}  // namespace
