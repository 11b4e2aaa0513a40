/*
 * Plays the part of the phone around the game: it pushes reachability, memory and battery values
 * into the engine and answers the native calls that come back over the bridge. Setters store
 * scripted answers under mutex_, and the bridge handlers read them under the same lock when the
 * game calls. Timed changes go through At, which either applies them immediately or queues them on
 * the scheduler. The constructor installs handlers that point back at this object, so the
 * destructor has to withdraw them. Without an engine the setters still work on local state, but
 * nothing is registered or pushed.
 */
#include "services/sim/platform_sim.h"

#include "engine/application.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "services/native_helpers.h"

namespace services::sim {

namespace {

const char* ReachabilityName(engine::NetworkReachability r) {
    switch (r) {
        case engine::NetworkReachability::NotReachable:
            return "none";
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
            return "carrier";
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return "wifi";
    }
    // Reached for a value outside the three enumerators. The switch has no default case, which
    // lets a compiler warn when an enumerator is added and not handled.
    return "none";
}

// A call with the wrong arguments fails as a JNI lookup of a method with that signature would.
void ExpectActivity(const engine::NativeArgs& args, const char* method) {
    // Exactly one value is accepted and it must be a string, so no values, two strings or a single
    // integer all throw.
    if (args.values.size() != 1 || !std::holds_alternative<std::string>(args.values[0]))
        throw engine::NativeCallError(std::string("java.lang.NoSuchMethodError: ") + method);
}

// Writes one element per argument in call order, so the values "a", true, 5 become ["a", true, 5].
// A value of another type becomes null, which keeps later arguments at their own positions.
Json ValuesJson(const engine::NativeArgs& args) {
    Json out = Json::array();
    for (const auto& v : args.values) {
        if (auto* s = std::get_if<std::string>(&v))
            out.push_back(*s);
        else if (auto* b = std::get_if<bool>(&v))
            out.push_back(*b);
        else if (auto* i = std::get_if<int64_t>(&v))
            out.push_back(*i);
        else if (auto* d = std::get_if<double>(&v))
            out.push_back(*d);
        else
            out.push_back(nullptr);
    }
    return out;
}

}  // namespace

// BatteryStatusOf compares against these strings, so changing one here also changes what that
// lookup accepts.
const char* BatteryStatusName(engine::BatteryStatus status) {
    switch (status) {
        case engine::BatteryStatus::Unknown:
            return "Unknown";
        case engine::BatteryStatus::Charging:
            return "Charging";
        case engine::BatteryStatus::Discharging:
            return "Discharging";
        case engine::BatteryStatus::NotCharging:
            return "NotCharging";
        case engine::BatteryStatus::Full:
            return "Full";
    }
    return "Unknown";
}

// Finds the status by naming each candidate and comparing. The match is exact, so "full" gives
// nullopt while "Full" is found. A new status has to be added to this list as well as to the
// switch.
std::optional<engine::BatteryStatus> BatteryStatusOf(const std::string& name) {
    using BS = engine::BatteryStatus;
    for (BS s : {BS::Unknown, BS::Charging, BS::Discharging, BS::NotCharging, BS::Full})
        if (name == BatteryStatusName(s)) return s;
    return std::nullopt;
}

// Leaves the isChild key out when there is no value, so unknown stays distinct from false:
// Text("SHARED", false) has both keys, Text("SHARED") has just the status.
std::string AgeAnswer::Text(const std::string& status, std::optional<bool> isChild) {
    Json j{{"status", status}};
    if (isChild) j["isChild"] = *isChild;
    return j.dump();
}

// The handlers and the URL opener capture this, so the object must stay at its address and undo
// them in its destructor. The class names here have to match the list there.
PlatformSim::PlatformSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {
    for (const char* c :
         {native::kAgeSignalsHelper, native::kWifiHelper, native::kQAdjuster, native::kMemoryInfo})
        Register(c);
    if (auto* e = context_->engine())
        e->application().urlOpener([this](const std::string& url) { OpenURL(url); });
}

PlatformSim::~PlatformSim() {
    // Queued changes capture this and are filed under it, so they are cancelled before the members
    // they touch go away.
    context_->scheduler().cancel(this);
    if (auto* e = context_->engine()) {
        e->application().urlOpener(nullptr);
        for (const char* c :
             {native::kAgeSignalsHelper, native::kWifiHelper, native::kQAdjuster, native::kMemoryInfo})
            e->nativeBridge().Unregister(c);
    }
}

// Binds a helper class to its one handler. A name that matches none of the four is ignored. It
// serves both the constructor and setHelperMissing, so a restored helper gets the same handler as
// at the start.
void PlatformSim::Register(const std::string& className) {
    auto* e = context_->engine();
    if (!e) return;
    auto& bridge = e->nativeBridge();
    if (className == native::kAgeSignalsHelper)
        bridge.Register(className, native::kCheckAgeSignals,
                        [this](const auto& a) { return CheckAgeSignals(a); });
    else if (className == native::kWifiHelper)
        bridge.Register(className, native::kOpenWifiSettings,
                        [this](const auto& a) { return OpenWifiSettings(a); });
    else if (className == native::kQAdjuster)
        bridge.Register(className, native::kIgnite, [this](const auto& a) { return Ignite(a); });
    else if (className == native::kMemoryInfo)
        bridge.Register(className, native::kAvailMem, [this](const auto& a) { return AvailMem(a); });
}

void PlatformSim::setReachability(engine::NetworkReachability reachability) {
    context_->record("platform", "setReachability", Json{{"reachability", ReachabilityName(reachability)}});
    if (auto* e = context_->engine()) e->application().internetReachability(reachability);
}

// The record is written by setReachability when the change takes place, not when it is planned.
void PlatformSim::setReachabilityAt(double seconds, engine::NetworkReachability reachability) {
    At(seconds, [this, reachability] { setReachability(reachability); });
}

// Turns a delay into a point on the scheduler's clock: with the clock at 12, a delay of 3 becomes
// setReachabilityAt(15).
void PlatformSim::setReachabilityAfter(double seconds, engine::NetworkReachability reachability) {
    setReachabilityAt(context_->scheduler().now().seconds() + seconds, reachability);
}

// Turns a point in time into a delay: with the clock at 10, a target of 12.5 waits 2.5 seconds. A
// target of 10 or 4 gives zero or less, and the change then runs on the calling thread before At
// returns.
void PlatformSim::At(double seconds, std::function<void()> change) {
    const double after = seconds - context_->scheduler().now().seconds();
    if (after <= 0) {
        change();
        return;
    }
    // The scheduler expects a step that returns a follow-up function. The change is the whole job
    // here, so the follow-up is empty.
    context_->scheduler().schedule(this, Delivery::AfterSeconds(after), [change = std::move(change)]() {
        change();
        return std::function<void()>();
    });
}

void PlatformSim::setDeviceMemoryMB(int mb) {
    context_->record("platform", "setDeviceMemory", Json{{"MB", mb}});
    if (auto* e = context_->engine()) e->device().systemMemorySize(mb);
}

void PlatformSim::setBattery(float level, engine::BatteryStatus status) {
    context_->record("platform", "setBattery", Json{{"level", level}, {"status", BatteryStatusName(status)}});
    if (auto* e = context_->engine()) {
        e->device().batteryLevel(level);
        e->device().batteryStatus(status);
    }
}

void PlatformSim::setBatteryAt(double seconds, float level, engine::BatteryStatus status) {
    At(seconds, [this, level, status] { setBattery(level, status); });
}

void PlatformSim::setBatteryTemperatureTenths(int tenths) {
    if (auto* e = context_->engine()) e->device().batteryTemperatureTenths(tenths);
}

void PlatformSim::setFreeMemoryBytesAt(double seconds, int64_t bytes) {
    At(seconds, [this, bytes] {
        // Dividing by 1048576 (2 to the power 20) drops the remainder: 1572864 bytes are recorded
        // as 1 MB, while the probe's stored value keeps the full byte count.
        context_->record("platform", "setFreeMemory", Json{{"MB", bytes / 1048576}});
        setFreeMemoryBytes(bytes);
    });
}

void PlatformSim::raiseLowMemoryAt(double seconds) {
    At(seconds, [this] {
        context_->record("platform", "lowMemory", Json::object());
        if (auto* e = context_->engine()) e->device().RaiseLowMemory();
    });
}

void PlatformSim::setAgeAnswer(AgeAnswer answer) {
    std::lock_guard lock(mutex_);
    age_.setDefault(std::move(answer));
}
void PlatformSim::queueAgeAnswer(AgeAnswer answer) {
    std::lock_guard lock(mutex_);
    age_.push(std::move(answer));
}
void PlatformSim::setHelperMissing(const std::string& className, bool missing) {
    // Removal takes the class off the bridge, unlike the Throws setters, which leave the handler
    // in place and make it fail. Without an engine there is no bridge to change.
    auto* e = context_->engine();
    if (!e) return;
    if (missing)
        e->nativeBridge().Unregister(className);
    else
        Register(className);
}
// Passing nullopt clears the failure, and calls succeed again.
void PlatformSim::setWifiThrows(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    wifiThrows_ = std::move(message);
}
void PlatformSim::setIgniteThrows(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    igniteThrows_ = std::move(message);
}
void PlatformSim::setFreeMemoryBytes(int64_t bytes) {
    std::lock_guard lock(mutex_);
    freeMemory_ = bytes;
}
void PlatformSim::setFreeMemoryThrows(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    freeMemoryThrows_ = std::move(message);
}
int PlatformSim::ageChecks() const {
    std::lock_guard lock(mutex_);
    return ageChecks_;
}
int PlatformSim::wifiSettingsOpened() const {
    std::lock_guard lock(mutex_);
    return wifi_;
}
int PlatformSim::ignitions() const {
    std::lock_guard lock(mutex_);
    return ignitions_;
}
std::vector<std::string> PlatformSim::openedUrls() const {
    std::lock_guard lock(mutex_);
    return openedUrls_;
}

void PlatformSim::OpenURL(const std::string& url) {
    context_->record("platform", "openURL", Json{{"url", url}});
    engine::Log::Debug("Platform: opened URL " + url);
    // Locked after the record and the log line, so mutex_ is not held while calling into other
    // objects.
    std::lock_guard lock(mutex_);
    openedUrls_.push_back(url);
}

// Records the call before checking it, so rejected calls show up in the record too. The count
// rises once the arguments and the callback have passed, and the answer reaches the game later
// through the callback, not through the return value.
engine::NativeValue PlatformSim::CheckAgeSignals(const engine::NativeArgs& args) {
    context_->record("native", "checkAgeSignals",
                     Json{{"values", ValuesJson(args)}, {"callback", bool(args.callback)}});
    if (args.values.size() != 1 || !std::holds_alternative<std::string>(args.values[0]))
        throw engine::NativeCallError("java.lang.NoSuchMethodError: checkAgeSignals");
    if (!args.callback) throw engine::NativeCallError("java.lang.NullPointerException: callback");
    AgeAnswer answer;
    {
        // The lock covers just the count and the taking of the answer, and is released before the
        // scheduler is called.
        std::lock_guard lock(mutex_);
        ++ageChecks_;
        answer = age_.take();
    }
    // By now the answer has been taken and the check counted, so a scripted throw uses up its
    // queue entry and the callback is not posted.
    if (answer.callThrows) throw engine::NativeCallError(*answer.callThrows);
    // The callback and text are copied into the closure. It does not use this, but is filed under
    // it so that the destructor cancels it.
    context_->scheduler().post(this, answer.delivery,
                               [cb = args.callback, text = answer.text] { cb(native::kOnResult, text); });
    return {};
}

engine::NativeValue PlatformSim::OpenWifiSettings(const engine::NativeArgs& args) {
    context_->record("native", "openWifiSettings", Json{{"values", ValuesJson(args)}});
    ExpectActivity(args, native::kOpenWifiSettings);
    std::lock_guard lock(mutex_);
    // Thrown before the increment, so wifiSettingsOpened counts successful calls alone.
    if (wifiThrows_) throw engine::NativeCallError(*wifiThrows_);
    ++wifi_;
    return {};
}

engine::NativeValue PlatformSim::Ignite(const engine::NativeArgs& args) {
    context_->record("native", "ignite", Json{{"values", ValuesJson(args)}});
    // Takes no arguments, not even the string the Wi-Fi and memory helpers demand.
    if (!args.values.empty()) throw engine::NativeCallError("java.lang.NoSuchMethodError: ignite");
    std::lock_guard lock(mutex_);
    if (igniteThrows_) throw engine::NativeCallError(*igniteThrows_);
    ++ignitions_;
    return {};
}

engine::NativeValue PlatformSim::AvailMem(const engine::NativeArgs& args) {
    context_->record("native", "availMem", Json{{"values", ValuesJson(args)}});
    ExpectActivity(args, native::kAvailMem);
    std::lock_guard lock(mutex_);
    if (freeMemoryThrows_) throw engine::NativeCallError(*freeMemoryThrows_);
    // Answers in bytes. The starting value, 2048 shifted left by 20, is 2147483648, one more than
    // a signed 32-bit integer can hold, hence the 64-bit type.
    return freeMemory_;
}

}  // namespace services::sim
