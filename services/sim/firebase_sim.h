#pragma once
// Simulated Firebase clients. Analytics holds the real client's limits: an event whose name or
// parameters break them is dropped with a warning, as the real client drops it. Remote Config keeps
// defaults, the last fetched values and the active values apart, and answers a fetch inside the cache
// lifetime of the last one from its cache.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/firebase.h"
#include "services/sim/recorder.h"
#include "services/sim/script.h"

namespace services::sim {

// One answer to a dependency check. Left untouched it reports Available after 0.2 seconds, so a
// program starts normally unless a test scripts otherwise.
struct DependencyOutcome {
    firebase::DependencyStatus status = firebase::DependencyStatus::Available;
    Delivery delivery = Delivery::AfterSeconds(0.2);
};

class FirebaseAppSim : public firebase::App {
  public:
    explicit FirebaseAppSim(std::shared_ptr<SimContext> context);
    ~FirebaseAppSim() override;
    void setDependencies(DependencyOutcome outcome);    // every check from now on
    void queueDependencies(DependencyOutcome outcome);  // the next check
    void checkAndFixDependenciesAsync(std::function<void(firebase::DependencyStatus)> done) override;

  private:
    std::shared_ptr<SimContext> context_;
    std::mutex mutex_;
    // Built with a default-constructed outcome, so a check has an answer even when nothing was
    // ever set or queued.
    OutcomeQueue<DependencyOutcome> outcomes_{DependencyOutcome{}};
};

class AnalyticsSim : public firebase::Analytics {
  public:
    explicit AnalyticsSim(std::shared_ptr<SimContext> context);
    // Why the real client would drop the event, or none.
    static std::optional<std::string> Violation(const std::string& name,
                                                const std::vector<firebase::Parameter>& parameters);

    // The message is optional, so passing no value describes a client that does not throw; the
    // same holds for the log setter below.
    void setConsentThrows(std::optional<std::string> message);
    void setLogEventThrows(std::optional<std::string> message);
    std::optional<std::map<firebase::ConsentType, firebase::ConsentStatus>> consent() const;
    bool collectionEnabled() const;
    int droppedEvents() const;

    void setConsent(const std::map<firebase::ConsentType, firebase::ConsentStatus>& consent) override;
    void logEvent(const std::string& name) override;
    void logEvent(const std::string& name, const std::vector<firebase::Parameter>& parameters) override;
    void setAnalyticsCollectionEnabled(bool enabled) override;

  private:
    std::shared_ptr<SimContext> context_;
    // Mutable because the const getters must lock it too.
    mutable std::mutex mutex_;
    std::optional<std::string> consentThrows_;
    std::optional<std::string> logThrows_;
    // Has no value at first, which keeps "consent was never set" apart from "consent was set to an
    // empty map". A caller of `consent()` has to test the optional before reading it.
    std::optional<std::map<firebase::ConsentType, firebase::ConsentStatus>> consent_;
    bool collection_ = true;
    int dropped_ = 0;
};

// One asynchronous answer: its result and when it comes, or an exception thrown by the call itself.
struct TaskOutcome {
    // The factories below fill this aggregate by position: result, delivery, then `throwOnCall`.
    // Reordering or inserting members means changing each of them as well.
    firebase::TaskResult result;
    Delivery delivery = Delivery::AfterSeconds(0.2);
    std::optional<std::string> throwOnCall;

