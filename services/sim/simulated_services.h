#pragma once
// Every simulated service over one shared context, the registry the layer is handed, and the scenario
// file that scripts them for the executable.
//
// Scenario file (JSON; every key optional, unknown keys are errors, "_note" is a comment anywhere). Where
// a list of outcomes is allowed they answer the next calls in order and the last one stays for every
// later call.
//   timing      "inline" | "next_frame" | "thread" | "never" | seconds | {"mode", "frames", "seconds"},
//               or inside an outcome object the keys "delivery", "latency" (seconds) and "thread" (bool)
//   "threads":       "concurrent" (default) | "joined" (each delivery thread is waited for at once, so that
//                     runs repeat exactly)
//   "platform":      {"reachability": "wifi"|"carrier"|"none", "reachabilityChanges": [{"at", "state"}],
//                     "ageSignals": age | [age...], "missingHelpers": [class...], "wifiThrows",
//                     "igniteThrows", "freeMemoryMB", "freeMemoryThrows", "memoryMB", "battery",
//                     "batteryTemperature" (degrees), "deviceChanges": [{"at", "freeMemoryMB", "battery",
//                     "lowMemory": true}]} age: {"status", "isChild"} or {"text"}, timing, "throws";
//                     battery: {"level": 0..1, "status": "Discharging"|"Charging"|"NotCharging"|"Full"}
//   "admob", "max":  {"init": init | [init...], "load": scripts, "show": scripts,
//                     "canShow": {kind: answer}, "destroy": {kind: answer}}        (canShow/destroy: AdMob)
//                     init: "success"|"failure"|"never" | {"outcome", timing, "code", "message"}
//                     scripts: {"all": script, kind: script | {"default", "queue": [...], "units": {unit:
//                     ...},
//                               "failThenSucceed": {"times", "code", "message", "latency"}, "alwaysNoFill":
//                               true}}
//                     kind: "appOpen", "interstitial", "rewarded", "rewardedInterstitial", "banner", "mrec"
//                     load: "success"|"error"|"no_fill"|"never" | {"outcome", timing, "code", "message",
//                           "network", "adapter", "adapterThrows", "revenue", "canShow", "destroy",
//                           "afterLoad": [step]}
//                     show:
//                     "standard"|"rewarded"|"rewarded_after_close"|"nothing"|"fail"|"fail_without_error"
//                           | [step...] | {"steps": [step...], "mode": "frame"|"inline"|"thread"}
//                     step: {"event": "opened"|"impression"|"paid"|"reward"|"click"|"closed"|"failed",
//                     "delay",
//                            "value", "currency", "precision", "type", "amount", "absent", "code", "message"}
//                     answer: "real" | true | false | {"throw": message}
//   "firebase":      {"dependencies": dep | [dep...], "analytics": {"consentThrows", "logEventThrows"},
//                     "remoteConfig": {"available", "values": {key: value (a JSON object or list stands
//                     for its text)}, "setDefaults", "fetch",
//                     "activate"
//                                      (task | [task...]), "getValueThrows": {key: message}},
//                     "crashlytics": {"throws"}, "messaging": {"token": text | null, timing}}
//                     dep: status name | {"status", timing};  task: "ok"|"faulted"|"canceled"|"never" |
//                     {"outcome", "error", timing, "throws"}
//   "bytebrew":      {"init", "remoteValues": {key: text}, "remoteConfigDelivery": timing}
//   "solarEngine":   {"init", "attribution": {"send", "code", "data", timing}, "validAppKey"}
//   "consent":       {"formRequired", "update": {"error": {"code", "message"}, timing} | [...],
//                     "form": {"error", "status", "canRequestAds", timing} | [...]}
//   "tracking":      {"answer": {"status", timing} | [...]}
//   "review":        {"request": rev | [...], "launch": rev | [...]};  rev: code name | {"code", timing}
//   "notifications": {"permissions": {permission: bool}, "grantOnRequest", "cancelThrows"}
//
// Without a network (reachability "none") the services answer as offline clients do: ad loads and shows
// fail, MAX and ByteBrew cannot start, Remote Config fetches and consent updates fail, and analytics
// events are taken but held ("queued" in the analytics log) until the network is back.
//
// The analytics log also carries every request the ad networks receive (service "admob" or "max").
#include <memory>
#include <stdexcept>
#include <string>

#include "services/services.h"
#include "services/sim/admob_sim.h"
#include "services/sim/analytics_sims.h"
#include "services/sim/firebase_sim.h"
#include "services/sim/max_sim.h"
#include "services/sim/platform_sim.h"
#include "services/sim/prompt_sims.h"
#include "services/sim/recorder.h"

namespace services::sim {

// A scenario that does not read; the message names the place ("admob.load.interstitial.queue[1]: ...").
class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SimulatedServices {
  public:
    explicit SimulatedServices(engine::Engine& engine);
    ~SimulatedServices();
    SimulatedServices(const SimulatedServices&) = delete;
    SimulatedServices& operator=(const SimulatedServices&) = delete;

    // The registry over the simulators.
    Services services() const;

    SimContext& context() { return *context_; }
    CallRecorder& calls() { return context_->calls(); }
    AnalyticsLog& analyticsLog() { return context_->analytics(); }

    AdmobSim& admob() { return *admob_; }
    MaxSim& max() { return *max_; }
    FirebaseAppSim& firebaseApp() { return *firebaseApp_; }
    AnalyticsSim& analytics() { return *analytics_; }
    RemoteConfigSim& remoteConfig() { return *remoteConfig_; }
    CrashlyticsSim& crashlytics() { return *crashlytics_; }
    MessagingSim& messaging() { return *messaging_; }
    ByteBrewSim& byteBrew() { return *byteBrew_; }
    SolarEngineSim& solarEngine() { return *solarEngine_; }
    ConsentSim& consent() { return *consent_; }
    TrackingSim& tracking() { return *tracking_; }
    ReviewSim& review() { return *review_; }
    NotificationsSim& notifications() { return *notifications_; }
    PlatformSim& platform() { return *platform_; }

    // The full-screen ad on screen on either network, and the user closing it early.
    std::optional<ScreenAd> adOnScreen() const;
    bool closeAdOnScreen();

    // Throws ScenarioError.
    void applyScenario(const nlohmann::json& scenario);
    void loadScenarioFile(const std::string& path);

  private:
    std::shared_ptr<SimContext> context_;
    std::shared_ptr<AdmobSim> admob_;
    std::shared_ptr<MaxSim> max_;
    std::shared_ptr<FirebaseAppSim> firebaseApp_;
    std::shared_ptr<AnalyticsSim> analytics_;
    std::shared_ptr<RemoteConfigSim> remoteConfig_;
    std::shared_ptr<CrashlyticsSim> crashlytics_;
    std::shared_ptr<MessagingSim> messaging_;
    std::shared_ptr<ByteBrewSim> byteBrew_;
    std::shared_ptr<SolarEngineSim> solarEngine_;
    std::shared_ptr<ConsentSim> consent_;
    std::shared_ptr<TrackingSim> tracking_;
    std::shared_ptr<ReviewSim> review_;
    std::shared_ptr<NotificationsSim> notifications_;
    std::unique_ptr<PlatformSim> platform_;
};

}  // namespace services::sim
