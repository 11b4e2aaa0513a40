/*
 * Builds the scripts that ad simulators play: what a load answers, and which steps a show goes
 * through after which delays. ShowScript's chained calls each append one step, GroupSteps turns
 * the relative delays into times since the show call, and StepDelivery turns such a time into a
 * Delivery for the scheduler. LoadOutcome's factories each describe one answer to a load, and the
 * LoadScripts helpers feed them in by ad kind and unit. Names are looked up in reverse by trying
 * the forward function on a list of values.
 */
#include "services/sim/script.h"

#include <algorithm>
#include <stdexcept>

namespace services::sim {

std::string AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::AppOpen:
            return "appOpen";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::RewardedInterstitial:
            return "rewardedInterstitial";
        case AdKind::Banner:
            return "banner";
        case AdKind::MRec:
            return "mrec";
    }
    return "interstitial";
}

std::optional<AdKind> AdKindFromName(std::string_view name) {
    // A new kind must be added to this list as well as to AdKindName, or its name will not be
    // found. The match is exact: "mrec" is found, "MRec" is not.
    for (AdKind k : {AdKind::AppOpen, AdKind::Interstitial, AdKind::Rewarded, AdKind::RewardedInterstitial,
                     AdKind::Banner, AdKind::MRec})
        if (AdKindName(k) == name) return k;
    return std::nullopt;
}

// Passes the simulator's own answer through for Real and overrides it otherwise. Throw raises a
// runtime_error carrying the scripted text, so callers must expect an exception from here.
bool Answer::apply(bool real) const {
    switch (kind) {
        case Kind::Real:
            return real;
        case Kind::True:
            return true;
        case Kind::False:
            return false;
        case Kind::Throw:
            throw std::runtime_error(error);
    }
    return real;
}

std::string StepKindName(ShowStep::Kind kind) {
    switch (kind) {
        case ShowStep::Kind::Opened:
            return "opened";
        case ShowStep::Kind::Impression:
            return "impression";
        case ShowStep::Kind::Paid:
            return "paid";
        case ShowStep::Kind::Reward:
            return "reward";
        case ShowStep::Kind::Click:
            return "click";
        case ShowStep::Kind::Closed:
            return "closed";
        case ShowStep::Kind::FailedToShow:
            return "failed";
    }
    return "opened";
}

std::optional<ShowStep::Kind> ShowStep::KindFromName(std::string_view name) {
    // Searches by the names StepKindName gives, so FailedToShow is found as "failed" and not under
    // its enumerator's name.
    for (Kind k : {Kind::Opened, Kind::Impression, Kind::Paid, Kind::Reward, Kind::Click, Kind::Closed,
                   Kind::FailedToShow})
        if (StepKindName(k) == name) return k;
    return std::nullopt;
}

// Steps without a delay of their own join the group before them and keep their order. Delays 0.1,
// 0.1, 0 and 5 give groups at 0.1, 0.2 (two steps) and 5.2. A negative delay counts as zero, and
// the first step opens a group whatever its delay.
std::vector<StepGroup> GroupSteps(const std::vector<ShowStep>& steps) {
    std::vector<StepGroup> groups;
    double t = 0;
    for (const auto& s : steps) {
        t += std::max(0.0, s.delay);
        if (groups.empty() || s.delay > 0)
            groups.push_back({t, {s}});
        else
            groups.back().steps.push_back(s);
    }
    return groups;
}

// Inline can only hold for a step at time zero; a later one falls through to the frame hook, so
// Inline at 0.2 becomes AfterSeconds(0.2). Thread mode stays on a thread at any time, and at zero
// it starts inside the call.
Delivery StepDelivery(Delivery::Mode mode, double at) {
    if (mode == Delivery::Mode::Inline && at <= 0) return Delivery::Inline();
    if (mode == Delivery::Mode::Thread) return Delivery::OnThread(at);
    if (mode == Delivery::Mode::Never) return Delivery::Never();
    return at <= 0 ? Delivery::NextFrame() : Delivery::AfterSeconds(at);
}

namespace {
ShowStep Step(ShowStep::Kind kind, double delay) {
    ShowStep s;
    s.kind = kind;
    s.delay = delay;
    return s;
}
}  // namespace

