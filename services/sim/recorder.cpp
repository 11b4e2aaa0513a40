/*
 * Keeps two in-memory logs, one of service calls and one of analytics events, and lets readers
 * copy, filter, count or dump them as JSON lines. Simulators write through SimContext, which
 * stamps each entry with the scheduler's frame and seconds before adding it. Each log has its own
 * mutex, and its readers return copies, so a result stays valid while other threads append. The
 * stamp is taken before the log's lock, so entries from different threads may sit slightly out of
 * time order.
 */
#include "services/sim/recorder.h"

#include <ostream>

#include "engine/application.h"
#include "engine/engine.h"

namespace services::sim {

void CallRecorder::record(CallRecord call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<CallRecord> CallRecorder::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<CallRecord> CallRecorder::calls(std::string_view service, std::string_view method) const {
    std::lock_guard lock(mutex_);
    std::vector<CallRecord> out;
    for (const auto& c : calls_)
        if (c.service == service && (method.empty() || c.method == method)) out.push_back(c);
    return out;
}

size_t CallRecorder::count(std::string_view service, std::string_view method) const {
    // Takes no lock here, because calls() locks the same non-recursive mutex and a second lock on
    // this thread would hang.
    return calls(service, method).size();
}

std::optional<CallRecord> CallRecorder::last(std::string_view service, std::string_view method) const {
    std::lock_guard lock(mutex_);
    // Walks from the newest record back and stops at the first match. The method is compared
    // exactly, so an empty one is no wildcard here as it is in calls().
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->service == service && it->method == method) return *it;
    return std::nullopt;
}

std::vector<CallRecord> CallRecorder::since(size_t index) const {
    std::lock_guard lock(mutex_);
    // Guards the iterator arithmetic below, since an index beyond the end can be left over from
    // before a clear(). With 5 records, since(3) returns the last two and since(5) returns none.
    if (index >= calls_.size()) return {};
    return {calls_.begin() + static_cast<std::ptrdiff_t>(index), calls_.end()};
}

void CallRecorder::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void CallRecorder::writeJsonLines(std::ostream& out) const {
    // Loops over a copy, so a slow stream does not hold up threads that are recording.
    for (const auto& c : calls()) {
        // Json is an ordered type, so the keys are written in the order they are assigned here.
        Json j;
        j["service"] = c.service;
        j["method"] = c.method;
        j["args"] = c.args;
        j["frame"] = c.frame;
        j["time"] = c.time;
        out << j.dump() << '\n';
    }
}

// Returns the first parameter of that name, or null. The pointer leads into this event's own
// params, so keep the event in a variable while using it, also when it came from last().
const AnalyticsParam* AnalyticsEvent::param(std::string_view paramName) const {
    for (const auto& p : params)
        if (p.name == paramName) return &p;
    return nullptr;
}

Json AnalyticsEvent::toJson() const {
    Json j;
    j["service"] = service;
    j["event"] = name;
    j["params"] = Json::array();
    for (const auto& p : params)
        j["params"].push_back(Json{{"name", p.name}, {"type", p.type}, {"value", p.value}});
    j["frame"] = frame;
    j["time"] = time;
    // Written only when true, so a line for an event taken online has no such key.
    if (queued) j["queued"] = true;
    return j;
}

void AnalyticsLog::add(AnalyticsEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    // The listener gets a reference to the stored element, which a later push_back may move, so it
    // must copy whatever it wants to keep.
    if (listener_) listener_(events_.back());
}

// There is one listener at a time and a new one replaces it. Events already in the log are not
// replayed to it.
void AnalyticsLog::onEvent(std::function<void(const AnalyticsEvent&)> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::vector<AnalyticsEvent> AnalyticsLog::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<AnalyticsEvent> AnalyticsLog::events(std::string_view service, std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::vector<AnalyticsEvent> out;
    for (const auto& e : events_)
        if (e.service == service && (name.empty() || e.name == name)) out.push_back(e);
    return out;
}

size_t AnalyticsLog::count(std::string_view service, std::string_view name) const {
    return events(service, name).size();
}

std::optional<AnalyticsEvent> AnalyticsLog::last(std::string_view service, std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
        if (it->service == service && it->name == name) return *it;
    return std::nullopt;
}

void AnalyticsLog::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

void AnalyticsLog::writeJsonLines(std::ostream& out) const {
    for (const auto& e : events()) out << e.toJson().dump() << '\n';
}

SimContext::SimContext(engine::Engine& engine) : scheduler_(engine) {}

void SimContext::record(std::string service, std::string method, Json args) {
    const auto now = scheduler_.now();
    calls_.record({std::move(service), std::move(method), std::move(args), now.frame, now.seconds()});
}

void SimContext::logRequest(std::string service, std::string request, std::string adUnitId) {
    const auto now = scheduler_.now();
    std::vector<AnalyticsParam> params;
    // Without an ad unit the entry has no parameters at all, rather than one with empty text.
    if (!adUnitId.empty()) params.push_back({"adUnitId", "text", std::move(adUnitId)});
    // Leaves queued at its default, so a request is not marked as held back even when the device
    // is offline.
    analytics_.add({std::move(service), std::move(request), std::move(params), now.frame, now.seconds()});
}

bool SimContext::online() const {
    engine::Engine* e = engine();
    // Once the engine is gone there is no reachability to ask for, and the device counts as
    // online.
    return !e || e->application().internetReachability() != engine::NetworkReachability::NotReachable;
}

void SimContext::logEvent(std::string service, std::string name, std::vector<AnalyticsParam> params) {
    const auto now = scheduler_.now();
    analytics_.add(
        {std::move(service), std::move(name), std::move(params), now.frame, now.seconds(), !online()});
}

}  // namespace services::sim
