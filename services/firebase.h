#pragma once
// The Firebase clients as the layer uses them: the app's dependency check, Analytics (events with typed
// parameters, consent, collection switch), Remote Config (defaults, fetch with a cache lifetime, activate,
// typed values), Crashlytics (collection switch) and Cloud Messaging (the registration token).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace services::firebase {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther
};
std::string DependencyStatusName(DependencyStatus status);  // "Available", "UnavailableDisabled", ...

class App {
  public:
    virtual ~App() = default;
    // Checks (and where it can, fixes) what the other clients need; the callback gets the outcome.
    virtual void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
};

// ---------------------------------------------------------------- Analytics

struct Parameter {
    using Value = std::variant<std::string, int64_t, double>;

    std::string name;
    Value value;

    Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    Parameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    Parameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
    Parameter(std::string n, double v) : name(std::move(n)), value(v) {}
};

enum class ConsentType { AnalyticsStorage, AdStorage, AdUserData, AdPersonalization };
enum class ConsentStatus { Granted, Denied };
std::string ConsentTypeName(ConsentType type);        // "analytics_storage", "ad_storage", ...
std::string ConsentStatusName(ConsentStatus status);  // "granted", "denied"

// Names the client publishes.
inline constexpr const char* kEventAdImpression = "ad_impression";
inline constexpr const char* kParameterValue = "value";
inline constexpr const char* kParameterCurrency = "currency";
inline constexpr const char* kParameterAdPlatform = "ad_platform";
inline constexpr const char* kParameterAdSource = "ad_source";
inline constexpr const char* kParameterAdUnitName = "ad_unit_name";
inline constexpr const char* kParameterAdFormat = "ad_format";

class Analytics {
  public:
    virtual ~Analytics() = default;
    // May throw.
    virtual void setConsent(const std::map<ConsentType, ConsentStatus>& consent) = 0;
    // May throw.
    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
};

// ---------------------------------------------------------------- Remote Config

// The outcome of an asynchronous operation; `error` carries the fault or cancellation text.
struct TaskResult {
    enum class Status { Completed, Faulted, Canceled };
    Status status = Status::Completed;
    std::string error;

    bool isCompletedSuccessfully() const { return status == Status::Completed; }
    bool isFaulted() const { return status == Status::Faulted; }
    bool isCanceled() const { return status == Status::Canceled; }
    static TaskResult Ok() { return {}; }
    static TaskResult Faulted(std::string e) { return {Status::Faulted, std::move(e)}; }
    static TaskResult Canceled(std::string e) { return {Status::Canceled, std::move(e)}; }
};
std::string TaskStatusName(TaskResult::Status status);  // "completed", "faulted", "canceled"

enum class ValueSource { StaticValue, DefaultValue, RemoteValue };

// An active value. The typed readers throw std::invalid_argument when the text does not convert.
struct ConfigValue {
    std::string data;
    ValueSource source = ValueSource::StaticValue;

    int64_t longValue() const;
    double doubleValue() const;
    // "1", "true", "t", "yes", "y", "on" and "0", "false", "f", "no", "n", "off", "" (any case).
    bool booleanValue() const;
    std::string stringValue() const { return data; }
};

using DefaultValue = std::variant<bool, int64_t, double, std::string>;
// A default as the text the client stores for it ("true", "12", "0.02", ...).
std::string DefaultValueText(const DefaultValue& value);

class RemoteConfigInstance {
  public:
    virtual ~RemoteConfigInstance() = default;
    // May throw.
    virtual void setDefaultsAsync(const std::map<std::string, DefaultValue>& defaults,
                                  std::function<void(const TaskResult&)> done) = 0;
    // A fetch within the cache lifetime of the last successful one is answered from the cache.
    virtual void fetchAsync(std::chrono::seconds cacheExpiration,
                            std::function<void(const TaskResult&)> done) = 0;
    // Makes the last fetched values the active ones.
    virtual void activateAsync(std::function<void(const TaskResult&)> done) = 0;
    // The active value of a key: remote, else default, else an empty static value. May throw.
    virtual ConfigValue getValue(const std::string& key) const = 0;
    virtual std::vector<std::string> getKeys() const = 0;
};

class RemoteConfig {
  public:
    virtual ~RemoteConfig() = default;
    // The default instance; null when Remote Config is not available.
    virtual std::shared_ptr<RemoteConfigInstance> defaultInstance() = 0;
};

// ---------------------------------------------------------------- Crashlytics, Messaging

class Crashlytics {
  public:
    virtual ~Crashlytics() = default;
    // May throw.
    virtual void setCrashlyticsCollectionEnabled(bool enabled) = 0;
    virtual bool isCrashlyticsCollectionEnabled() const = 0;
};

class Messaging {
  public:
    virtual ~Messaging() = default;
    // The handler gets each registration token; it may run on any thread.
    virtual int subscribeTokenReceived(std::function<void(const std::string& token)> handler) = 0;
    virtual void unsubscribeTokenReceived(int id) = 0;
};

}  // namespace services::firebase
