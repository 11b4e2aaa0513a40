// TEMPORARY: stand-ins for engine/store.cpp and engine/platform.cpp so that this branch links and
// runs until the real ones land. Drop this file when merging.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform.h"
#include "engine/store.h"

namespace engine {

// ---------------------------------------------------------------- store (JSON file, not SQLite)

struct KeyValueStore::Impl {
    std::map<std::string, Value> values;
    // False for a store built without a path, which lives in memory and whose Save does nothing.
    bool onDisk = false;
};

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}

KeyValueStore::KeyValueStore(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    impl_->onDisk = true;
    std::ifstream in(path);
    // A file that cannot be opened, such as one not written yet, gives an empty store; one that
    // opens but does not parse throws StoreError.
    if (!in) return;
    nlohmann::json j;
    try {
        in >> j;
    } catch (const std::exception& e) {
        throw StoreError("store file " + path + " is unreadable: " + e.what());
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        // Integers are tested first because is_number is true for them as well. Booleans, nulls,
        // arrays and nested objects are passed over.
        if (v.is_number_integer()) impl_->values[it.key()] = v.get<int>();
        else if (v.is_number()) impl_->values[it.key()] = v.get<float>();
        else if (v.is_string()) impl_->values[it.key()] = v.get<std::string>();
    }
}

// Defaulted here rather than in the header because destroying the implementation needs its
// complete type.
KeyValueStore::~KeyValueStore() = default;

int KeyValueStore::GetInt(const std::string& key, int d) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return d;
    // The default also answers for a key held as another type: nothing is converted, so GetInt on
    // a stored float 2.0 returns d. The float and string getters follow the same rule.
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return d;
}
float KeyValueStore::GetFloat(const std::string& key, float d) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return d;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return d;
}
std::string KeyValueStore::GetString(const std::string& key, const std::string& d) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return d;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return d;
}
// Setters change memory only, and Save puts the values on disk. Setting a key again replaces its
// value and may change its type.
void KeyValueStore::SetInt(const std::string& key, int v) { impl_->values[key] = v; }
void KeyValueStore::SetFloat(const std::string& key, float v) { impl_->values[key] = v; }
void KeyValueStore::SetString(const std::string& key, const std::string& v) { impl_->values[key] = v; }
bool KeyValueStore::HasKey(const std::string& key) const { return impl_->values.count(key) > 0; }
void KeyValueStore::DeleteKey(const std::string& key) { impl_->values.erase(key); }
void KeyValueStore::DeleteAll() { impl_->values.clear(); }
void KeyValueStore::Save() {
    if (!impl_->onDisk) return;
    // Starting from an object makes an empty store save as {} instead of null.
    nlohmann::json j = nlohmann::json::object();
    // The visit writes the type each value holds. A float 1.0 is dumped as 1.0, not 1, so it loads
    // as a float again.
    for (auto& [k, v] : impl_->values) std::visit([&](const auto& x) { j[k] = x; }, v);
    // Truncation replaces the old contents, so deleted keys vanish from the file too.
    std::ofstream out(path_, std::ios::trunc);
    out << j.dump();
}
std::map<std::string, KeyValueStore::Value> KeyValueStore::All() const { return impl_->values; }

std::string KeyValueStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_DATA_HOME counts as unset. With HOME=/home/u the directory is
    // /home/u/.local/share/ironvale; without HOME the path starts at /tmp.
    std::string dir = xdg && *xdg ? std::string(xdg) + "/ironvale" : std::string(home ? home : "/tmp") + "/.local/share/ironvale";
    return PathInDir(dir);
}
std::string KeyValueStore::PathInDir(const std::string& dir) {
    // Creates missing parent directories too and accepts an existing directory; a real failure
    // throws std::filesystem::filesystem_error.
    std::filesystem::create_directories(dir);
    return dir + "/prefs.sqlite";
}

// ---------------------------------------------------------------- platform

std::string DayOfWeekName(DayOfWeek day) {
    // The enumeration value is the index, so the order must stay that of DayOfWeek, with Sunday at
    // 0.
    static const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return names[static_cast<int>(day)];
}

