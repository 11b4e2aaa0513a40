#pragma once
// What the simulated services saw: every call with its arguments, and every analytics event each service
// received (with typed parameters), both stamped with the engine's frame and real time. Both are safe to
// use from several threads.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/sim/scheduler.h"

namespace engine {
class Engine;
}

namespace services::sim {

using Json = nlohmann::ordered_json;

struct CallRecord {
    std::string service;  // "admob", "max", "firebase.analytics", ...
    std::string method;   // the interface method, as named there
    Json args;            // an object of the arguments by name
    int64_t frame = 0;
    double time = 0;  // real seconds since start
};

class CallRecorder {
  public:
    void record(CallRecord call);
    std::vector<CallRecord> calls() const;
    // An empty method matches every method of the service.
    std::vector<CallRecord> calls(std::string_view service, std::string_view method = {}) const;
    size_t count(std::string_view service, std::string_view method = {}) const;
    std::optional<CallRecord> last(std::string_view service, std::string_view method) const;
    // The calls recorded after the first `index` ones (a reader following along).
    std::vector<CallRecord> since(size_t index) const;
    void clear();
    void writeJsonLines(std::ostream& out) const;

  private:
    mutable std::mutex mutex_;
    std::vector<CallRecord> calls_;
};

struct AnalyticsParam {
    std::string name;
    std::string type;  // "text", "int", "double"
    Json value;
};

struct AnalyticsEvent {
    std::string service;  // "firebase", "bytebrew", "solarengine"
    std::string name;
    std::vector<AnalyticsParam> params;
    int64_t frame = 0;
    double time = 0;
    // Taken while the device was offline: the service holds it until the network is back.
    bool queued = false;

    const AnalyticsParam* param(std::string_view paramName) const;
    Json toJson() const;
};

class AnalyticsLog {
  public:
    void add(AnalyticsEvent event);
    std::vector<AnalyticsEvent> events() const;
    // An empty name matches every event of the service.
    std::vector<AnalyticsEvent> events(std::string_view service, std::string_view name = {}) const;
    size_t count(std::string_view service, std::string_view name = {}) const;
    std::optional<AnalyticsEvent> last(std::string_view service, std::string_view name) const;
    void clear();
    // One JSON object a line: {"service", "event", "params": [{"name", "type", "value"}], "frame", "time"}.
    void writeJsonLines(std::ostream& out) const;
    // Told of every event as it is added, in order, on the thread that adds it (under the log's lock,
    // so it must not call back into the log). An empty function removes it.
    void onEvent(std::function<void(const AnalyticsEvent&)> listener);

  private:
    mutable std::mutex mutex_;
    std::vector<AnalyticsEvent> events_;
    std::function<void(const AnalyticsEvent&)> listener_;
};

// What every simulator shares: the engine's clock and frame hook, the call recorder and the analytics log.
class SimContext {
  public:
    explicit SimContext(engine::Engine& engine);
    engine::Engine* engine() const { return scheduler_.engine(); }
    Scheduler& scheduler() { return scheduler_; }
    CallRecorder& calls() { return calls_; }
    AnalyticsLog& analytics() { return analytics_; }

    void record(std::string service, std::string method, Json args = Json::object());
    // The device reaches the network (main thread: the services are called from there).
    bool online() const;
    void logEvent(std::string service, std::string name, std::vector<AnalyticsParam> params);
    // An ad network's request, kept in the analytics log beside the events so that a run's log shows
    // what reached which network: service "admob" or "max", the request's name, its ad unit.
    void logRequest(std::string service, std::string request, std::string adUnitId = "");

  private:
    Scheduler scheduler_;
    CallRecorder calls_;
    AnalyticsLog analytics_;
};

}  // namespace services::sim
