/*
 * Builds the simulated services around one shared context, hands them out as a bundle, and sets
 * them up from a JSON scenario. Small parsers turn JSON values into outcomes, answers and scripts;
 * they take the value's dotted path along, so that a wrong value ends in a ScenarioError that says
 * where it sits. applyScenario walks the sections in a fixed order, checks the keys, parses the
 * values and passes them straight to the simulators' setters and queues. Because parsing and
 * applying alternate, whatever came before a bad value stays applied. A section that is absent
 * leaves its simulator as it was, and loadScenarioFile adds the file's name to any scenario error.
 */
#include "services/sim/simulated_services.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

#include "services/native_helpers.h"

namespace services::sim {

// Members are initialised in the order the class declares them, not the order written here, so
// context_ has to stay declared ahead of the simulators that are constructed from it.
SimulatedServices::SimulatedServices(engine::Engine& engine)
    : context_(std::make_shared<SimContext>(engine)),
      admob_(std::make_shared<AdmobSim>(context_)),
      max_(std::make_shared<MaxSim>(context_)),
      firebaseApp_(std::make_shared<FirebaseAppSim>(context_)),
      analytics_(std::make_shared<AnalyticsSim>(context_)),
      remoteConfig_(std::make_shared<RemoteConfigSim>(context_)),
      crashlytics_(std::make_shared<CrashlyticsSim>(context_)),
      messaging_(std::make_shared<MessagingSim>(context_)),
      byteBrew_(std::make_shared<ByteBrewSim>(context_)),
      solarEngine_(std::make_shared<SolarEngineSim>(context_)),
      consent_(std::make_shared<ConsentSim>(context_)),
      tracking_(std::make_shared<TrackingSim>(context_)),
      review_(std::make_shared<ReviewSim>(context_)),
      notifications_(std::make_shared<NotificationsSim>(context_)),
      platform_(std::make_unique<PlatformSim>(context_)) {}

// A destructor's body runs before the members are destroyed, so the simulators and the context
// still exist while the threads finish. Joining from a member's destructor instead would depend on
// the declaration order.
SimulatedServices::~SimulatedServices() {
    // No answer may reach a simulator that is going away.
    context_->scheduler().joinThreads();
}

// The bundle refers to the simulators themselves, so a scenario applied after this call also
// affects services handed out earlier. The platform simulator is not part of it and stays owned
// here.
Services SimulatedServices::services() const {
    Services s;
    s.admob = admob_;
    s.max = max_;
    s.firebaseApp = firebaseApp_;
    s.firebaseAnalytics = analytics_;
    s.firebaseRemoteConfig = remoteConfig_;
    s.firebaseCrashlytics = crashlytics_;
    s.firebaseMessaging = messaging_;
    s.byteBrew = byteBrew_;
    s.solarEngine = solarEngine_;
    s.consent = consent_;
    s.tracking = tracking_;
    s.review = review_;
    s.notifications = notifications_;
    return s;
}

// AdMob is asked first, and MAX's ad is reported only when AdMob has none. closeAdOnScreen asks in
// the same order; keep the two alike, so that the ad reported here is also the first one tried for
// closing.
std::optional<ScreenAd> SimulatedServices::adOnScreen() const {
    if (auto ad = admob_->adOnScreen()) return ad;
    return max_->adOnScreen();
}

// The short circuit matters: once AdMob reports that it closed an ad, MAX is not asked, so one
// call does not close an ad in both networks. The result is false when neither had one to close.
bool SimulatedServices::closeAdOnScreen() {
    return admob_->closeAdOnScreen() || max_->closeAdOnScreen();
}

// ---------------------------------------------------------------- scenario reading

namespace {

using J = nlohmann::json;

// Being noreturn lets the value-returning parsers below end in a call to Fail without a dummy
// return after it.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ScenarioError(path + ": " + what);
}

// The scenario's root has an empty path, so a top-level key stands alone: "admob", then
// "admob.load", without a leading dot.
std::string At(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}
// Indices count from zero, as in the JSON array: the third entry of "admob.init" is reported as
// "admob.init[2]".
std::string At(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// Refusing unknown keys turns a misspelt key into an error instead of a setting that silently does
// nothing. "_note" passes in any object checked here, with a value of any type, so scenarios can
// carry remarks. Objects whose keys are data, such as units or remote values, are not checked by
// this function, and a "_note" there is read as an ordinary entry.
void Keys(const J& j, const std::string& path, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) Fail(path, "expected an object");
    std::set<std::string> ok(allowed.begin(), allowed.end());
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!ok.count(it.key()) && it.key() != "_note") Fail(At(path, it.key()), "unknown key");
}

// Whole numbers pass as well as fractions, so a latency may be written as 1 or 1.0.
double Number(const J& j, const std::string& path) {
    if (!j.is_number()) Fail(path, "expected a number");
    return j.get<double>();
}
// The test goes by how the number is written, not by its value: 2 is accepted, while 2.0 is read
// as floating point and refused.
int Int(const J& j, const std::string& path) {
    if (!j.is_number_integer()) Fail(path, "expected a whole number");
    return j.get<int>();
}
// There is no coercion: 1, 0 and the text "true" are all refused.
bool Bool(const J& j, const std::string& path) {
    if (!j.is_boolean()) Fail(path, "expected true or false");
    return j.get<bool>();
}
std::string Text(const J& j, const std::string& path) {
    if (!j.is_string()) Fail(path, "expected a text");
    return j.get<std::string>();
}
// An absent key and an explicit null both give nullopt. Where the caller first tests that the key
// is present, null is therefore the way for a later scenario to pass "no error" to a setter that
// an earlier one gave a text.
std::optional<std::string> OptText(const J& j, const std::string& key, const std::string& path) {
    if (!j.contains(key) || j[key].is_null()) return std::nullopt;
    return Text(j[key], At(path, key));
}

// Calls `each` for a single value or every element of an array.
template <class F>
void OneOrMany(const J& j, const std::string& path, F each) {
    // The callback gets the element's index, and 0 for a single value. Callers that keep the last
    // entry as the standing answer must also test whether the JSON was an array, since index 0
    // alone does not tell the two apart. An empty array makes no calls, so nothing is changed.
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) each(j[i], At(path, i), i);
    } else {
        each(j, path, size_t{0});
    }
}

