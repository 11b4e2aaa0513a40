/*
 * Stands in for the outside analytics clients with in-memory objects whose public containers a
 * test reads directly. Calls travel from the monetization layer through one services table of
 * shared pointers into the fakes, which append what they get or keep the callbacks handed to them
 * until a test runs them. The fixture creates the fakes once and the Vardenix object on every
 * Build, so records and settings made before a Restart are still there after it. The engine
 * fixture has to be set up before Build, and the services are detached before it is torn down.
 */
#pragma once
// Small fakes of the analytics clients (Firebase Analytics, Cloud Messaging, ByteBrew, Solar Engine)
// that record what reaches them with its types, and a fixture wiring them into the layer.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "services/services.h"
#include "tests/harness/harness.h"

namespace analytics_test {

using Value = services::firebase::Parameter::Value;
using Params = std::vector<std::pair<std::string, Value>>;

struct Sent {
    std::string name;
    Params params;
    bool operator==(const Sent&) const = default;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Sent.
inline void PrintTo(const Sent& s, std::ostream* os) {
    *os << s.name << " {";
    for (const auto& [k, v] : s.params) {
        *os << " " << k << "=";
        // The variant holds one alternative at a time, so one of these branches prints. The label
        // keeps values apart that would look alike in a failure message: int:1 against double:1.
        if (const auto* t = std::get_if<std::string>(&v)) *os << "text:\"" << *t << "\"";
        if (const auto* i = std::get_if<int64_t>(&v)) *os << "int:" << *i;
        if (const auto* d = std::get_if<double>(&v)) *os << "double:" << *d;
    }
    *os << " }";
}

// These helpers pin the variant's alternative. Int(1) and Dbl(1) are unequal, because variant
// equality compares the held type before the value, so an expected event also checks the parameter
// type.
inline Value Text(std::string s) {
    return Value(std::move(s));
}
inline Value Int(int64_t i) {
    return Value(i);
}
inline Value Dbl(double d) {
    return Value(d);
}

class FakeAnalytics : public services::firebase::Analytics {
  public:
    std::vector<Sent> events;
    // While set, logEvent throws a runtime_error with this text before it records anything, so a
    // failed event leaves no entry in events.
    std::optional<std::string> throws;

    void setConsent(
        const std::map<services::firebase::ConsentType, services::firebase::ConsentStatus>&) override {}
    // Forwards to the overload below, so an event without parameters obeys the same throws switch
    // and is recorded with an empty list.
    void logEvent(const std::string& name) override { logEvent(name, {}); }
    void logEvent(const std::string& name,
                  const std::vector<services::firebase::Parameter>& parameters) override {
        if (throws) throw std::runtime_error(*throws);
        Sent s{name, {}};
        for (const auto& p : parameters) s.params.emplace_back(p.name, p.value);
        events.push_back(std::move(s));
    }
    void setAnalyticsCollectionEnabled(bool) override {}
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.name);
        return out;
    }
};

class FakeMessaging : public services::firebase::Messaging {
  public:
    std::map<int, std::function<void(const std::string&)>> handlers;
    int next = 1;
    int subscribeTokenReceived(std::function<void(const std::string&)> handler) override {
        handlers[next] = std::move(handler);
        // The first subscription gets 1. Ids keep counting up after an unsubscribe, so an old id
        // cannot remove a later handler.
        return next++;
    }
    void unsubscribeTokenReceived(int id) override { handlers.erase(id); }
    // Runs the handlers synchronously in order of subscription, since the map is sorted by its
    // rising ids.
    void Deliver(const std::string& token) {
        for (auto& [id, h] : handlers) h(token);
    }
};

class FakeByteBrew : public services::bytebrew::Client {
  public:
    struct Event {
        std::string name;
        services::bytebrew::EventParameters params;
        const std::string* param(const std::string& key) const {
            for (const auto& [k, v] : params)
                if (k == key) return &v;
            return nullptr;
        }
    };
    struct Track {
        services::bytebrew::AdType type;
        std::string provider, unit, location;
        double revenue;
    };
    // Starts out true and is not changed by initializeByteBrew, which just counts. A test sets it
    // to false to play a client that is not ready.
    bool initialized = true;
    int initializeCalls = 0;
    // Completion callbacks wait here uncalled; a test invokes one to finish that remote
    // configuration request.
    std::vector<std::function<void()>> remoteRequests;
    std::vector<Event> events;
    std::vector<Track> tracks;

    void initializeByteBrew() override { ++initializeCalls; }
    bool isByteBrewInitialized() override { return initialized; }
    void remoteConfigsUpdated(std::function<void()> done) override {
        remoteRequests.push_back(std::move(done));
    }
    // Hands back the caller's default, so remote configuration changes no value.
    std::string getRemoteConfigForKey(const std::string&, const std::string& d) override { return d; }
    void newCustomEvent(const std::string& name) override { events.push_back({name, {}}); }
    void newCustomEvent(const std::string& name, const services::bytebrew::EventParameters& p) override {
        events.push_back({name, p});
    }
    void trackAdEvent(services::bytebrew::AdType type, const std::string& provider, const std::string& unit,
                      const std::string& location, double revenue) override {
        tracks.push_back({type, provider, unit, location, revenue});
    }
    // Searches from the back, so the newest event of that name wins; null when there is none. The
    // pointer leads into the vector and may dangle after the next newCustomEvent.
    const Event* last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
};

class FakeSolar : public services::solar::Client {
  public:
    std::vector<std::string> preInits;
    // Empty until initialize is called, which makes has_value a test for that call. A repeated
    // call overwrites both the options and the callbacks.
    std::optional<services::solar::InitOptions> options;
    services::solar::InitCallbacks callbacks;
    std::vector<services::solar::AdImpression> impressions;

    void preInitialize(const std::string& appKey) override { preInits.push_back(appKey); }
    void initialize(const std::string&, const services::solar::InitOptions& o,
                    services::solar::InitCallbacks c) override {
        options = o;
        callbacks = std::move(c);
    }
    void trackAdImpression(const services::solar::AdImpression& imp) override { impressions.push_back(imp); }
};

// A Vardenix object with its dispatcher, every fake wired in, Firebase ready.
class AnalyticsFixture : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Build();
    }
    void TearDown() override {
        Vardenix::SetServices(nullptr);
        EngineFixture::TearDown();
    }
    // Also after NewProcess(): the fakes carry over, like the outside services of a new run.
    void Build() {
        svc.firebaseAnalytics = analytics;
        svc.firebaseMessaging = messaging;
        svc.byteBrew = byteBrew;
        svc.solarEngine = solar;
        auto* go = Make("Vardenix");
        go->AddComponent<MainThreadDispatcher>();
        v = go->AddComponent<Vardenix>();
        Vardenix::SetServices(&svc);
        // Set by hand, as nothing in this fixture runs a Firebase start-up.
        fb()._FirebaseOkToUse = true;
    }
    void Restart() {
        // The new process comes first, so that the objects Build makes belong to the new run.
        // Pointers taken from v earlier must not be used afterwards.
        NewProcess();
        Build();
    }
    FirebaseManager& fb() { return FirebaseManager::Instance(); }

    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    std::shared_ptr<FakeMessaging> messaging = std::make_shared<FakeMessaging>();
    std::shared_ptr<FakeByteBrew> byteBrew = std::make_shared<FakeByteBrew>();
    std::shared_ptr<FakeSolar> solar = std::make_shared<FakeSolar>();
    services::Services svc;
    Vardenix* v = nullptr;
};

}  // namespace analytics_test
