/*
 * Checks the ByteBrew and SolarEngine simulators: when initialisation finishes or fails, what is
 * available before and after it, and how events end up in the shared analytics log. Initialisation
 * and its callbacks follow simulated time, so the tests run frames between the call and the check.
 * Logged events can be read back at once. Tests needing a clean initialisation state build their
 * own simulator on the fixture's engine.
 */
#include <optional>
#include <string>
#include <vector>

#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;

namespace {

class ByteBrewSimTest : public services_test::SimFixture {
  protected:
    bytebrew::Client& client() { return sims->byteBrew(); }
};

TEST_F(ByteBrewSimTest, InitialisationFinishesLateFailsOrNeverAndRetriesAfterAFailure) {
    auto& sim = sims->byteBrew();
    // A queued outcome is used once and comes before the standing one set below, so the first
    // attempt fails after 1 s and the next succeeds after 2 s.
    sim.queueInit(InitOutcome::Failure(Delivery::AfterSeconds(1)));
    sim.setInit(InitOutcome::Success(Delivery::AfterSeconds(2)));
    client().initializeByteBrew();
    client().initializeByteBrew();  // running: nothing more
    RunFor(1.5, 0.1);
    EXPECT_FALSE(client().isByteBrewInitialized());
    // The first attempt failed at 1 s, so this call at 1.5 s starts a new one that is due at 3.5
    // s. The check at 3.0 s must still say no and the one at 4.0 s yes.
    client().initializeByteBrew();
    RunFor(1.5, 0.1);
    EXPECT_FALSE(client().isByteBrewInitialized());
    RunFor(1, 0.1);
    EXPECT_TRUE(client().isByteBrewInitialized());
    // Counts calls, not attempts: the one ignored while an attempt was running is included.
    EXPECT_EQ(sim.initializeCalls(), 3);

    ByteBrewSim never(std::make_shared<SimContext>(E()));
    never.setInit(InitOutcome::Never());
    never.initializeByteBrew();
    RunFor(30, 0.5);
    // An attempt that never answers still counts as running, so asking again does not help.
    never.initializeByteBrew();
    RunFor(30, 0.5);
    EXPECT_FALSE(never.isByteBrewInitialized());
}

TEST_F(ByteBrewSimTest, RemoteValuesArriveOnlyOnceInitialised) {
    auto& sim = sims->byteBrew();
    sim.setRemoteValue("LevelsToUnlock", "4");
    int answers = 0;
    // This callback is dropped and not kept for later. Were it held until initialisation, answers
    // would be 2 below instead of 1.
    client().remoteConfigsUpdated([&] { ++answers; });  // not initialised: never answered
    EXPECT_EQ(client().getRemoteConfigForKey("LevelsToUnlock", "1"), "1");
    client().initializeByteBrew();
    RunFor(1, 0.1);
    client().remoteConfigsUpdated([&] { ++answers; });
    RunFor(1, 0.1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(client().getRemoteConfigForKey("LevelsToUnlock", "1"), "4");
    // The fallback passed by the caller is also returned after initialisation when no remote value
    // exists for the key.
    EXPECT_EQ(client().getRemoteConfigForKey("Other", "x"), "x");
}

// No initialisation is done here, and the events are still logged. Custom parameters stay strings
// in the order given, while the revenue is logged as a number.
TEST_F(ByteBrewSimTest, CustomEventsAndAdRevenueGoToTheLogInOrder) {
    client().newCustomEvent("Level5Completed");
    client().newCustomEvent("LevelStart",
                            {{"LevelName", "Challenge"}, {"LevelNumber", "5"}, {"LevelCount", "1"}});
    client().trackAdEvent(bytebrew::AdType::Reward, "AppLovinMax", "max-rv", "Reward", 0.0125);
    const auto events = sims->analyticsLog().events("bytebrew");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "Level5Completed");
    EXPECT_TRUE(events[0].params.empty());
    ASSERT_EQ(events[1].params.size(), 3u);
    EXPECT_EQ(events[1].params[1].name, "LevelNumber");
    EXPECT_EQ(events[1].params[1].value, "5");
    EXPECT_EQ(events[2].name, "trackAdEvent");
    EXPECT_EQ(events[2].param("adType")->value, "Reward");
    EXPECT_EQ(events[2].param("revenue")->value, 0.0125);
}

class SolarEngineSimTest : public services_test::SimFixture {
  protected:
    solar::Client& client() { return sims->solarEngine(); }
    struct Answers {
        std::optional<int> init;
        std::optional<int> attribution;
        double initAt = -1;
    };
    // Initialises and runs two seconds. It does not pre-initialise, so the caller has to do that
    // first with the same key or the result is the PreInitNotCalled code.
    std::shared_ptr<Answers> Initialise(const std::string& key) {
        // Held by both callbacks, since an attribution may be delivered from another thread after
        // this function has returned.
        auto a = std::make_shared<Answers>();
        solar::InitCallbacks cb;
        cb.initCompleted = [this, a](int code) {
            a->init = code;
            a->initAt = Now();
        };
        cb.attribution = [a](int code, const std::string&) { a->attribution = code; };
        client().initialize(key, {}, cb);
        RunFor(2, 0.1);
        return a;
    }
};

TEST_F(SolarEngineSimTest, InitialisationCodesFollowTheClientsRules) {
    struct Case {
        const char* name;
        bool preInit;
        std::string key;
        // When empty, the simulator's own checks of call order and key decide the code.
        std::optional<InitOutcome> outcome;
        int code;
        bool attribution;
    };
    const Case cases[] = {
        {"without pre-initialisation", false, "key", std::nullopt, solar::InitCode::PreInitNotCalled, false},
        {"empty key", true, "", std::nullopt, solar::InitCode::IllegalAppKey, false},
        {"other key than the valid one", true, "wrong", std::nullopt, solar::InitCode::IllegalAppKey, false},
        {"success", true, "key", std::nullopt, solar::InitCode::Success, true},
        {"scripted failure", true, "key", InitOutcome::Failure(Delivery::AfterSeconds(0.2), 104),
         solar::InitCode::MissingDistinctId, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = std::make_shared<SimContext>(E());
        // Pre-initialisation is remembered by the simulator, so a shared one would spoil the case
        // that leaves it out.
        SolarEngineSim sim(context);
        sim.setValidAppKey("key");
        if (c.outcome) sim.setInit(*c.outcome);
        if (c.preInit) sim.preInitialize(c.key);
        Answers a;
        solar::InitCallbacks cb;
        cb.initCompleted = [&](int code) { a.init = code; };
        cb.attribution = [&](int code, const std::string&) { a.attribution = code; };
        sim.initialize(c.key, {}, cb);
        RunFor(2, 0.1);
        EXPECT_EQ(a.init, c.code);
        // Attribution is answered only after a successful initialisation; a failure leaves that
        // callback silent.
        EXPECT_EQ(a.attribution.has_value(), c.attribution);
        EXPECT_EQ(sim.initialized(), c.code == 0);
    }
}

TEST_F(SolarEngineSimTest, OptionsAreKeptAndImpressionsLogged) {
    client().preInitialize("app-key");
    solar::InitOptions options;
    options.kidsAppEnabled = true;
    options.adPersonalizationEnabled = false;
    client().initialize("app-key", options, {});
    // Options and the recorded call can be read before any frame has run, so they do not depend on
    // initialisation finishing.
    EXPECT_TRUE(sims->solarEngine().lastOptions()->kidsAppEnabled);
    EXPECT_EQ(sims->calls().last("solarengine", "initialize")->args["adPersonalizationEnabled"], false);

    solar::AdImpression imp;
    imp.adNetworkPlatform = "Admob";
    imp.mediationPlatform = "Admob";
    imp.adNetworkAdId = "ca-app-pub-3940256099942544/1033173712";
    imp.adType = solar::AdType::Interstitial;
    imp.ecpm = 30;
    imp.currency = "USD";
    client().trackAdImpression(imp);
    auto e = sims->analyticsLog().last("solarengine", "trackAdImpression");
    ASSERT_TRUE(e);
    // The log holds the ad type as its number, 3 for an interstitial. The ecpm is logged as a
    // double although a whole number was assigned, and rendered is 1 without being set here.
    EXPECT_EQ(e->param("adType")->value, 3);
    EXPECT_EQ(e->param("ecpm")->type, "double");
    EXPECT_EQ(e->param("rendered")->value, 1);
}

TEST_F(SolarEngineSimTest, AttributionFollowsTheInitialisationAtItsOwnDelay) {
    sims->solarEngine().setInit(InitOutcome::Success(Delivery::AfterSeconds(0.5)));
    // The 0.3 s count from the end of initialisation, so the attribution is due at about 0.8 s,
    // well within the two seconds that Initialise runs.
    sims->solarEngine().setAttribution({true, 0, "{}", Delivery::OnThread(0.3)});
    client().preInitialize("k");
    auto a = Initialise("k");
    // The attribution is written on another thread, which must have ended before the value is
    // read.
    sims->context().scheduler().joinThreads();
    EXPECT_EQ(a->init, 0);
    EXPECT_NEAR(a->initAt, 0.5, 1e-6);
    EXPECT_EQ(a->attribution, 0);
}

}  // namespace