ShowScript& ShowScript::opened(double delay) {
    steps.push_back(Step(ShowStep::Kind::Opened, delay));
    return *this;
}
ShowScript& ShowScript::impression(double delay) {
    steps.push_back(Step(ShowStep::Kind::Impression, delay));
    return *this;
}
ShowScript& ShowScript::paid(double value, std::string currency, double delay) {
    auto s = Step(ShowStep::Kind::Paid, delay);
    s.value = value;
    s.currency = std::move(currency);
    steps.push_back(std::move(s));
    return *this;
}
ShowScript& ShowScript::reward(double delay, std::string type, double amount) {
    auto s = Step(ShowStep::Kind::Reward, delay);
    s.rewardType = std::move(type);
    s.rewardAmount = amount;
    steps.push_back(std::move(s));
    return *this;
}
ShowScript& ShowScript::rewardWithoutObject(double delay) {
    auto s = Step(ShowStep::Kind::Reward, delay);
    // Marks a reward that arrives with no reward object, which a default type and amount could not
    // express.
    s.rewardAbsent = true;
    steps.push_back(std::move(s));
    return *this;
}
ShowScript& ShowScript::click(double delay) {
    steps.push_back(Step(ShowStep::Kind::Click, delay));
    return *this;
}
ShowScript& ShowScript::closed(double delay) {
    steps.push_back(Step(ShowStep::Kind::Closed, delay));
    return *this;
}
ShowScript& ShowScript::failed(int code, std::string message, double delay) {
    auto s = Step(ShowStep::Kind::FailedToShow, delay);
    s.errorCode = code;
    s.errorMessage = std::move(message);
    steps.push_back(std::move(s));
    return *this;
}
ShowScript& ShowScript::failedWithoutError(double delay) {
    // Sets neither code nor message, so the step keeps ShowStep's defaults for both.
    steps.push_back(Step(ShowStep::Kind::FailedToShow, delay));
    return *this;
}

// closeAfter counts from the paid step, so the 0.1 seconds each for opening and impression come on
// top of it.
ShowScript ShowScript::Standard(double value, double closeAfter) {
    ShowScript s;
    s.opened(0.1).impression(0.1).paid(value).closed(closeAfter);
    return s;
}

ShowScript ShowScript::Rewarded(bool rewardBeforeClose, double value, double closeAfter) {
    ShowScript s;
    s.opened(0.1).impression(0.1).paid(value);
    // With closeAfter 5 the reward comes 5 seconds after the paid step and the close 0.1 later. In
    // the other order the reward has no delay, so it shares the close's group and is delivered
    // right behind it.
    if (rewardBeforeClose)
        s.reward(closeAfter).closed(0.1);
    else
        s.closed(closeAfter).reward(0);
    return s;
}

ShowScript ShowScript::FailToShow(std::optional<int> code, std::string message) {
    ShowScript s;
    // Without a code the message is dropped too, since the step then carries no error.
    if (code)
        s.failed(*code, std::move(message), 0.1);
    else
        s.failedWithoutError(0.1);
    return s;
}

LoadOutcome LoadOutcome::Loaded(Delivery d) {
    LoadOutcome o;
    o.kind = Kind::Success;
    o.delivery = d;
    return o;
}

LoadOutcome LoadOutcome::Error(int code, std::string message, double latency) {
    LoadOutcome o;
    o.kind = Kind::Error;
    o.delivery = Delivery::AfterSeconds(latency);
    o.errorCode = code;
    o.errorMessage = std::move(message);
    return o;
}

// Unlike Error this sets no code or message, so a reader of the outcome must go by its kind.
LoadOutcome LoadOutcome::NoFill(double latency) {
    LoadOutcome o;
    o.kind = Kind::NoFill;
    o.delivery = Delivery::AfterSeconds(latency);
    return o;
}

LoadOutcome LoadOutcome::Offline(const LoadOutcome& scripted, int code, std::string message) {
    LoadOutcome o = Error(code, std::move(message));
    // The offline error arrives when and where the scripted answer would have. A load scripted
    // never to answer still fails when offline, after the default latency of Error.
    if (scripted.delivery.mode != Delivery::Mode::Never) o.delivery = scripted.delivery;
    return o;
}

LoadOutcome LoadOutcome::Never() {
    LoadOutcome o;
    o.kind = Kind::Never;
    o.delivery = Delivery::Never();
    return o;
}

// With times at 2 this pushes error, error, success, each with the same latency. Zero or less
// pushes only the success.
void LoadScripts::failThenSucceed(AdKind kind, int times, int code, const std::string& message,
                                  const std::string& unit, double latency) {
    for (int i = 0; i < times; ++i) push(kind, LoadOutcome::Error(code, message, latency), unit);
    push(kind, LoadOutcome::Success(latency), unit);
}

void LoadScripts::alwaysNoFill(AdKind kind, const std::string& unit, double latency) {
    // Sets the default rather than pushing entries, so there is no count that could run out.
    setDefault(kind, LoadOutcome::NoFill(latency), unit);
}

}  // namespace services::sim