    static TaskOutcome Ok(Delivery d = Delivery::AfterSeconds(0.2)) {
        return {firebase::TaskResult::Ok(), d, {}};
    }
    static TaskOutcome Faulted(std::string error, Delivery d = Delivery::AfterSeconds(0.2)) {
        return {firebase::TaskResult::Faulted(std::move(error)), d, {}};
    }
    static TaskOutcome Canceled(std::string error, Delivery d = Delivery::AfterSeconds(0.2)) {
        return {firebase::TaskResult::Canceled(std::move(error)), d, {}};
    }
    // Here the failure is the exception itself, so the result stays default and the delivery is
    // Never: no callback is to follow a call that threw.
    static TaskOutcome Throws(std::string message) { return {{}, Delivery::Never(), std::move(message)}; }
    // Differs from `Throws` only in the empty `throwOnCall`: the call returns normally and its
    // answer does not come, which lets a test exercise a caller's timeout.
    static TaskOutcome Never() { return {{}, Delivery::Never(), {}}; }
};

// One object plays both the entry point and the instance it hands out, so scripting and reading
// meet in the same state. `shared_from_this` works only when a `shared_ptr` already owns the
// object, so create it with `std::make_shared` and not on the stack.
class RemoteConfigSim : public firebase::RemoteConfig,
                        public firebase::RemoteConfigInstance,
                        public std::enable_shared_from_this<RemoteConfigSim> {
  public:
    explicit RemoteConfigSim(std::shared_ptr<SimContext> context);
    ~RemoteConfigSim() override;

    // --- scripting
    void setInstanceAvailable(bool available);
    // What the server holds; a fetch takes it.
    void setRemoteValue(const std::string& key, const std::string& text);
    void setRemoteValues(const std::map<std::string, std::string>& values);
    void setSetDefaults(TaskOutcome outcome);
    void queueSetDefaults(TaskOutcome outcome);
    void setFetch(TaskOutcome outcome);
    void queueFetch(TaskOutcome outcome);
    void setActivate(TaskOutcome outcome);
    void queueActivate(TaskOutcome outcome);
    // Reading this key throws with the message.
    void setGetValueThrows(const std::string& key, const std::string& message);

    // --- what happened
    std::map<std::string, std::string> defaults() const;
    std::map<std::string, std::string> fetched() const;
    std::map<std::string, std::string> active() const;
    int fetchesFromServer() const;

    // --- the clients
    std::shared_ptr<firebase::RemoteConfigInstance> defaultInstance() override;
    void setDefaultsAsync(const std::map<std::string, firebase::DefaultValue>& defaults,
                          std::function<void(const firebase::TaskResult&)> done) override;
    void fetchAsync(std::chrono::seconds cacheExpiration,
                    std::function<void(const firebase::TaskResult&)> done) override;
    void activateAsync(std::function<void(const firebase::TaskResult&)> done) override;
    firebase::ConfigValue getValue(const std::string& key) const override;
    std::vector<std::string> getKeys() const override;

  private:
    // Takes the state change of a successful task apart from the caller's `done`, so defaults,
    // fetch and activate can share one path for their outcomes.
    void Complete(const TaskOutcome& outcome, std::function<void(const firebase::TaskResult&)> done,
                  std::function<void()> onSuccess);

    std::shared_ptr<SimContext> context_;
    mutable std::mutex mutex_;
    bool available_ = true;
    std::map<std::string, std::string> server_;
    std::map<std::string, std::string> defaults_;
    // No value means that nothing was fetched yet, as opposed to a fetch that brought an empty
    // map. The public `fetched()` returns a plain map, so only code inside the class can tell the
    // two apart.
    std::optional<std::map<std::string, std::string>> fetched_;
    std::map<std::string, std::string> active_;
    std::map<std::string, std::string> getThrows_;
    // Empty until a fetch time is stored. It counts microseconds while `cacheExpiration` comes in
    // seconds, so the two need converting before they are compared: one hour is 3600 s, or
    // 3,600,000,000 microseconds, which no longer fits in 32 bits.
    std::optional<int64_t> lastFetchMicros_;
    int fromServer_ = 0;
    OutcomeQueue<TaskOutcome> setDefaults_{TaskOutcome::Ok()};
    // A fetch takes 0.5 seconds by default, against 0.2 for setting defaults and activating.
    OutcomeQueue<TaskOutcome> fetch_{TaskOutcome::Ok(Delivery::AfterSeconds(0.5))};
    OutcomeQueue<TaskOutcome> activate_{TaskOutcome::Ok()};
};

class CrashlyticsSim : public firebase::Crashlytics {
  public:
    explicit CrashlyticsSim(std::shared_ptr<SimContext> context);
    void setThrows(std::optional<std::string> message);
    void setCrashlyticsCollectionEnabled(bool enabled) override;
    bool isCrashlyticsCollectionEnabled() const override;

  private:
    std::shared_ptr<SimContext> context_;
    mutable std::mutex mutex_;
    std::optional<std::string> throws_;
    bool enabled_ = true;
};

class MessagingSim : public firebase::Messaging {
  public:
    explicit MessagingSim(std::shared_ptr<SimContext> context);
    ~MessagingSim() override;
    // The registration token, handed to every subscriber after `delivery` from its subscription; none:
    // no token ever arrives.
    void setToken(std::optional<std::string> token, Delivery delivery = Delivery::AfterSeconds(0.2));
    // A refreshed token, to every subscriber.
    void injectToken(const std::string& token, Delivery delivery = Delivery::NextFrame());
    size_t subscribers() const;

    int subscribeTokenReceived(std::function<void(const std::string& token)> handler) override;
    void unsubscribeTokenReceived(int id) override;

  private:
    // Addresses a subscriber by id, the key of `handlers_`, and not by the handler itself.
    void Deliver(int id, const std::string& token, Delivery delivery);

    std::shared_ptr<SimContext> context_;
    mutable std::mutex mutex_;
    // A token is present from the start, so a test that wants none has to call `setToken` with an
    // empty optional.
    std::optional<std::string> token_ = std::string("sim-registration-token");
    Delivery tokenDelivery_ = Delivery::AfterSeconds(0.2);
    std::map<int, std::function<void(const std::string&)>> handlers_;
    int nextId_ = 1;
};

}  // namespace services::sim
