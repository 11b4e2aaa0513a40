/*
 * Drives the simulated MAX client as a game would and compares what its subscribers hear with what
 * the test scripted. A test usually starts the SDK, puts outcomes into the load and show scripts,
 * makes client calls, and lets RunFor advance time so that the callbacks arrive. Expected lists
 * are compared whole, so a missing, extra or reordered event fails the test. Subscriptions have to
 * be in place before time runs, and scripts before the load or show that should take them.
 */
#include <string>
#include <vector>

#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;

namespace {

class MaxSimTest : public services_test::SimFixture {
  protected:
    // The same object as sim() returns, seen through the client interface; sim() adds the
    // scripting and inspection calls.
    max::Client& client() { return sims->max(); }
    MaxSim& sim() { return sims->max(); }

    // Half a second in steps of 0.1 lets the start finish. ASSERT_TRUE returns from this helper
    // only, so after a failed start the calling test still runs on.
    void Initialise() {
        client().initializeSdk();
        RunFor(0.5, 0.1);
        ASSERT_TRUE(client().isInitialized());
    }
    // Every event of the interstitial and rewarded units as "<event>:<unit>".
    std::vector<std::string> events;
    // The handlers outlive this call, so each holds its own copy of add, and add its own copy of
    // kind; a reference to the caller's temporary string would dangle.
    void Listen(max::FullScreenEvents& e, const std::string& kind) {
        // Kind "inter", event "loaded" and unit "u1" give "inter.loaded:u1".
        auto add = [this, kind](std::string what, const std::string& unit) {
            events.push_back(kind + "." + what + ":" + unit);
        };
        e.OnAdLoadedEvent.subscribe([add](const std::string& u, const max::AdInfo&) { add("loaded", u); });
        // The error code becomes part of the event name, so code 204 reads "loadFailed204" and a
        // wrong code fails the list comparison.
        e.OnAdLoadFailedEvent.subscribe([add](const std::string& u, const max::ErrorInfo& err) {
            add("loadFailed" + std::to_string(err.code), u);
        });
        e.OnAdDisplayedEvent.subscribe(
            [add](const std::string& u, const max::AdInfo&) { add("displayed", u); });
        e.OnAdDisplayFailedEvent.subscribe(
            [add](const std::string& u, const max::ErrorInfo& err, const max::AdInfo&) {
                add("displayFailed" + std::to_string(err.code), u);
            });
        e.OnAdHiddenEvent.subscribe([add](const std::string& u, const max::AdInfo&) { add("hidden", u); });
        e.OnAdClickedEvent.subscribe([add](const std::string& u, const max::AdInfo&) { add("clicked", u); });
        // Revenue is written as whole ten-thousandths to keep floating-point text out of the
        // expected strings: 0.0025 becomes "paid25".
        e.OnAdRevenuePaidEvent.subscribe([add](const std::string& u, const max::AdInfo& info) {
            add("paid" + std::to_string(static_cast<int>(info.revenue * 10000)), u);
        });
    }
};

TEST_F(MaxSimTest, InitialisedEventReachesEverySubscriptionAndFailureSaysSo) {
    int calls = 0;
    // Starts as true so that the false expected later can only have come from the handler.
    bool success = true;
    auto handler = [&](const max::SdkConfiguration& c) {
        ++calls;
        success = c.isSuccessfullyInitialized;
    };
    // Subscribing the same handler twice makes two subscriptions, hence two calls for each
    // finished start: 2 after the failure, 4 after the retry.
    client().OnSdkInitializedEvent.subscribe(handler);
    client().OnSdkInitializedEvent.subscribe(handler);
    // The failure is due after 0.2 s, which leaves the first start still pending when the second
    // call is made.
    sim().queueInit(InitOutcome::Failure(Delivery::AfterSeconds(0.2)));
    client().initializeSdk();
    client().initializeSdk();  // while one is running: nothing more
    RunFor(1, 0.1);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(success);
    EXPECT_FALSE(client().isInitialized());
    client().initializeSdk();  // after a failure the next outcome is taken
    RunFor(1, 0.1);
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(success);
    // The count takes in the call that was ignored while a start was running: first, ignored,
    // retry.
    EXPECT_EQ(sim().initializeCalls(), 3);
}

TEST_F(MaxSimTest, ConsentFlagsAndDebuggersAreKept) {
    client().setHasUserConsent(true);
    client().setDoNotSell(false);
    client().setCreativeDebuggerEnabled(false);
    client().showMediationDebugger();
    EXPECT_EQ(sim().hasUserConsent(), true);
    EXPECT_EQ(sim().doNotSell(), false);
    EXPECT_EQ(sim().creativeDebuggerEnabled(), false);
    EXPECT_EQ(sim().mediationDebuggerShown(), 1);
    // The call log keeps the argument under its name, and a false value is recorded like any
    // other.
    EXPECT_EQ(sims->calls().last("max", "setDoNotSell")->args["doNotSell"], false);
}

TEST_F(MaxSimTest, UnitsMoveFromLoadingToReadyToShowingAndBack) {
    Listen(client().Interstitial, "inter");
    // Answered with a load failure of code -1, the first entry of the expected list. The run that
    // follows delivers it before the SDK starts.
    client().loadInterstitial("u1");  // before initialisation
    RunFor(0.5, 0.1);
    Initialise();
    // Payment, a click at 0.2 and closing at 1.0 all fit into the two seconds run after the show.
    sim().shows().setDefault(AdKind::Interstitial, ShowScript().opened().paid(0.0025).click(0.2).closed(1.0));
    client().loadInterstitial("u1");
    // The single "inter.loaded:u1" in the expected list proves that this call started no second
    // load.
    client().loadInterstitial("u1");  // already loading: nothing more
    // Read before time moves: the state changes in the load call itself, not with its answer.
    EXPECT_EQ(sim().unitState(AdKind::Interstitial, "u1"), MaxSim::UnitState::Loading);
    RunFor(1, 0.1);
    EXPECT_TRUE(client().isInterstitialReady("u1"));
    client().showInterstitial("u1");
    // Readiness is gone as soon as show is called, before the displayed event is delivered.
    EXPECT_FALSE(client().isInterstitialReady("u1"));
    EXPECT_EQ(sim().unitState(AdKind::Interstitial, "u1"), MaxSim::UnitState::Showing);
    RunFor(2, 0.1);
    EXPECT_EQ(sim().unitState(AdKind::Interstitial, "u1"), MaxSim::UnitState::Idle);
    EXPECT_EQ(events,
              (std::vector<std::string>{"inter.loadFailed-1:u1", "inter.loaded:u1", "inter.displayed:u1",
                                        "inter.paid25:u1", "inter.clicked:u1", "inter.hidden:u1"}));
}

TEST_F(MaxSimTest, ShowingWhatIsNotReadyOrOverAnotherAdFailsToDisplay) {
    Listen(client().Interstitial, "inter");
    Listen(client().AppOpen, "open");
    Initialise();
    // This failure is delivered during the next run, ahead of both load events.
    client().showInterstitial("nothing-loaded");
    client().loadInterstitial("i");
    client().loadAppOpenAd("o");
    RunFor(1, 0.1);
    // Both units are ready here, so the app open ad is refused because the interstitial already
    // holds the screen, not for want of an ad.
    client().showInterstitial("i");
    client().showAppOpenAd("o");
    RunFor(0.1, 0.1);
    EXPECT_EQ(
        events,
        (std::vector<std::string>{
            "inter.displayFailed" + std::to_string(max::ErrorCode::FullscreenAdNotReady) + ":nothing-loaded",
            "inter.loaded:i", "open.loaded:o", "inter.displayed:i",
            "open.displayFailed" + std::to_string(max::ErrorCode::FullscreenAdAlreadyShowing) + ":o"}));
}

TEST_F(MaxSimTest, LoadScriptsAndDisplayFailuresPerUnit) {
    Listen(client().Interstitial, "inter");
    Initialise();
    // Applies to each load of this unit, whereas the outcome pushed for "slow" is used up by one
    // load; the second load of "slow" therefore succeeds.
    sim().loads().alwaysNoFill(AdKind::Interstitial, "empty");
    sim().loads().push(AdKind::Interstitial,
                       LoadOutcome::Error(max::ErrorCode::NetworkTimeout, "timeout", 0.1), "slow");
    // Set for the whole ad kind, so the successfully loaded "slow" unit still fails when it is
    // shown.
    sim().shows().setDefault(AdKind::Interstitial,
                             ShowScript::FailToShow(max::ErrorCode::AdDisplayFailed, "no view"));
    client().loadInterstitial("empty");
    client().loadInterstitial("slow");
    RunFor(1, 0.1);
    client().loadInterstitial("slow");
    RunFor(1, 0.1);
    client().showInterstitial("slow");
    RunFor(1, 0.1);
    // "slow" is requested second but fails first, because its outcome is due after 0.1 s, sooner
    // than the no-fill answer.
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  "inter.loadFailed" + std::to_string(max::ErrorCode::NetworkTimeout) + ":slow",
                  "inter.loadFailed204:empty", "inter.loaded:slow",
                  "inter.displayFailed" + std::to_string(max::ErrorCode::AdDisplayFailed) + ":slow"}));
    // A failed display releases the unit just as a closed ad does, so it can be loaded again.
    EXPECT_EQ(sim().unitState(AdKind::Interstitial, "slow"), MaxSim::UnitState::Idle);
}

