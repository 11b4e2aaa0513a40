/*
 * Converts between calendar fields and milliseconds since 1970, and builds the system and fake
 * clocks on that. Date arithmetic goes through a day count: fields become days plus time of day,
 * the sum is changed as one integer, and the result is split back into fields. The system clock
 * leaves the split to the C calendar functions and adds the milliseconds they lack. The fake clock
 * stores local time as one millisecond count and derives UTC from it by the offset.
 */
#include "engine/wall_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace engine {

namespace {

constexpr int64_t kMillisPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February therefore
    // belong to the year before. 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 gives day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;                                    // [0, 399]
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;            // [0, 146096]
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month, day;
};

// Undoes DaysFromCivil. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1,
// month 1 and, with the year moved on for January, 1970.
Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;                                       // [0, 146096]
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
    const int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2), month, day};
}

// C++ division truncates towards zero; this rounds down, so -1 ms is second -1 with 999 ms left
// over instead of second 0 with -1. It expects a nonzero b.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

DateTime FromTm(const std::tm& tm, int millisecond) {
    // The C structure counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millisecond};
}

// Splits now into whole seconds for the C calendar functions and the milliseconds they drop.
std::pair<std::time_t, int> SystemNow() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    const int64_t seconds = FloorDiv(ms, 1000);
    return {static_cast<std::time_t>(seconds), static_cast<int>(ms - seconds * 1000)};
}

}  // namespace

std::string DayOfWeekName(DayOfWeek day) {
    switch (day) {
        case DayOfWeek::Sunday:
            return "Sunday";
        case DayOfWeek::Monday:
            return "Monday";
        case DayOfWeek::Tuesday:
            return "Tuesday";
        case DayOfWeek::Wednesday:
            return "Wednesday";
        case DayOfWeek::Thursday:
            return "Thursday";
        case DayOfWeek::Friday:
            return "Friday";
        case DayOfWeek::Saturday:
            return "Saturday";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "";
}

DayOfWeek DateTime::dayOfWeek() const {
    // 1970-01-01 was a Thursday.
    const int64_t days = DaysFromCivil(year, month, day);
    // Thursday is 4 in the enumeration, hence the shift. The second modulo lifts negative
    // remainders for dates before 1970: day -5 gives -1, then 6, a Saturday.
    const int64_t weekday = ((days + 4) % 7 + 7) % 7;
    return static_cast<DayOfWeek>(weekday);
}

int64_t DateTime::ToUnixMillis() const {
    // The time fields are simply added, so hour 24 counts as midnight of the next day. The LL
    // factors make the products 64-bit.
    return DaysFromCivil(year, month, day) * kMillisPerDay + hour * 3'600'000LL + minute * 60'000LL +
           second * 1'000LL + millisecond;
}

DateTime DateTime::FromUnixMillis(int64_t ms) {
    // Rounding down keeps the rest of the day non-negative before 1970: -1 ms is day -1 with
    // 86,399,999 ms left, 1969-12-31 23:59:59.999.
    const int64_t days = FloorDiv(ms, kMillisPerDay);
    int64_t rest = ms - days * kMillisPerDay;  // [0, kMillisPerDay)
    const Civil civil = CivilFromDays(days);
    DateTime t;
    t.year = static_cast<int>(civil.year);
    t.month = civil.month;
    t.day = civil.day;
    t.hour = static_cast<int>(rest / 3'600'000);
    rest %= 3'600'000;
    t.minute = static_cast<int>(rest / 60'000);
    rest %= 60'000;
    t.second = static_cast<int>(rest / 1'000);
    t.millisecond = static_cast<int>(rest % 1'000);
    return t;
}

DateTime DateTime::AddSeconds(double seconds) const {
    // Rounds to the nearest millisecond, so adding 0.0004 s returns the same time however often it
    // is repeated.
    return FromUnixMillis(ToUnixMillis() + std::llround(seconds * 1000.0));
}

double DateTime::SecondsSince(const DateTime& earlier) const {
    // Negative when the other time is the later one. Both are read as UTC, so they should come
    // from the same zone.
    return static_cast<double>(ToUnixMillis() - earlier.ToUnixMillis()) / 1000.0;
}

std::string DateTime::ToString() const {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

std::string DateTime::DateString() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

DateTime SystemWallClock::LocalNow() const {
    const auto [seconds, millis] = SystemNow();
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return FromTm(tm, millis);
}

DateTime SystemWallClock::UtcNow() const {
    const auto [seconds, millis] = SystemNow();
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return FromTm(tm, millis);
}

FakeWallClock::FakeWallClock(DateTime localStart, int utcOffsetMinutes)
    : localMillis_(localStart.ToUnixMillis()), utcOffsetMinutes_(utcOffsetMinutes) {}

DateTime FakeWallClock::LocalNow() const {
    return DateTime::FromUnixMillis(localMillis_);
}

DateTime FakeWallClock::UtcNow() const {
    // An offset of 120 turns 12:00 local into 10:00 UTC. The product is widened to 64 bits first.
    return DateTime::FromUnixMillis(localMillis_ - int64_t{utcOffsetMinutes_} * 60'000);
}

void FakeWallClock::SetLocal(DateTime local) {
    localMillis_ = local.ToUnixMillis();
    // A new start must not inherit the part of a millisecond left by earlier steps.
    fraction_ = 0;
}

void FakeWallClock::Advance(double seconds) {
    const double total = fraction_ + seconds * 1000.0;
    // Frame steps like 1/60 s do not sum exactly in binary; a remainder within a nanosecond of the
    // next millisecond counts as reaching it, or 60 such steps would land 1 ms short of a second.
    constexpr double kSnap = 1e-6;
    const double whole = std::floor(total + kSnap);
    localMillis_ += static_cast<int64_t>(whole);
    // After a snap, whole can lie just above total; the maximum keeps that from leaving a negative
    // remainder.
    fraction_ = std::max(0.0, total - whole);
}

}  // namespace engine