namespace {
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The -3 is converted to unsigned and wraps, which still gives the right sum: March becomes 0
    // and December 9, while January and February become 10 and 11.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

DayOfWeek DateTime::dayOfWeek() const {
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // days % 7 lies in -6 to 6, so adding 11 makes it positive before the last modulo. Day 0 gives
    // 11 % 7 = 4, Thursday; day -1 gives 10 % 7 = 3, Wednesday.
    return static_cast<DayOfWeek>(((days % 7) + 11) % 7);
}
int64_t DateTime::ToUnixMillis() const {
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Nests days into hours into minutes. days is 64-bit, which carries the whole sum in 64 bits.
    return ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000 + millisecond;
}
DateTime DateTime::FromUnixMillis(int64_t ms) {
    // Rounds down for negative input as well: -1 ms gives day -1, and the remainder is 86,399,999
    // ms, the last millisecond of that day.
    int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    int64_t rem = ms - days * 86400000;
    // Moves day 0 to 0000-03-01, the start of a 400-year era of 146097 days, so the unsigned
    // arithmetic below works on a non-negative doe.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    DateTime t;
    // January and February close a year counted from March, so they belong to the next calendar
    // year.
    t.year = static_cast<int>(y + (m <= 2));
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    t.hour = static_cast<int>(rem / 3600000);
    t.minute = static_cast<int>(rem / 60000 % 60);
    t.second = static_cast<int>(rem / 1000 % 60);
    t.millisecond = static_cast<int>(rem % 1000);
    return t;
}
DateTime DateTime::AddSeconds(double s) const { return FromUnixMillis(ToUnixMillis() + std::llround(s * 1000)); }
double DateTime::SecondsSince(const DateTime& e) const { return (ToUnixMillis() - e.ToUnixMillis()) / 1000.0; }
std::string DateTime::ToString() const {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return b;
}
// The first ten characters are the date as long as the year has four digits.
std::string DateTime::DateString() const { return ToString().substr(0, 10); }

DateTime SystemWallClock::LocalNow() const { return UtcNow(); }
DateTime SystemWallClock::UtcNow() const {
    using namespace std::chrono;
    return DateTime::FromUnixMillis(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

FakeWallClock::FakeWallClock(DateTime localStart, int utcOffsetMinutes)
    : localMillis_(localStart.ToUnixMillis()), utcOffsetMinutes_(utcOffsetMinutes) {}
DateTime FakeWallClock::LocalNow() const { return DateTime::FromUnixMillis(localMillis_); }
// The ll suffix widens the product before it is subtracted.
DateTime FakeWallClock::UtcNow() const { return DateTime::FromUnixMillis(localMillis_ - utcOffsetMinutes_ * 60000ll); }
void FakeWallClock::SetLocal(DateTime local) { localMillis_ = local.ToUnixMillis(); }
void FakeWallClock::Advance(double seconds) {
    const double ms = seconds * 1000 + fraction_;
    // Whole milliseconds move the clock and the rest is carried over: two steps of 0.0165 s add 16
    // ms, then 17. Rounding down keeps the carried part non-negative for backward steps too.
    const int64_t whole = static_cast<int64_t>(std::floor(ms));
    fraction_ = ms - static_cast<double>(whole);
    localMillis_ += whole;
}

void NativeBridge::Register(const std::string& c, const std::string& m, Method impl) {
    std::lock_guard l(mutex_);
    // The first method registered creates the class entry; the same class and method again
    // replaces the implementation.
    classes_[c][m] = std::move(impl);
}
void NativeBridge::Unregister(const std::string& c) {
    std::lock_guard l(mutex_);
    // Drops the class with its methods; an unknown name is no error.
    classes_.erase(c);
}
bool NativeBridge::HasClass(const std::string& c) const {
    std::lock_guard l(mutex_);
    return classes_.count(c) > 0;
}
NativeValue NativeBridge::CallStatic(const std::string& c, const std::string& m, const NativeArgs& args) {
    Method fn;
    {
        std::lock_guard l(mutex_);
        auto it = classes_.find(c);
        if (it == classes_.end()) throw NativeCallError("java.lang.ClassNotFoundException: " + c);
        auto mt = it->second.find(m);
        if (mt == it->second.end()) throw NativeCallError("java.lang.NoSuchMethodError: " + m);
        // The method is copied under the lock and called after its release. It may therefore use
        // the bridge itself without waiting on its own lock, and an Unregister meanwhile does not
        // take away the copy being run.
        fn = mt->second;
    }
    return fn(args);
}

}  // namespace engine