// These words differ from the delivery keywords in ParseDelivery in one place: the mode is
// "frame", the keyword "next_frame".
Delivery::Mode ModeOf(const std::string& text, const std::string& path) {
    if (text == "inline") return Delivery::Mode::Inline;
    if (text == "frame") return Delivery::Mode::Frame;
    if (text == "thread") return Delivery::Mode::Thread;
    if (text == "never") return Delivery::Mode::Never;
    Fail(path, "unknown mode '" + text + "'");
}

// Accepts three spellings: a number of seconds, a keyword, or an object with the fields one by
// one. So 0.5 means after half a second, "thread" means from a background thread, and {"mode":
// "thread", "seconds": 0.5} sets both.
Delivery ParseDelivery(const J& j, const std::string& path) {
    if (j.is_number()) return Delivery::AfterSeconds(j.get<double>());
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        if (s == "inline") return Delivery::Inline();
        if (s == "next_frame") return Delivery::NextFrame();
        if (s == "thread") return Delivery::OnThread();
        if (s == "never") return Delivery::Never();
        Fail(path, "unknown delivery '" + s + "'");
    }
    Keys(j, path, {"mode", "frames", "seconds"});
    Delivery d;
    // Without a mode the object describes a frame delivery, so {"seconds": 2} is enough for a
    // timed answer from the frame hook.
    d.mode = j.contains("mode") ? ModeOf(Text(j["mode"], At(path, "mode")), At(path, "mode"))
                                : Delivery::Mode::Frame;
    d.seconds = j.contains("seconds") ? Number(j["seconds"], At(path, "seconds")) : 0;
    // The default depends on the mode settled above, so the mode must be read first: {"seconds":
    // 2} gets 1 frame, {"mode": "inline"} gets 0. A count written out is taken as it is, whatever
    // the mode.
    if (j.contains("frames"))
        d.frames = Int(j["frames"], At(path, "frames"));
    else
        d.frames = d.mode == Delivery::Mode::Frame ? 1 : 0;
    return d;
}

// The timing keys of an outcome object: "delivery", or "latency" with an optional "thread".
Delivery Timing(const J& j, const std::string& path, Delivery fallback) {
    // A shorthand such as "success" has no room for timing keys, so the caller's default stands.
    if (!j.is_object()) return fallback;
    Delivery d = fallback;
    if (j.contains("delivery")) d = ParseDelivery(j["delivery"], At(path, "delivery"));
    // Read after "delivery" and replacing the whole value, so "latency" wins when an object has
    // both.
    if (j.contains("latency")) d = Delivery::AfterSeconds(Number(j["latency"], At(path, "latency")));
    // Only the mode and the frame count change, and the seconds chosen so far are kept:
    // {"latency": 0.3, "thread": true} answers after 0.3 seconds on a thread. It must therefore
    // come after the two keys above. A false value leaves the delivery as it is and does not undo
    // a thread mode set through "delivery".
    if (j.contains("thread") && Bool(j["thread"], At(path, "thread"))) {
        d.mode = Delivery::Mode::Thread;
        d.frames = 0;
    }
    return d;
}

// A bare word is shorthand for an object with just that outcome. An object without "outcome"
// counts as a success, so {"latency": 2} is a slow success.
InitOutcome ParseInit(const J& j, const std::string& path) {
    std::string outcome;
    if (j.is_string()) {
        outcome = j.get<std::string>();
    } else {
        Keys(j, path, {"outcome", "delivery", "latency", "thread", "code", "message"});
        outcome = j.contains("outcome") ? Text(j["outcome"], At(path, "outcome")) : "success";
    }
    InitOutcome o;
    // "never" returns at once, ahead of the timing keys: applying a latency to it would replace
    // the delivery that keeps it from answering.
    if (outcome == "success")
        o = InitOutcome::Success();
    else if (outcome == "failure")
        o = InitOutcome::Failure();
    else if (outcome == "never")
        return InitOutcome::Never();
    else
        Fail(path, "unknown outcome '" + outcome + "'");
    // The outcome's own delivery is the fallback, so the preset has to be chosen first. With
    // {"outcome": "failure", "latency": 2, "code": 7} the preset's 0.1 seconds and code 1 become 2
    // seconds and code 7.
    o.delivery = Timing(j, path, o.delivery);
    if (j.is_object() && j.contains("code")) o.code = Int(j["code"], At(path, "code"));
    if (j.is_object() && j.contains("message")) o.message = Text(j["message"], At(path, "message"));
    return o;
}

// JSON true and the text "true" mean the same, and "real" hands the decision back to the client.
// An object carries the message to throw.
Answer ParseAnswer(const J& j, const std::string& path) {
    if (j.is_boolean()) return j.get<bool>() ? Answer::True() : Answer::False();
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        if (s == "real") return Answer::Real();
        if (s == "true") return Answer::True();
        if (s == "false") return Answer::False();
        Fail(path, "unknown answer '" + s + "'");
    }
    Keys(j, path, {"throw"});
    return Answer::Throw(Text(j["throw"], At(path, "throw")));
}

// The same keys are allowed for all events, and a key that the event has no use for is stored
// without complaint, such as an amount on a click.
ShowStep ParseStep(const J& j, const std::string& path) {
    Keys(j, path,
         {"event", "delay", "value", "currency", "precision", "type", "amount", "absent", "code", "message"});
    // The event has no default, unlike the outcome of a load or an initialisation, so a step
    // without one is refused.
    if (!j.contains("event")) Fail(path, "a step needs an event");
    const auto name = Text(j["event"], At(path, "event"));
    const auto kind = ShowStep::KindFromName(name);
    if (!kind) Fail(At(path, "event"), "unknown event '" + name + "'");
    // Keys that are left out keep ShowStep's defaults: {"event": "reward"} is a reward of 1
    // "coins" with no delay, and {"event": "paid", "value": 0.01} is in USD with precision 3.
    ShowStep s;
    s.kind = *kind;
    if (j.contains("delay")) s.delay = Number(j["delay"], At(path, "delay"));
    if (j.contains("value")) s.value = Number(j["value"], At(path, "value"));
    if (j.contains("currency")) s.currency = Text(j["currency"], At(path, "currency"));
    if (j.contains("precision")) s.precision = Int(j["precision"], At(path, "precision"));
    if (j.contains("type")) s.rewardType = Text(j["type"], At(path, "type"));
    if (j.contains("amount")) s.rewardAmount = Number(j["amount"], At(path, "amount"));
    if (j.contains("absent")) s.rewardAbsent = Bool(j["absent"], At(path, "absent"));
    // The code is optional in the step itself. Leaving it out is not the same as writing 0: the
    // step then has no error code at all, which is how a failure without an error is described.
    if (j.contains("code")) s.errorCode = Int(j["code"], At(path, "code"));
    if (j.contains("message")) s.errorMessage = Text(j["message"], At(path, "message"));
    return s;
}