TEST_F(MaxSimTest, RewardedUnitsRaiseTheRewardWhereTheScriptPutsIt) {
    Initialise();
    struct Case {
        const char* name;
        ShowScript script;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"reward then hidden",
         ShowScript::Rewarded(true, 0.01, 1.0),
         {"displayed", "reward:coins", "hidden"}},
        {"hidden without reward", ShowScript().opened().closed(1.0), {"displayed", "hidden"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        auto& ev = client().Rewarded;
        // The ids are kept because these handlers refer to this iteration's list, which dies at
        // the end of the loop body. Without the unsubscribe calls the next case would write into a
        // destroyed vector.
        const int a = ev.OnAdDisplayedEvent.subscribe([&](auto&, auto&) { seen.push_back("displayed"); });
        const int b = ev.OnAdReceivedRewardEvent.subscribe(
            [&](auto&, const max::Reward& r, auto&) { seen.push_back("reward:" + r.label); });
        const int h = ev.OnAdHiddenEvent.subscribe([&](auto&, auto&) { seen.push_back("hidden"); });
        // Pushed without a unit name, so the next rewarded show takes it.
        sim().shows().push(AdKind::Rewarded, c.script);
        client().loadRewardedAd("rv");
        RunFor(1, 0.1);
        client().showRewardedAd("rv");
        RunFor(2, 0.1);
        EXPECT_EQ(seen, c.events);
        ev.OnAdDisplayedEvent.unsubscribe(a);
        ev.OnAdReceivedRewardEvent.unsubscribe(b);
        ev.OnAdHiddenEvent.unsubscribe(h);
    }
}

TEST_F(MaxSimTest, BannerAndMRecUnitsLoadWhenCreatedAndKeepTheirState) {
    Initialise();
    std::vector<std::string> seen;
    for (auto* e : {&client().Banner, &client().MRec}) {
        // Captured by value in the handlers, since it ends with the iteration, while the list they
        // share is captured by reference.
        const std::string tag = e == &client().Banner ? "banner" : "mrec";
        e->OnAdLoadedEvent.subscribe(
            [&, tag](const std::string& u, auto&) { seen.push_back(tag + ".loaded:" + u); });
        e->OnAdLoadFailedEvent.subscribe(
            [&, tag](const std::string& u, auto&) { seen.push_back(tag + ".failed:" + u); });
        e->OnAdClickedEvent.subscribe(
            [&, tag](const std::string& u, auto&) { seen.push_back(tag + ".clicked:" + u); });
        e->OnAdRevenuePaidEvent.subscribe([&, tag](const std::string& u, const max::AdInfo& i) {
            seen.push_back(tag + ".paid:" + u + ":" + i.adFormat);
        });
    }
    // Due after 0.2 s, before the other banner's load finishes, which puts the failure first in
    // the expected list.
    sim().loads().push(AdKind::Banner, LoadOutcome::Error(max::ErrorCode::NoFill, "No Fill", 0.2), "second");
    // Creating an ad view starts its load; no separate load call follows.
    client().createBanner("simple", {max::AdViewPosition::TopCenter, true});
    client().createBanner("second", {max::AdViewPosition::TopRight, false});
    client().createMRec("mrec", {max::AdViewPosition::BottomLeft, false});
    client().showBanner("simple");
    client().destroyMRec("mrec");  // before it loaded: never heard of again
    RunFor(1, 0.1);
    sim().injectAdViewClick(AdKind::Banner, "simple");
    sim().injectAdViewPaid(AdKind::Banner, "simple", 0.001);
    // The unit was destroyed above, so this payment must leave no entry.
    sim().injectAdViewPaid(AdKind::MRec, "mrec", 0.001);
    RunFor(0.2, 0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"banner.failed:second", "banner.loaded:simple",
                                              "banner.clicked:simple", "banner.paid:simple:BANNER"}));
    auto simple = sim().adView(AdKind::Banner, "simple");
    ASSERT_TRUE(simple);
    EXPECT_TRUE(simple->visible);
    EXPECT_TRUE(simple->configuration.isAdaptive);
    client().hideBanner("simple");
    EXPECT_FALSE(sim().adView(AdKind::Banner, "simple")->visible);
    // The same unit name can be created again after a destroy. It loads this time, and the
    // creation count carries on from the destroyed view, giving 2.
    client().createMRec("mrec", {max::AdViewPosition::Centered, false});
    RunFor(1, 0.1);
    EXPECT_EQ(seen.back(), "mrec.loaded:mrec");
    EXPECT_EQ(sim().adView(AdKind::MRec, "mrec")->creates, 2);
    EXPECT_EQ(sims->calls().last("max", "createMRec")->args["position"], "Centered");
}

}  // namespace
