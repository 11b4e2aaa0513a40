#pragma once
// Simulated ByteBrew and Solar Engine clients. Both write what they receive to the analytics log.
// Solar Engine holds its client's rules: initialising without pre-initialising answers code 101, an
// empty or unknown app key code 102.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "services/bytebrew.h"
#include "services/sim/recorder.h"
#include "services/sim/script.h"
#include "services/solar_engine.h"

namespace services::sim {

class ByteBrewSim : public bytebrew::Client {
  public:
    explicit ByteBrewSim(std::shared_ptr<SimContext> context);
    ~ByteBrewSim() override;

    // A failed initialisation leaves the client uninitialised; the next initialise call tries again with
    // the next outcome. Calls while one is running, or after success, change nothing.
    void setInit(InitOutcome outcome);
    void queueInit(InitOutcome outcome);
    void setRemoteValue(const std::string& key, const std::string& value);
    // When remote values answer after the update request (only once initialised; before that the
    // request is never answered).
    void setRemoteConfigDelivery(Delivery delivery);
    int initializeCalls() const;

    void initializeByteBrew() override;
    bool isByteBrewInitialized() override;
    void remoteConfigsUpdated(std::function<void()> done) override;
    std::string getRemoteConfigForKey(const std::string& key, const std::string& defaultValue) override;
    void newCustomEvent(const std::string& name) override;
    void newCustomEvent(const std::string& name, const bytebrew::EventParameters& parameters) override;
    void trackAdEvent(bytebrew::AdType type, const std::string& adProvider, const std::string& adUnitName,
                      const std::string& adLocation, double revenue) override;

  private:
    std::shared_ptr<SimContext> context_;
    mutable std::mutex mutex_;
    OutcomeQueue<InitOutcome> init_{InitOutcome::Success(Delivery::AfterSeconds(0.5))};
    bool initialized_ = false;
    bool pending_ = false;
    int initializeCalls_ = 0;
    std::map<std::string, std::string> server_;
    std::map<std::string, std::string> loaded_;
    Delivery remoteDelivery_ = Delivery::AfterSeconds(0.3);
};

struct AttributionScript {
    bool send = true;
    int code = 0;
    std::string data = R"({"channel_name":"organic"})";
    Delivery delivery = Delivery::AfterSeconds(0.3);  // after the initialisation completed
};

class SolarEngineSim : public solar::Client {
  public:
    explicit SolarEngineSim(std::shared_ptr<SimContext> context);
    ~SolarEngineSim() override;

    // A failure answers its outcome's code (for example 103 or 104).
    void setInit(InitOutcome outcome);
    void queueInit(InitOutcome outcome);
    void setAttribution(AttributionScript script);
    // Only this app key initialises; none: any non-empty key does.
    void setValidAppKey(std::optional<std::string> key);
    bool initialized() const;
    std::optional<solar::InitOptions> lastOptions() const;
    // What the client holds now: the initialisation's options, then each consent update.
    struct Consent {
        bool adPersonalization = false;
        bool adUserData = false;
        bool operator==(const Consent&) const = default;
    };
    std::optional<Consent> consent() const;

    void preInitialize(const std::string& appKey) override;
    void initialize(const std::string& appKey, const solar::InitOptions& options,
                    solar::InitCallbacks callbacks) override;
    void updateConsent(bool adPersonalizationEnabled, bool adUserDataEnabled) override;
    void trackAdImpression(const solar::AdImpression& impression) override;

  private:
    std::shared_ptr<SimContext> context_;
    mutable std::mutex mutex_;
    OutcomeQueue<InitOutcome> init_{InitOutcome::Success(Delivery::AfterSeconds(0.5))};
    AttributionScript attribution_;
    std::optional<std::string> validKey_;
    std::optional<std::string> preInitKey_;
    std::optional<solar::InitOptions> options_;
    std::optional<Consent> consent_;
    bool initialized_ = false;
};

}  // namespace services::sim