// The order of the list is kept, and it matters, because a delay counts from the step before:
// delays of 0, 1 and 2 fall due at 0, 1 and 3 seconds.
std::vector<ShowStep> ParseSteps(const J& j, const std::string& path) {
    if (!j.is_array()) Fail(path, "expected a list of steps");
    std::vector<ShowStep> steps;
    for (size_t i = 0; i < j.size(); ++i) steps.push_back(ParseStep(j[i], At(path, i)));
    return steps;
}

// A script is a preset's name, a bare list of steps, or an object that adds a mode. The bare list
// keeps the default frame mode, so the object form is needed for steps that run inside the show
// call or on a thread.
ShowScript ParseShow(const J& j, const std::string& path) {
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        if (s == "standard") return ShowScript::Standard();
        if (s == "rewarded") return ShowScript::Rewarded(true);
        if (s == "rewarded_after_close") return ShowScript::Rewarded(false);
        if (s == "nothing") return ShowScript::Nothing();
        if (s == "fail") return ShowScript::FailToShow();
        // Passes no code at all, whereas "fail" above takes the default code 0 with its message.
        if (s == "fail_without_error") return ShowScript::FailToShow(std::nullopt);
        Fail(path, "unknown show script '" + s + "'");
    }
    ShowScript script;
    if (j.is_array()) {
        script.steps = ParseSteps(j, path);
        return script;
    }
    // Both keys are optional. An object without "steps" yields an empty script, in which nothing
    // follows the show call, as with "nothing".
    Keys(j, path, {"steps", "mode"});
    if (j.contains("steps")) script.steps = ParseSteps(j["steps"], At(path, "steps"));
    if (j.contains("mode")) script.mode = ModeOf(Text(j["mode"], At(path, "mode")), At(path, "mode"));
    return script;
}

// Works like ParseInit: the outcome picks a preset, and the other keys then overwrite single
// fields of it. The keys are the same for all networks and kinds, though some fields matter only
// to one of them, such as "afterLoad" to banners.
LoadOutcome ParseLoad(const J& j, const std::string& path) {
    std::string outcome;
    if (j.is_string()) {
        outcome = j.get<std::string>();
    } else {
        Keys(j, path,
             {"outcome", "delivery", "latency", "thread", "code", "message", "network", "adapter",
              "adapterThrows", "revenue", "canShow", "destroy", "afterLoad"});
        outcome = j.contains("outcome") ? Text(j["outcome"], At(path, "outcome")) : "success";
    }
    LoadOutcome o;
    // As with initialisation, "never" leaves before the timing keys are read, so that a latency
    // cannot turn it into an answer.
    if (outcome == "success")
        o = LoadOutcome::Success();
    else if (outcome == "error")
        o = LoadOutcome::Error(0, "Internal error.");
    else if (outcome == "no_fill")
        o = LoadOutcome::NoFill();
    else if (outcome == "never")
        return LoadOutcome::Never();
    else
        Fail(path, "unknown outcome '" + outcome + "'");
    // A bare word has no further keys, and the preset is complete as it stands.
    if (!j.is_object()) return o;
    // Overrides come after the preset because the assignments above replace the whole outcome; set
    // earlier, they would be lost. The preset's delivery is the fallback, half a second for the
    // presets that take their default latency.
    o.delivery = Timing(j, path, o.delivery);
    // Not tied to the "error" outcome: a "no_fill" can be given its own code and message too.
    if (j.contains("code")) o.errorCode = Int(j["code"], At(path, "code"));
    if (j.contains("message")) o.errorMessage = Text(j["message"], At(path, "message"));
    if (j.contains("network")) o.networkName = Text(j["network"], At(path, "network"));
    if (j.contains("adapter")) o.adapterClassName = Text(j["adapter"], At(path, "adapter"));
    o.adapterClassNameError = OptText(j, "adapterThrows", path);
    if (j.contains("revenue")) o.revenue = Number(j["revenue"], At(path, "revenue"));
    // Stays unset unless written, so that the ad falls back on the answer set for its kind.
    // Writing "real" is different: that is an answer of its own and overrides the kind's.
    if (j.contains("canShow")) o.canShow = ParseAnswer(j["canShow"], At(path, "canShow"));
    if (j.contains("destroy")) o.destroy = ParseAnswer(j["destroy"], At(path, "destroy"));
    if (j.contains("afterLoad")) o.afterLoad = ParseSteps(j["afterLoad"], At(path, "afterLoad"));
    return o;
}

AdKind KindOf(const std::string& name, const std::string& path) {
    auto k = AdKindFromName(name);
    if (!k) Fail(path, "unknown ad kind '" + name + "'");
    return *k;
}

// Tells a block of scripts from a single script by its keys: {"queue": [...]} is a block,
// {"outcome": "error"} a single load. This works because no load or show script has a key with one
// of these names. A new script key must not reuse one, and a new block key has to be added here as
// well as to the lists in ParseKindBlock.
bool IsBlock(const J& j) {
    if (!j.is_object()) return false;
    for (const char* k : {"default", "queue", "units", "failThenSucceed", "alwaysNoFill"})
        if (j.contains(k)) return true;
    return false;
}

