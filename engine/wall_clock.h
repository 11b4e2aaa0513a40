#pragma once
// Calendar time and the wall clocks: the system's (the only reader of the real clock) and the fake one
// tests and the headless executable move with simulated time. The engine holds one (`wallClock()`).
#include <compare>
#include <cstdint>
#include <string>

namespace engine {

enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
std::string DayOfWeekName(DayOfWeek day);  // English: "Sunday" ... "Saturday"

// A calendar date-time (no time zone of its own; local or UTC depending on where it came from).
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;

    DayOfWeek dayOfWeek() const;
    int64_t ToUnixMillis() const;                // as if UTC
    static DateTime FromUnixMillis(int64_t ms);  // as if UTC
    DateTime AddSeconds(double seconds) const;
    double SecondsSince(const DateTime& earlier) const;
    // "yyyy-MM-dd HH:mm:ss"
    std::string ToString() const;
    std::string DateString() const;  // "yyyy-MM-dd"
    auto operator<=>(const DateTime&) const = default;
};

class IWallClock {
  public:
    virtual ~IWallClock() = default;
    virtual DateTime LocalNow() const = 0;
    virtual DateTime UtcNow() const = 0;
};

// The only reader of the system clock.
class SystemWallClock : public IWallClock {
  public:
    DateTime LocalNow() const override;
    DateTime UtcNow() const override;
};

// Tests and the headless executable: a settable start, moved forward by `Advance` (the engine moves it
// with its real time, so ad timers and dates progress with simulated time).
class FakeWallClock : public IWallClock {
  public:
    explicit FakeWallClock(DateTime localStart = {2026, 1, 5, 12, 0, 0, 0}, int utcOffsetMinutes = 0);
    DateTime LocalNow() const override;
    DateTime UtcNow() const override;
    void SetLocal(DateTime local);
    void Advance(double seconds);
    void SetUtcOffsetMinutes(int minutes) { utcOffsetMinutes_ = minutes; }

  private:
    int64_t localMillis_;
    int utcOffsetMinutes_;
    double fraction_ = 0;  // sub-millisecond remainder of Advance
};

}  // namespace engine
