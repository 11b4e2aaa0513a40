#pragma once
// A Vardenix object with its dispatcher on the simulated services, Firebase ready, and readers of what
// the simulated analytics services recorded, with parameter types.
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "services/services.h"
#include "services/sim/simulated_services.h"
#include "tests/harness/harness.h"

namespace analytics_test {

using Value = services::firebase::Parameter::Value;
using Params = std::vector<std::pair<std::string, Value>>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// One Firebase event as the simulator recorded it.
struct Sent {
    std::string name;
    Params params;
    bool operator==(const Sent&) const = default;
};

inline void PrintTo(const Sent& s, std::ostream* os) {
    *os << s.name << " {";
    for (const auto& [k, v] : s.params) {
        *os << " " << k << "=";
        if (const auto* t = std::get_if<std::string>(&v)) *os << "text:\"" << *t << "\"";
        if (const auto* i = std::get_if<int64_t>(&v)) *os << "int:" << *i;
        if (const auto* d = std::get_if<double>(&v)) *os << "double:" << *d;
    }
    *os << " }";
}

inline Value Text(std::string s) {
    return Value(std::move(s));
}
inline Value Int(int64_t i) {
    return Value(i);
}
inline Value Dbl(double d) {
    return Value(d);
}

class AnalyticsFixture : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Build();
    }
    void TearDown() override {
        Vardenix::SetServices(nullptr);
        sims.reset();
        EngineFixture::TearDown();
    }
    // A run of the app on fresh simulators; call again after NewProcess().
    void Build() {
        sims = std::make_unique<services::sim::SimulatedServices>(E());
        sims->byteBrew().setInit(byteBrewInit);
        svc = sims->services();
        auto* go = Make("Vardenix");
        go->AddComponent<MainThreadDispatcher>();
        v = go->AddComponent<Vardenix>();
        v->enabled(false);  // keeps the start-up sequence out: it would reset the fields set here
        Vardenix::SetServices(&svc);
        fb()._FirebaseOkToUse = true;
    }
    // The simulators live on one engine: drop them before the engine is replaced.
    void Restart() {
        Vardenix::SetServices(nullptr);
        sims.reset();
        NewProcess();
        Build();
    }
    void UseDiskStore() {
        Vardenix::SetServices(nullptr);
        sims.reset();
        UseStoreOnDisk();
        Build();
    }
    FirebaseManager& fb() { return FirebaseManager::Instance(); }
    services::sim::AnalyticsLog& analyticsLog() { return sims->analyticsLog(); }

    std::vector<Sent> FirebaseEvents() const {
        std::vector<Sent> out;
        for (const auto& e : sims->analyticsLog().events("firebase")) {
            Sent s{e.name, {}};
            for (const auto& p : e.params) {
                if (p.type == "int")
                    s.params.emplace_back(p.name, Value(p.value.get<int64_t>()));
                else if (p.type == "double")
                    s.params.emplace_back(p.name, Value(p.value.get<double>()));
                else
                    s.params.emplace_back(p.name, Value(p.value.get<std::string>()));
            }
            out.push_back(std::move(s));
        }
        return out;
    }
    std::vector<std::string> FirebaseNames() const {
        std::vector<std::string> out;
        for (const auto& e : sims->analyticsLog().events("firebase")) out.push_back(e.name);
        return out;
    }
    // ByteBrew custom events (revenue tracking is recorded apart, as "trackAdEvent").
    std::vector<services::sim::AnalyticsEvent> ByteBrewEvents() const {
        std::vector<services::sim::AnalyticsEvent> out;
        for (auto& e : sims->analyticsLog().events("bytebrew"))
            if (e.name != "trackAdEvent") out.push_back(e);
        return out;
    }
    std::vector<std::string> ByteBrewNames() const {
        std::vector<std::string> out;
        for (const auto& e : ByteBrewEvents()) out.push_back(e.name);
        return out;
    }
    static Pairs TextParams(const services::sim::AnalyticsEvent& e) {
        Pairs out;
        for (const auto& p : e.params) out.emplace_back(p.name, p.value.get<std::string>());
        return out;
    }
    // The parameters of the latest ByteBrew event of that name; empty when there is none.
    Pairs LastByteBrew(const std::string& name) const {
        auto e = sims->analyticsLog().last("bytebrew", name);
        return e ? TextParams(*e) : Pairs{};
    }
    std::string ByteBrewParam(const std::string& event, const std::string& key) const {
        auto e = sims->analyticsLog().last("bytebrew", event);
        if (!e) return "<no event>";
        const auto* p = e->param(key);
        return p ? p->value.get<std::string>() : "<no param>";
    }

    // How ByteBrew answers its initialisation in the next Build(): at once unless a test says otherwise.
    services::sim::InitOutcome byteBrewInit =
        services::sim::InitOutcome::Success(services::sim::Delivery::Inline());
    std::unique_ptr<services::sim::SimulatedServices> sims;
    services::Services svc;
    Vardenix* v = nullptr;
};

}  // namespace analytics_test