// One kind's (or one unit's) scripts: a single script is its default.
template <class T, class Parse>
void ParseKindBlock(KindScripts<T>& scripts, AdKind kind, const std::string& unit, const J& j,
                    const std::string& path, Parse parse, bool loads) {
    // An array is not a block either, so a bare list under a show kind is read as the steps of one
    // script, not as a queue of scripts.
    if (!IsBlock(j)) {
        scripts.setDefault(kind, parse(j, path), unit);
        return;
    }
    // An empty unit stands for the kind itself, and that is where "units" may appear. The block of
    // a named unit is refused if it has units of its own, which keeps the recursion below from
    // going deeper.
    if (unit.empty())
        Keys(j, path, {"default", "queue", "units", "failThenSucceed", "alwaysNoFill"});
    else
        Keys(j, path, {"default", "queue", "failThenSucceed", "alwaysNoFill"});
    if (j.contains("default")) scripts.setDefault(kind, parse(j["default"], At(path, "default")), unit);
    // Entries are appended to whatever is still queued, so applying a second scenario continues
    // the queue instead of replacing it. The default is separate and is used once the queue has
    // run dry.
    if (j.contains("queue")) {
        const auto& q = j["queue"];
        if (!q.is_array()) Fail(At(path, "queue"), "expected a list");
        for (size_t i = 0; i < q.size(); ++i) scripts.push(kind, parse(q[i], At(At(path, "queue"), i)), unit);
    }
    // The load helpers exist on LoadScripts alone, so this branch is compiled just for load
    // outcomes. The downcast relies on the caller passing a real LoadScripts object; a plain
    // KindScripts<LoadOutcome> would make it undefined behaviour.
    if constexpr (std::is_same_v<T, LoadOutcome>) {
        auto& load = static_cast<LoadScripts&>(scripts);
        if (j.contains("failThenSucceed")) {
            const auto& f = j["failThenSucceed"];
            const auto fp = At(path, "failThenSucceed");
            Keys(f, fp, {"times", "code", "message", "latency"});
            // An empty object is enough: one "Internal error." with code 0, then a success, with a
            // latency of 0.5 seconds. {"times": 2} makes it two errors before the success. The
            // call comes after the entries of "queue" have been pushed.
            load.failThenSucceed(
                kind, f.contains("times") ? Int(f["times"], At(fp, "times")) : 1,
                f.contains("code") ? Int(f["code"], At(fp, "code")) : 0,
                f.contains("message") ? Text(f["message"], At(fp, "message")) : "Internal error.", unit,
                f.contains("latency") ? Number(f["latency"], At(fp, "latency")) : 0.5);
        }
        // A false value is accepted and does nothing; it does not lift a no-fill set by an earlier
        // scenario.
        if (j.contains("alwaysNoFill") && Bool(j["alwaysNoFill"], At(path, "alwaysNoFill")))
            load.alwaysNoFill(kind, unit);
    } else {
        (void)loads;
        // IsBlock and the key lists above accept these names for shows too, so they have to be
        // turned down here, with a message that says why.
        if (j.contains("failThenSucceed") || j.contains("alwaysNoFill"))
            Fail(path, "failThenSucceed and alwaysNoFill are load helpers");
    }
    if (j.contains("units")) {
        const auto& units = j["units"];
        if (!units.is_object()) Fail(At(path, "units"), "expected an object");
        // The same function reads the unit's value, so a unit may also be given a single script as
        // its default. What is stored for a unit is looked up before the kind's scripts.
        for (auto it = units.begin(); it != units.end(); ++it)
            ParseKindBlock(scripts, kind, it.key(), it.value(), At(At(path, "units"), it.key()), parse,
                           loads);
    }
}

// The keys are ad kinds, plus "all" for the network's default, which is used when neither the unit
// nor the kind has anything to offer. "all" takes one script and no block, since there is no queue
// at that level. The order of the keys does not matter, because they write to different places.
template <class T, class Parse>
void ParseScripts(KindScripts<T>& scripts, const J& j, const std::string& path, Parse parse) {
    if (!j.is_object()) Fail(path, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto p = At(path, it.key());
        if (it.key() == "all")
            scripts.setNetworkDefault(parse(it.value(), p));
        else
            ParseKindBlock(scripts, KindOf(it.key(), p), "", it.value(), p, parse,
                           std::is_same_v<T, LoadOutcome>);
    }
}

engine::NetworkReachability ReachabilityOf(const std::string& s, const std::string& path) {
    if (s == "wifi") return engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    if (s == "carrier") return engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    if (s == "none") return engine::NetworkReachability::NotReachable;
    Fail(path, "unknown reachability '" + s + "'");
}

// {"level": 0..1, "status": "Discharging"}; the status defaults to discharging.
std::pair<float, engine::BatteryStatus> ParseBattery(const J& j, const std::string& path) {
    // Both keys may be left out: an empty object is a full battery that is discharging.
    Keys(j, path, {"level", "status"});
    const double level = j.contains("level") ? Number(j["level"], At(path, "level")) : 1.0;
    // Both ends are allowed. The level is a fraction, so 50 percent is 0.5, and 50 is refused.
    if (level < 0 || level > 1) Fail(At(path, "level"), "expected a level from 0 to 1");
    engine::BatteryStatus status = engine::BatteryStatus::Discharging;
    if (j.contains("status")) {
        const auto name = Text(j["status"], At(path, "status"));
        const auto known = BatteryStatusOf(name);
        if (!known) Fail(At(path, "status"), "unknown battery status '" + name + "'");
        status = *known;
    }
    return {static_cast<float>(level), status};
}

// The accepted spellings are whatever DependencyStatusName returns, so there is no second table of
// names to keep in step. A status missing from the list below cannot be used in a scenario, so a
// new enum value has to be added there.
firebase::DependencyStatus DependencyOf(const std::string& s, const std::string& path) {
    using DS = firebase::DependencyStatus;
    for (DS d : {DS::Available, DS::UnavailableDisabled, DS::UnavailableInvalid, DS::UnavailableMissing,
                 DS::UnavailablePermission, DS::UnavailableUpdating, DS::UnavailableUpdaterequired,
                 DS::UnavailableOther})
        if (firebase::DependencyStatusName(d) == s) return d;
    Fail(path, "unknown dependency status '" + s + "'");
}

// The default delivery comes from the caller, because the operations that share this parser take
// different times.
TaskOutcome ParseTask(const J& j, const std::string& path, Delivery fallback) {
    std::string outcome;
    if (j.is_string()) {
        outcome = j.get<std::string>();
    } else {
        Keys(j, path, {"outcome", "error", "delivery", "latency", "thread", "throws"});
        outcome = j.contains("outcome") ? Text(j["outcome"], At(path, "outcome")) : "ok";
    }
    // Used by "faulted" and "canceled", which put a stock message in its place when it is missing
    // or empty.
    const std::string error = j.is_object() && j.contains("error") ? Text(j["error"], At(path, "error")) : "";
    const Delivery d = Timing(j, path, fallback);
    TaskOutcome o;
    if (outcome == "ok")
        o = TaskOutcome::Ok(d);
    else if (outcome == "faulted")
        o = TaskOutcome::Faulted(error.empty() ? "The operation failed." : error, d);
    else if (outcome == "canceled")
        o = TaskOutcome::Canceled(error.empty() ? "The operation was canceled." : error, d);
    else if (outcome == "never")
        o = TaskOutcome::Never();
    else
        Fail(path, "unknown outcome '" + outcome + "'");
    // Set last because the assignments above replace the whole outcome. It goes with any outcome,
    // "never" included: it concerns the call itself, not the task's result.
    if (j.is_object()) o.throwOnCall = OptText(j, "throws", path);
    return o;
}

