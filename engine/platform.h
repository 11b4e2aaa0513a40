#pragma once
// Platform facilities the game reaches through the engine: wall clock, application, reachability,
// toasts, and the bridge to native classes called by name.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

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

enum class RuntimePlatform { Android, IPhonePlayer, Editor };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Native classes called by name, as Android classes would be. The simulated services register
// implementations; an unknown class or method fails the way a missing class would.
class NativeCallError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

using NativeValue = std::variant<std::monostate, bool, int64_t, double, std::string>;
// A callback object handed to a native method ("com.util.sdk.helpers.AgeSignalsCallback"): a method
// name and its single text argument.
using NativeCallback = std::function<void(const std::string& method, const std::string& arg)>;

struct NativeArgs {
    std::vector<NativeValue> values;
    NativeCallback callback;  // may be empty
};

class NativeBridge {
  public:
    using Method = std::function<NativeValue(const NativeArgs&)>;
    void Register(const std::string& className, const std::string& method, Method impl);
    void Unregister(const std::string& className);
    bool HasClass(const std::string& className) const;
    // Throws NativeCallError("java.lang.ClassNotFoundException: <class>") for an unknown class and
    // NativeCallError("java.lang.NoSuchMethodError: <method>") for an unknown method; an
    // implementation may throw NativeCallError itself.
    NativeValue CallStatic(const std::string& className, const std::string& method,
                           const NativeArgs& args = {});

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, Method>> classes_;
};

}  // namespace engine
