/*
 * Checks the engine's calendar arithmetic, its fake and real wall clocks, and the bridge that
 * dispatches calls by class and method name. Dates are compared with a table of fixed Unix
 * milliseconds, and the fake clock's tests then use the same conversion to measure how far the
 * clock moved. The real clock is compared with std::chrono while TZ is replaced, so that test
 * changes process-wide state and puts it back afterwards. The bridge tests each build their own
 * NativeBridge, so no registration carries over from one to another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

#include "engine/native_bridge.h"
#include "engine/wall_clock.h"

namespace engine {
namespace {

// One instant in three forms. The date and the milliseconds must convert into each other exactly,
// and the weekday must follow from the date.
struct CalendarCase {
    DateTime date;
    int64_t unixMillis;
    DayOfWeek weekday;
};

// Millisecond values and weekdays computed independently of this code.
const CalendarCase kCalendar[] = {
    {{1970, 1, 1, 0, 0, 0, 0}, 0, DayOfWeek::Thursday},
    {{1969, 12, 31, 23, 59, 59, 999}, -1, DayOfWeek::Wednesday},
    {{2000, 2, 29, 12, 0, 0, 0}, 951825600000, DayOfWeek::Tuesday},  // leap: divisible by 400
    {{2024, 2, 29, 23, 59, 59, 999}, 1709251199999, DayOfWeek::Thursday},
    {{2024, 3, 1, 0, 0, 0, 0}, 1709251200000, DayOfWeek::Friday},
    {{1900, 2, 28, 0, 0, 0, 0}, -2203977600000, DayOfWeek::Wednesday},  // not leap: century
    {{1900, 3, 1, 0, 0, 0, 0}, -2203891200000, DayOfWeek::Thursday},
    {{2025, 12, 31, 23, 59, 59, 999}, 1767225599999, DayOfWeek::Wednesday},
    {{2026, 1, 1, 0, 0, 0, 0}, 1767225600000, DayOfWeek::Thursday},
    {{2026, 1, 5, 12, 0, 0, 0}, 1767614400000, DayOfWeek::Monday},
    {{2038, 1, 19, 3, 14, 8, 0}, 2147483648000, DayOfWeek::Tuesday},  // past 32-bit seconds
    {{1, 1, 1, 0, 0, 0, 0}, -62135596800000, DayOfWeek::Monday},
    {{1600, 2, 29, 6, 30, 0, 250}, -11670974999750, DayOfWeek::Tuesday},
    {{9999, 12, 31, 23, 59, 59, 999}, 253402300799999, DayOfWeek::Friday},
};

TEST(DateTimeTest, CalendarTable) {
    for (const auto& c : kCalendar) {
        SCOPED_TRACE(c.date.ToString());
        EXPECT_EQ(c.date.ToUnixMillis(), c.unixMillis);
        // The way back needs floored division for instants before 1970: -1 ms has to become
        // 23:59:59.999 of the previous day, while division that truncates towards zero would land
        // on 1 January 1970.
        EXPECT_EQ(DateTime::FromUnixMillis(c.unixMillis), c.date);
        EXPECT_EQ(c.date.dayOfWeek(), c.weekday);
    }
}

// Casting the loop index pins the numeric values of DayOfWeek as well as the names: Sunday is 0
// and Saturday is 6.
TEST(DateTimeTest, DayOfWeekNames) {
    const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(DayOfWeekName(static_cast<DayOfWeek>(i)), names[i]);
}

TEST(DateTimeTest, AddSecondsAndSecondsSince) {
    struct Case {
        DateTime from;
        double seconds;
        DateTime to;
    };
    const Case cases[] = {
        {{2025, 12, 31, 23, 59, 59, 500}, 0.5, {2026, 1, 1, 0, 0, 0, 0}},  // year
        {{2026, 1, 5, 23, 30, 0, 0}, 3600, {2026, 1, 6, 0, 30, 0, 0}},     // midnight
        {{2024, 2, 28, 23, 0, 0, 0}, 3600, {2024, 2, 29, 0, 0, 0, 0}},     // into a leap day
        {{2023, 2, 28, 23, 0, 0, 0}, 3600, {2023, 3, 1, 0, 0, 0, 0}},      // no leap day
        {{2024, 3, 1, 0, 0, 0, 0}, -1, {2024, 2, 29, 23, 59, 59, 0}},      // backwards
        {{2026, 4, 30, 12, 0, 0, 0}, 86400, {2026, 5, 1, 12, 0, 0, 0}},    // 30-day month
        {{1970, 1, 1, 0, 0, 0, 0}, -0.001, {1969, 12, 31, 23, 59, 59, 999}},
        {{2026, 1, 1, 0, 0, 0, 0}, 0.0123, {2026, 1, 1, 0, 0, 0, 12}},  // ms precision
        {{2026, 1, 1, 0, 0, 0, 0}, 0.0126, {2026, 1, 1, 0, 0, 0, 13}},  // rounds to nearest
        {{2026, 1, 1, 0, 0, 0, 0}, 366 * 86400.0, {2027, 1, 2, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.ToString() + " + " + std::to_string(c.seconds));
        EXPECT_EQ(c.from.AddSeconds(c.seconds), c.to);
        // DateTime holds whole milliseconds, so the way back yields the rounded step and not the
        // one passed in. For 0.0126 s the sum moves by 13 ms and SecondsSince gives 0.013.
        EXPECT_DOUBLE_EQ(c.to.SecondsSince(c.from), std::round(c.seconds * 1000) / 1000);
    }
}

TEST(DateTimeTest, TextFormsArePadded) {
    // The 999 ms must be cut off and not rounded up, so the text still ends in :05. The year is
    // padded to four digits.
    const DateTime t{5, 3, 7, 8, 9, 5, 999};
    EXPECT_EQ(t.ToString(), "0005-03-07 08:09:05");
    EXPECT_EQ(t.DateString(), "0005-03-07");
    EXPECT_EQ((DateTime{2026, 12, 31, 23, 59, 59, 0}).ToString(), "2026-12-31 23:59:59");
}

TEST(FakeWallClockTest, UtcIsLocalMinusOffset) {
    FakeWallClock clock({2026, 1, 5, 12, 0, 0, 0}, 120);
    EXPECT_EQ(clock.LocalNow(), (DateTime{2026, 1, 5, 12, 0, 0, 0}));
    EXPECT_EQ(clock.UtcNow(), (DateTime{2026, 1, 5, 10, 0, 0, 0}));
    // Changing the offset leaves local time alone and moves UTC. The offset is -810 minutes, so
    // UTC is 12:00 plus 13:30, which is 01:30 on the next day, and the two weekdays differ.
    clock.SetUtcOffsetMinutes(-13 * 60 - 30);
    EXPECT_EQ(clock.UtcNow(), (DateTime{2026, 1, 6, 1, 30, 0, 0}));
    EXPECT_EQ(clock.LocalNow().dayOfWeek(), DayOfWeek::Monday);
    EXPECT_EQ(clock.UtcNow().dayOfWeek(), DayOfWeek::Tuesday);
}

// Each step may leave a fraction of a millisecond that has to be carried into the next one. Three
// steps of 0.4 ms make 1.2 ms and show as 1, five make 2.0 ms and show as 2; without the carry the
// clock would stand still at such steps.
TEST(FakeWallClockTest, AdvanceKeepsSubMillisecondRemainder) {
    struct Case {
        double step;
        int steps;
        int64_t expectedMillis;
    };
    // Frame rates whose steps do not sum exactly in binary (1/144 and 1/90 fall 1 ms short if
    // the remainder is floored naively), sub-millisecond steps, and an hour of 60 Hz frames.
    const Case cases[] = {
        {1.0 / 60, 60, 1000},
        {1.0 / 144, 144, 1000},
        {1.0 / 90, 90, 1000},
        {0.0004, 3, 1},
        {0.0004, 5, 2},
        {0.0001, 10, 1},
        {1.0 / 60, 60 * 3600, 3'600'000},
        {-0.25, 4, -1000},
    };
    const DateTime start{2026, 1, 5, 23, 59, 59, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " x " + std::to_string(c.steps));
        FakeWallClock clock(start);
        for (int i = 0; i < c.steps; ++i) clock.Advance(c.step);
        // Comparing Unix milliseconds keeps the sign, so the row with four steps of -0.25 s can
        // expect -1000.
        EXPECT_EQ(clock.LocalNow().ToUnixMillis() - start.ToUnixMillis(), c.expectedMillis);
    }
    // A single large step has to carry through seconds, hours and the date: 23:59:59 plus 1.5 s is
    // half a second past midnight.
    FakeWallClock clock(start);
    clock.Advance(1.5);
    EXPECT_EQ(clock.LocalNow(), (DateTime{2026, 1, 6, 0, 0, 0, 500}));
}

TEST(FakeWallClockTest, SetLocalDropsRemainder) {
    FakeWallClock clock;
    // 0.9 ms stays hidden as a remainder. If SetLocal kept it, the later 0.2 ms would bring it to
    // 1.1 ms and the clock would read one millisecond past start.
    clock.Advance(0.0009);
    const DateTime start{2026, 2, 1, 0, 0, 0, 0};
    clock.SetLocal(start);
    clock.Advance(0.0002);
    EXPECT_EQ(clock.LocalNow(), start);
}

// Pins TZ for one test and restores it.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz) {
        // The old value is copied into a string before setenv runs, because setenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    // A TZ that was not set before is removed again and not left with some value, since the C
    // library treats the two differently. The closing tzset makes it read the variable anew.
    ~ScopedTimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    // Empty when TZ was not set at construction.
    std::optional<std::string> old_;
};

TEST(SystemWallClockTest, LocalFollowsTimeZone) {
    struct Case {
        const char* tz;
        double offsetSeconds;
    };
    // POSIX zone strings count west-positive.
    for (const Case c : {Case{"UTC0", 0.0}, Case{"IVT-05:30", 5.5 * 3600}, Case{"IVW10", -10.0 * 3600}}) {
        SCOPED_TRACE(c.tz);
        // The zone must be in place before the clock is read. It ends with each pass of the loop,
        // so the next case starts again from the original TZ.
        ScopedTimeZone zone(c.tz);
        SystemWallClock clock;
        const DateTime utc = clock.UtcNow();
        const DateTime local = clock.LocalNow();
        const auto reference = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
        // The reads are moments apart; a whole second of slack covers that.
        EXPECT_NEAR(static_cast<double>(utc.ToUnixMillis()), static_cast<double>(reference), 1000.0);
        // The offset is positive east of Greenwich, the opposite of the sign in the zone string:
        // "IVT-05:30" puts local time 19800 s ahead of UTC, and "IVW10" puts it 36000 s behind.
        EXPECT_NEAR(local.SecondsSince(utc), c.offsetSeconds, 1.0);
    }
}

// The two failures are told apart by what is registered: with no entry for the class the error
// names the class, and once the class has one method, an unknown method name gives the other
// error.
TEST(NativeBridgeTest, UnknownClassAndMethodFailLikeMissingClasses) {
    NativeBridge bridge;
    try {
        bridge.CallStatic("com.util.sdk.helpers.WifiHelper", "isWifiOn");
        // FAIL returns from the test, so a call that wrongly succeeds ends it here.
        FAIL() << "no throw";
    } catch (const NativeCallError& e) {
        EXPECT_STREQ(e.what(), "java.lang.ClassNotFoundException: com.util.sdk.helpers.WifiHelper");
    }
    bridge.Register("com.util.sdk.helpers.WifiHelper", "isWifiOn",
                    [](const NativeArgs&) { return NativeValue{true}; });
    try {
        bridge.CallStatic("com.util.sdk.helpers.WifiHelper", "isWifiConnected");
        FAIL() << "no throw";
    } catch (const NativeCallError& e) {
        EXPECT_STREQ(e.what(), "java.lang.NoSuchMethodError: isWifiConnected");
    }
    EXPECT_EQ(bridge.CallStatic("com.util.sdk.helpers.WifiHelper", "isWifiOn"), NativeValue{true});

    // Unregister takes the class away with its methods, so the call that has just worked throws
    // again.
    bridge.Unregister("com.util.sdk.helpers.WifiHelper");
    EXPECT_FALSE(bridge.HasClass("com.util.sdk.helpers.WifiHelper"));
    EXPECT_THROW(bridge.CallStatic("com.util.sdk.helpers.WifiHelper", "isWifiOn"), NativeCallError);
}

// An implementation is entered while CallStatic is still running, and it calls the bridge itself.
// A bridge that held a non-recursive mutex during the call would hang in this test.
TEST(NativeBridgeTest, MethodGetsArgumentsAndCallbackMayReenterBridge) {
    NativeBridge bridge;
    bridge.Register("com.util.sdk.helpers.QAdjuster", "getTotalRam",
                    [](const NativeArgs&) { return NativeValue{int64_t{4096}}; });
    bridge.Register("com.util.sdk.helpers.AgeSignalsHelper", "checkAgeSignals", [&](const NativeArgs& args) {
        EXPECT_EQ(args.values.size(), 2u);
        // The callback runs inside the call; it may use the bridge again.
        const auto ram =
            std::get<int64_t>(bridge.CallStatic("com.util.sdk.helpers.QAdjuster", "getTotalRam"));
        args.callback("onResult", std::get<std::string>(args.values[0]) + ":" + std::to_string(ram));
        return NativeValue{};
    });

    std::vector<std::pair<std::string, std::string>> calls;
    NativeArgs args;
    args.values = {std::string("VERIFIED"), 2.5};
    args.callback = [&](const std::string& method, const std::string& arg) {
        calls.emplace_back(method, arg);
        // This removes another class while checkAgeSignals is still on the stack, so the bridge is
        // modified in the middle of a call, not merely read.
        bridge.Unregister("com.util.sdk.helpers.QAdjuster");
    };
    EXPECT_EQ(bridge.CallStatic("com.util.sdk.helpers.AgeSignalsHelper", "checkAgeSignals", args),
              NativeValue{});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<std::string, std::string>{"onResult", "VERIFIED:4096"}));
    EXPECT_FALSE(bridge.HasClass("com.util.sdk.helpers.QAdjuster"));
}

TEST(NativeBridgeTest, ImplementationErrorsPropagate) {
    NativeBridge bridge;
    // The return type is spelled out because a body that only throws would otherwise be deduced to
    // return void.
    bridge.Register("com.util.sdk.helpers.QAdjuster", "getGpu", [](const NativeArgs&) -> NativeValue {
        throw NativeCallError("java.lang.SecurityException");
    });
    EXPECT_THROW(bridge.CallStatic("com.util.sdk.helpers.QAdjuster", "getGpu"), NativeCallError);
}

// The writer touches class B only, so the reader's class A must stay callable throughout. Each of
// the 1000 reads adds 1, and a lost or wrong result would show in the sum.
TEST(NativeBridgeTest, ConcurrentRegisterAndCall) {
    NativeBridge bridge;
    bridge.Register("A", "f", [](const NativeArgs&) { return NativeValue{int64_t{1}}; });
    std::atomic<int64_t> sum{0};
    std::thread writer([&] {
        for (int i = 0; i < 1000; ++i) {
            std::string method = "g";  // appended: g++ 12 misreads `"g" + std::string` at -O3 (-Wrestrict)
            method += std::to_string(i % 10);
            bridge.Register("B", method, [](const NativeArgs&) { return NativeValue{}; });
            // Every hundredth pass drops B, so the class disappears and is created again while the
            // other thread looks up A.
            if (i % 100 == 0) bridge.Unregister("B");
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < 1000; ++i) sum += std::get<int64_t>(bridge.CallStatic("A", "f"));
    });
    // Both threads capture locals by reference and must be joined before the bridge and the sum go
    // out of scope.
    writer.join();
    reader.join();
    EXPECT_EQ(sum.load(), 1000);
}

}  // namespace
}  // namespace engine