// An absent key or a null means that no error occurred. An empty object does not: it is an error
// with the default fields of FormError.
std::optional<ump::FormError> ParseFormError(const J& j, const std::string& key, const std::string& path) {
    if (!j.contains(key) || j[key].is_null()) return std::nullopt;
    const auto p = At(path, key);
    Keys(j[key], p, {"code", "message"});
    ump::FormError e;
    if (j[key].contains("code")) e.errorCode = Int(j[key]["code"], At(p, "code"));
    if (j[key].contains("message")) e.message = Text(j[key]["message"], At(p, "message"));
    return e;
}

// Matches against the names ConsentStatusName returns, as DependencyOf does, so the list here
// decides which statuses a scenario can use.
ump::ConsentStatus ConsentStatusOf(const std::string& s, const std::string& path) {
    using CS = ump::ConsentStatus;
    for (CS c : {CS::Unknown, CS::NotRequired, CS::Required, CS::Obtained})
        if (ump::ConsentStatusName(c) == s) return c;
    Fail(path, "unknown consent status '" + s + "'");
}

// The same lookup by name for review codes; a code left out of the list is refused.
review::ReviewErrorCode ReviewCodeOf(const std::string& s, const std::string& path) {
    using RC = review::ReviewErrorCode;
    for (RC c : {RC::NoError, RC::PlayStoreNotFound, RC::ErrorRequestingFlow, RC::ErrorLaunchingFlow})
        if (review::ReviewErrorCodeName(c) == s) return c;
    Fail(path, "unknown review code '" + s + "'");
}

// A bare text is a result code here, not a delivery keyword. The fallback is the caller's, since
// requesting and launching have different default timings.
ReviewOutcome ParseReview(const J& j, const std::string& path, Delivery fallback) {
    if (j.is_string()) return {ReviewCodeOf(j.get<std::string>(), path), fallback};
    Keys(j, path, {"code", "delivery", "latency", "thread"});
    ReviewOutcome o;
    o.code = j.contains("code") ? ReviewCodeOf(Text(j["code"], At(path, "code")), At(path, "code"))
                                : review::ReviewErrorCode::NoError;
    o.delivery = Timing(j, path, fallback);
    return o;
}

// Remote values are passed on as text whatever their JSON type. A null is refused, as it has no
// text form here.
std::string ValueText(const J& j, const std::string& path) {
    // Returned as it is; dumping a string like the objects below would add quotes and escapes to
    // it.
    if (j.is_string()) return j.get<std::string>();
    if (j.is_boolean()) return j.get<bool>() ? "true" : "false";
    // Has to come before the general number test, which is true for whole numbers as well: 3
    // becomes "3" without a detour through a double.
    if (j.is_number_integer()) return std::to_string(j.get<int64_t>());
    if (j.is_number()) return firebase::DefaultValueText(j.get<double>());
    // A JSON text (an ads configuration) may be written in place instead of as one long string.
    if (j.is_object() || j.is_array()) return j.dump();
    Fail(path, "expected a text, number, boolean or JSON object");
}

}  // namespace

// Nothing is reset first, so scenarios can be applied one on top of another, and the later one
// changes just what it names. Where a list is allowed for an answer, its last entry becomes the
// standing answer and the ones before it are queued.
void SimulatedServices::applyScenario(const nlohmann::json& s) {
    Keys(s, "",
         {"threads", "platform", "admob", "max", "firebase", "bytebrew", "solarEngine", "consent", "tracking",
          "review", "notifications"});

    if (s.contains("threads")) {
        const auto t = Text(s["threads"], "threads");
        // With other words refused here, the comparison below can stand for both: "joined" passes
        // true, "concurrent" false.
        if (t != "joined" && t != "concurrent") Fail("threads", "expected \"joined\" or \"concurrent\"");
        context_->scheduler().setJoinThreadsAtOnce(t == "joined");
    }

    if (s.contains("platform")) {
        const auto& p = s["platform"];
        Keys(p, "platform",
             {"reachability", "reachabilityChanges", "ageSignals", "missingHelpers", "wifiThrows",
              "igniteThrows", "freeMemoryMB", "freeMemoryThrows", "memoryMB", "battery", "batteryTemperature",
              "deviceChanges"});
        if (p.contains("reachability"))
            platform_->setReachability(
                ReachabilityOf(Text(p["reachability"], "platform.reachability"), "platform.reachability"));
        // Changes at given times, besides the state set at once by "reachability". An entry
        // without "at" counts as time 0.
        if (p.contains("reachabilityChanges")) {
            const auto& c = p["reachabilityChanges"];
            if (!c.is_array()) Fail("platform.reachabilityChanges", "expected a list");
            for (size_t i = 0; i < c.size(); ++i) {
                const auto path = At("platform.reachabilityChanges", i);
                Keys(c[i], path, {"at", "state"});
                platform_->setReachabilityAt(
                    Number(c[i].value("at", J(0)), At(path, "at")),
                    ReachabilityOf(Text(c[i].value("state", J("")), At(path, "state")), At(path, "state")));
            }
        }
        if (p.contains("ageSignals")) {
            OneOrMany(
                p["ageSignals"], "platform.ageSignals", [&](const J& a, const std::string& path, size_t i) {
                    Keys(a, path, {"status", "isChild", "text", "delivery", "latency", "thread", "throws"});
                    AgeAnswer answer;
                    // A raw text wins over a status, and "isChild" is then not read. With a
                    // status, a missing "isChild" is passed on as nullopt, so unknown stays
                    // distinct from false. With neither key the default text of AgeAnswer remains.
                    if (a.contains("text"))
                        answer.text = Text(a["text"], At(path, "text"));
                    else if (a.contains("status"))
                        answer.text =
                            AgeAnswer::Text(Text(a["status"], At(path, "status")),
                                            a.contains("isChild")
                                                ? std::optional<bool>(Bool(a["isChild"], At(path, "isChild")))
                                                : std::nullopt);
                    // Writing "thread" in any form leads to the general rule instead: {"latency":
                    // 0.3} answers on a thread, while {"latency": 0.3, "thread": false} answers
                    // after 0.3 seconds without one. As in Timing, a latency takes precedence over
                    // "delivery".
                    if (a.contains("latency") && !a.contains("thread")) {
                        // The helper answers on its own thread unless told otherwise.
                        answer.delivery = Delivery::OnThread(Number(a["latency"], At(path, "latency")));
                    } else {
                        answer.delivery = Timing(a, path, answer.delivery);
                    }
                    answer.callThrows = OptText(a, "throws", path);
                    // In a list the last answer stays for every later check.
                    if (!p["ageSignals"].is_array() || i + 1 == p["ageSignals"].size())
                        platform_->setAgeAnswer(answer);
                    else
                        platform_->queueAgeAnswer(answer);
                });
        }
        // The list can only mark helpers as missing. One that a later scenario leaves out stays
        // missing.
        if (p.contains("missingHelpers")) {
            const auto& m = p["missingHelpers"];
            if (!m.is_array()) Fail("platform.missingHelpers", "expected a list");
            for (size_t i = 0; i < m.size(); ++i)
                platform_->setHelperMissing(Text(m[i], At("platform.missingHelpers", i)), true);
        }
        if (p.contains("wifiThrows")) platform_->setWifiThrows(OptText(p, "wifiThrows", "platform"));
        if (p.contains("igniteThrows")) platform_->setIgniteThrows(OptText(p, "igniteThrows", "platform"));
        // A megabyte is 1024 * 1024 = 1048576 bytes, and fractions are allowed: 1.5 gives 1572864
        // bytes. The total in "memoryMB", by contrast, must be a whole number and is passed on in
        // megabytes.
        if (p.contains("freeMemoryMB"))
            platform_->setFreeMemoryBytes(
                static_cast<int64_t>(Number(p["freeMemoryMB"], "platform.freeMemoryMB") * 1048576.0));
        if (p.contains("freeMemoryThrows"))
            platform_->setFreeMemoryThrows(OptText(p, "freeMemoryThrows", "platform"));
        if (p.contains("memoryMB")) platform_->setDeviceMemoryMB(Int(p["memoryMB"], "platform.memoryMB"));
        if (p.contains("battery")) {
            const auto [level, status] = ParseBattery(p["battery"], "platform.battery");
            platform_->setBattery(level, status);
        }
        // The simulator takes whole tenths of a degree, so 36.6 becomes 366. Rounding is needed
        // because the product may land just below the whole number, and a plain cast would then
        // lose a tenth.
        if (p.contains("batteryTemperature"))
            platform_->setBatteryTemperatureTenths(static_cast<int>(
                std::lround(Number(p["batteryTemperature"], "platform.batteryTemperature") * 10)));
        if (p.contains("deviceChanges")) {
            const auto& c = p["deviceChanges"];
            if (!c.is_array()) Fail("platform.deviceChanges", "expected a list");
            for (size_t i = 0; i < c.size(); ++i) {
                const auto path = At("platform.deviceChanges", i);
                Keys(c[i], path, {"at", "freeMemoryMB", "battery", "lowMemory"});
                // One time serves the whole entry, so a drop in free memory, a battery change and
                // a low-memory warning can be scheduled together. Without "at" it is time 0.
                const double at = Number(c[i].value("at", J(0)), At(path, "at"));
                if (c[i].contains("freeMemoryMB"))
                    platform_->setFreeMemoryBytesAt(
                        at, static_cast<int64_t>(Number(c[i]["freeMemoryMB"], At(path, "freeMemoryMB")) *
                                                 1048576.0));
                if (c[i].contains("battery")) {
                    const auto [level, status] = ParseBattery(c[i]["battery"], At(path, "battery"));
                    platform_->setBatteryAt(at, level, status);
                }
                // This is an event and not a state, so false schedules nothing and cancels
                // nothing.
                if (c[i].contains("lowMemory") && Bool(c[i]["lowMemory"], At(path, "lowMemory")))
                    platform_->raiseLowMemoryAt(at);
            }
        }
    }

    // Shared by the simulators that have setInit and queueInit, whatever their type. ["failure",
    // "success"] queues the failure and makes the success the standing outcome; a single value is
    // just the standing one. An empty list changes nothing.
    auto inits = [](const J& j, const std::string& path, auto& sim) {
        if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i) {
                auto o = ParseInit(j[i], At(path, i));
                if (i + 1 == j.size())
                    sim.setInit(o);
                else
                    sim.queueInit(o);
            }
        } else {
            sim.setInit(ParseInit(j, path));
        }
    };

    if (s.contains("admob")) {
        const auto& a = s["admob"];
        Keys(a, "admob", {"init", "load", "show", "canShow", "destroy"});
        if (a.contains("init")) inits(a["init"], "admob.init", *admob_);
        if (a.contains("load")) ParseScripts(admob_->loads(), a["load"], "admob.load", ParseLoad);
        if (a.contains("show")) ParseScripts(admob_->shows(), a["show"], "admob.show", ParseShow);
        // Both keys map ad kinds to answers, so one loop reads them and only the setter differs.
        // These are answers for a whole kind; a load script can give a single ad its own.
        for (const char* key : {"canShow", "destroy"}) {
            if (!a.contains(key)) continue;
            const auto path = At("admob", key);
            if (!a[key].is_object()) Fail(path, "expected an object");
            for (auto it = a[key].begin(); it != a[key].end(); ++it) {
                const auto kind = KindOf(it.key(), At(path, it.key()));
                const auto answer = ParseAnswer(it.value(), At(path, it.key()));
                // The key is a C string, and comparing it directly would compare addresses. The
                // conversion makes this a comparison of the text.
                if (std::string(key) == "canShow")
                    admob_->setCanShow(kind, answer);
                else
                    admob_->setDestroy(kind, answer);
            }
        }
    }

    if (s.contains("max")) {
        const auto& m = s["max"];
        // There are no answers per kind here as there are for AdMob, so "canShow" and "destroy"
        // are refused at this level.
        Keys(m, "max", {"init", "load", "show"});
        if (m.contains("init")) inits(m["init"], "max.init", *max_);
        if (m.contains("load")) ParseScripts(max_->loads(), m["load"], "max.load", ParseLoad);
        if (m.contains("show")) ParseScripts(max_->shows(), m["show"], "max.show", ParseShow);
    }

    if (s.contains("firebase")) {
        const auto& f = s["firebase"];
        Keys(f, "firebase", {"dependencies", "analytics", "remoteConfig", "crashlytics", "messaging"});
        if (f.contains("dependencies")) {
            const auto& d = f["dependencies"];
            OneOrMany(d, "firebase.dependencies", [&](const J& e, const std::string& path, size_t i) {
                DependencyOutcome o;
                // A bare text is the status and keeps the default delivery. An object can give the
                // timing alone and keep the default status.
                if (e.is_string()) {
                    o.status = DependencyOf(e.get<std::string>(), path);
                } else {
                    Keys(e, path, {"status", "delivery", "latency", "thread"});
                    if (e.contains("status"))
                        o.status = DependencyOf(Text(e["status"], At(path, "status")), At(path, "status"));
                    o.delivery = Timing(e, path, o.delivery);
                }
                if (!d.is_array() || i + 1 == d.size())
                    firebaseApp_->setDependencies(o);
                else
                    firebaseApp_->queueDependencies(o);
            });
        }
        if (f.contains("analytics")) {
            const auto& a = f["analytics"];
            Keys(a, "firebase.analytics", {"consentThrows", "logEventThrows"});
            // Both setters run whenever the section is present, without testing for their keys. A
            // section that names one of them therefore clears the other, and an empty section
            // clears both.
            analytics_->setConsentThrows(OptText(a, "consentThrows", "firebase.analytics"));
            analytics_->setLogEventThrows(OptText(a, "logEventThrows", "firebase.analytics"));
        }
        if (f.contains("remoteConfig")) {
            const auto& r = f["remoteConfig"];
            const std::string path = "firebase.remoteConfig";
            Keys(r, path, {"available", "values", "setDefaults", "fetch", "activate", "getValueThrows"});
            if (r.contains("available"))
                remoteConfig_->setInstanceAvailable(Bool(r["available"], At(path, "available")));
            // Values are set key by key, so those from an earlier scenario remain unless the same
            // key is named again.
            if (r.contains("values")) {
                const auto& v = r["values"];
                if (!v.is_object()) Fail(At(path, "values"), "expected an object");
                for (auto it = v.begin(); it != v.end(); ++it)
                    remoteConfig_->setRemoteValue(it.key(),
                                                  ValueText(it.value(), At(At(path, "values"), it.key())));
            }
            // Describes one remote config operation by its JSON key, its setter, its queue
            // function and its default delivery. Member function pointers let the three operations
            // share one loop.
            struct Op {
                const char* key;
                void (RemoteConfigSim::*set)(TaskOutcome);
                void (RemoteConfigSim::*queue)(TaskOutcome);
                Delivery fallback;
            };
            // The defaults differ by operation: a fetch takes 0.5 seconds, the other two 0.2. To
            // script another operation, add a row here and its key to the list above.
            const Op ops[] = {
                {"setDefaults", &RemoteConfigSim::setSetDefaults, &RemoteConfigSim::queueSetDefaults,
                 Delivery::AfterSeconds(0.2)},
                {"fetch", &RemoteConfigSim::setFetch, &RemoteConfigSim::queueFetch,
                 Delivery::AfterSeconds(0.5)},
                {"activate", &RemoteConfigSim::setActivate, &RemoteConfigSim::queueActivate,
                 Delivery::AfterSeconds(0.2)},
            };
            for (const auto& op : ops) {
                if (!r.contains(op.key)) continue;
                const auto& t = r[op.key];
                OneOrMany(t, At(path, op.key), [&](const J& e, const std::string& p, size_t i) {
                    auto o = ParseTask(e, p, op.fallback);
                    // The raw pointer is needed because smart pointers have no ->* operator for
                    // calling through a member function pointer.
                    if (!t.is_array() || i + 1 == t.size())
                        (remoteConfig_.get()->*op.set)(o);
                    else
                        (remoteConfig_.get()->*op.queue)(o);
                });
            }
            // Errors are set per value key and must be texts. Unlike the other keys for thrown
            // errors, null is refused here, so an error once set cannot be taken back this way.
            if (r.contains("getValueThrows")) {
                const auto& g = r["getValueThrows"];
                if (!g.is_object()) Fail(At(path, "getValueThrows"), "expected an object");
                for (auto it = g.begin(); it != g.end(); ++it)
                    remoteConfig_->setGetValueThrows(
                        it.key(), Text(it.value(), At(At(path, "getValueThrows"), it.key())));
            }
        }
        if (f.contains("crashlytics")) {
            // The setter runs even when "throws" is absent, so an empty section removes an error
            // set earlier.
            Keys(f["crashlytics"], "firebase.crashlytics", {"throws"});
            crashlytics_->setThrows(OptText(f["crashlytics"], "throws", "firebase.crashlytics"));
        }
        if (f.contains("messaging")) {
            const auto& m = f["messaging"];
            Keys(m, "firebase.messaging", {"token", "delivery", "latency", "thread"});
            // Three cases have to stay apart: no "token" key gives this default token, null gives
            // no token at all, and a text gives that token. Reading the key with OptText alone
            // would merge the first two. Token and delivery are set together, so a section that
            // names just a latency also puts the default token back.
            std::optional<std::string> token = std::string("sim-registration-token");
            if (m.contains("token")) token = OptText(m, "token", "firebase.messaging");
            messaging_->setToken(token, Timing(m, "firebase.messaging", Delivery::AfterSeconds(0.2)));
        }
    }

    if (s.contains("bytebrew")) {
        const auto& b = s["bytebrew"];
        Keys(b, "bytebrew", {"init", "remoteValues", "remoteConfigDelivery"});
        if (b.contains("init")) inits(b["init"], "bytebrew.init", *byteBrew_);
        if (b.contains("remoteValues")) {
            const auto& v = b["remoteValues"];
            if (!v.is_object()) Fail("bytebrew.remoteValues", "expected an object");
            for (auto it = v.begin(); it != v.end(); ++it)
                byteBrew_->setRemoteValue(it.key(),
                                          ValueText(it.value(), At("bytebrew.remoteValues", it.key())));
        }
        // The value is itself a delivery, not an object with timing keys, so a plain number or a
        // keyword such as "next_frame" works here.
        if (b.contains("remoteConfigDelivery"))
            byteBrew_->setRemoteConfigDelivery(
                ParseDelivery(b["remoteConfigDelivery"], "bytebrew.remoteConfigDelivery"));
    }

    if (s.contains("solarEngine")) {
        const auto& e = s["solarEngine"];
        Keys(e, "solarEngine", {"init", "attribution", "validAppKey"});
        if (e.contains("init")) inits(e["init"], "solarEngine.init", *solarEngine_);
        if (e.contains("attribution")) {
            const auto& a = e["attribution"];
            const std::string path = "solarEngine.attribution";
            Keys(a, path, {"send", "code", "data", "delivery", "latency", "thread"});
            // Starts from the defaults and replaces the earlier script as a whole, so keys that
            // are left out do not keep what a previous scenario set.
            AttributionScript script;
            if (a.contains("send")) script.send = Bool(a["send"], At(path, "send"));
            if (a.contains("code")) script.code = Int(a["code"], At(path, "code"));
            // Must be a text. JSON data has to be written as a string here, unlike remote values,
            // which may be given as objects in place.
            if (a.contains("data")) script.data = Text(a["data"], At(path, "data"));
            script.delivery = Timing(a, path, script.delivery);
            solarEngine_->setAttribution(script);
        }
        if (e.contains("validAppKey")) solarEngine_->setValidAppKey(OptText(e, "validAppKey", "solarEngine"));
    }

    if (s.contains("consent")) {
        const auto& c = s["consent"];
        Keys(c, "consent", {"formRequired", "update", "form"});
        if (c.contains("formRequired"))
            consent_->setFormRequired(Bool(c["formRequired"], "consent.formRequired"));
        if (c.contains("update")) {
            const auto& u = c["update"];
            OneOrMany(u, "consent.update", [&](const J& e, const std::string& path, size_t i) {
                Keys(e, path, {"error", "delivery", "latency", "thread"});
                ConsentUpdateOutcome o;
                // Success is the absence of an error, so an empty object is a successful update
                // with the default timing.
                o.error = ParseFormError(e, "error", path);
                o.delivery = Timing(e, path, o.delivery);
                if (!u.is_array() || i + 1 == u.size())
                    consent_->setUpdate(o);
                else
                    consent_->queueUpdate(o);
            });
        }
        if (c.contains("form")) {
            const auto& f = c["form"];
            OneOrMany(f, "consent.form", [&](const J& e, const std::string& path, size_t i) {
                Keys(e, path, {"error", "status", "canRequestAds", "delivery", "latency", "thread"});
                ConsentFormOutcome o;
                o.error = ParseFormError(e, "error", path);
                // The status and "canRequestAds" are set separately and do not imply one another.
                // What is left out keeps the default of ConsentFormOutcome, and both may be
                // combined with an error.
                if (e.contains("status"))
                    o.statusAfter =
                        ConsentStatusOf(Text(e["status"], At(path, "status")), At(path, "status"));
                if (e.contains("canRequestAds"))
                    o.canRequestAdsAfter = Bool(e["canRequestAds"], At(path, "canRequestAds"));
                o.delivery = Timing(e, path, o.delivery);
                if (!f.is_array() || i + 1 == f.size())
                    consent_->setForm(o);
                else
                    consent_->queueForm(o);
            });
        }
    }

    if (s.contains("tracking")) {
        const auto& t = s["tracking"];
        Keys(t, "tracking", {"answer"});
        if (t.contains("answer")) {
            const auto& a = t["answer"];
            OneOrMany(a, "tracking.answer", [&](const J& e, const std::string& path, size_t i) {
                Keys(e, path, {"status", "delivery", "latency", "thread"});
                TrackingOutcome o;
                // Given as the raw number, not by name as with the consent status, and not checked
                // against a range.
                if (e.contains("status")) o.status = Int(e["status"], At(path, "status"));
                o.delivery = Timing(e, path, o.delivery);
                if (!a.is_array() || i + 1 == a.size())
                    tracking_->setAnswer(o);
                else
                    tracking_->queueAnswer(o);
            });
        }
    }

    if (s.contains("review")) {
        const auto& r = s["review"];
        Keys(r, "review", {"request", "launch"});
        if (r.contains("request")) {
            const auto& q = r["request"];
            OneOrMany(q, "review.request", [&](const J& e, const std::string& path, size_t i) {
                // A request is answered on the next frame unless the scenario says otherwise.
                auto o = ParseReview(e, path, Delivery::NextFrame());
                if (!q.is_array() || i + 1 == q.size())
                    review_->setRequest(o);
                else
                    review_->queueRequest(o);
            });
        }
        if (r.contains("launch")) {
            const auto& q = r["launch"];
            OneOrMany(q, "review.launch", [&](const J& e, const std::string& path, size_t i) {
                // A launch takes one second by default, in contrast to the request.
                auto o = ParseReview(e, path, Delivery::AfterSeconds(1.0));
                if (!q.is_array() || i + 1 == q.size())
                    review_->setLaunch(o);
                else
                    review_->queueLaunch(o);
            });
        }
    }

    if (s.contains("notifications")) {
        const auto& n = s["notifications"];
        Keys(n, "notifications", {"permissions", "grantOnRequest", "cancelThrows"});
        // Permissions are set by name, and names that the scenario leaves out are not touched.
        // "grantOnRequest" below is separate: one answer, not tied to a name.
        if (n.contains("permissions")) {
            const auto& p = n["permissions"];
            if (!p.is_object()) Fail("notifications.permissions", "expected an object");
            for (auto it = p.begin(); it != p.end(); ++it)
                notifications_->setPermission(it.key(),
                                              Bool(it.value(), At("notifications.permissions", it.key())));
        }
        if (n.contains("grantOnRequest"))
            notifications_->setPermissionAnswer(Bool(n["grantOnRequest"], "notifications.grantOnRequest"));
        if (n.contains("cancelThrows"))
            notifications_->setCancelThrows(OptText(n, "cancelThrows", "notifications"));
    }
}

// Failures to open, parse or apply the file all surface as ScenarioError with the file's path in
// front, so a caller can report them alike. If applying fails midway, the settings made up to that
// point remain.
void SimulatedServices::loadScenarioFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ScenarioError(path + ": cannot be read");
    nlohmann::json j;
    // Malformed JSON is caught before anything is applied, so a syntax error leaves the simulators
    // unchanged.
    try {
        in >> j;
    } catch (const nlohmann::json::exception& e) {
        throw ScenarioError(path + ": " + e.what());
    }
    try {
        applyScenario(j);
    } catch (const ScenarioError& e) {
        throw ScenarioError(path + ": " + e.what());
    }
}

}  // namespace services::sim
