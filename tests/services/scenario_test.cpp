/*
 * Applies scenario files or inline JSON to the simulated services and checks that the clients then
 * answer as scripted. A test applies a scenario, calls clients through reg, advances the simulated
 * clock with RunFor or RunUntil, and compares what the callbacks left in local variables. Repeated
 * calls can get different answers, so the order of calls matters. Answers delivered on other
 * threads need joinThreads before they are read. The last test applies malformed scenarios and
 * compares the error text exactly.
 */
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/device.h"
#include "services/native_helpers.h"
#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;

namespace {

const std::string kContent = IRONVALE_CONTENT_DIR;

// Adds the service clients, a scenario loader and helpers that turn an AdMob load into a short
// string a test can compare.
class ScenarioTest : public services_test::SimFixture {
  protected:
    // The base set-up has to run first, since sims is used right after it to fill reg.
    void SetUp() override {
        SimFixture::SetUp();
        reg = sims->services();
    }
    void Load(const std::string& name) { sims->loadScenarioFile(kContent + "/sim/" + name); }

    // A full-screen AdMob load, run to its answer: "ad", "error:<code>" or "none".
    template <class Ad, class LoadFn>
    std::string LoadAdmob(LoadFn load, std::shared_ptr<Ad>* out = nullptr) {
        // Stays empty until the callback runs, which tells a callback with neither ad nor error
        // ("none") from no callback at all ("no answer").
        std::optional<std::string> got;
        load([&](std::shared_ptr<Ad> ad, const std::optional<admob::AdError>& e) {
            got = ad ? "ad" : e ? "error:" + std::to_string(e->code) : "none";
            // Also written on a failed load, so the caller's pointer becomes null then and holds
            // an ad again after a later success.
            if (out) *out = ad;
        });
        RunUntil([&] { return got.has_value(); }, 5, 0.1);
        return got.value_or("no answer");
    }
    std::string Interstitial(std::shared_ptr<admob::InterstitialAd>* out = nullptr) {
        return LoadAdmob<admob::InterstitialAd>(
            [&](auto cb) { reg.admob->loadInterstitialAd("inter", {}, cb); }, out);
    }

    Services reg;
};

TEST_F(ScenarioTest, TestScenarioScriptsThePlatformAsWritten) {
    Load("test.json");
    auto& bridge = E().nativeBridge();
    std::vector<std::string> answers;
    std::mutex m;
    engine::NativeArgs args{{std::string(native::kCurrentActivity)},
                            [&](const std::string&, const std::string& text) {
                                // An answer may be delivered on a service thread, so adding to the
                                // list takes a lock.
                                std::lock_guard lock(m);
                                answers.push_back(text);
                            }};
    bridge.CallStatic(native::kAgeSignalsHelper, native::kCheckAgeSignals, args);
    // The same call again gets a different answer: by 1 s just the first one, an error, has
    // arrived, and by 4.5 s the second, a JSON status.
    bridge.CallStatic(native::kAgeSignalsHelper, native::kCheckAgeSignals, args);
    RunFor(1, 0.1);
    EXPECT_EQ(answers, (std::vector<std::string>{"ERROR:no play services"}));
    RunFor(3.5, 0.1);
    // Waits for delivery threads already started, so that back() reads the finished second answer.
    sims->context().scheduler().joinThreads();
    EXPECT_EQ(answers.back(), R"({"status":"SHARED","isChild":true})");

    EXPECT_THROW(bridge.CallStatic(native::kQAdjuster, native::kIgnite), engine::NativeCallError);
    EXPECT_THROW(
        bridge.CallStatic(native::kWifiHelper, native::kOpenWifiSettings, {{std::string("a")}, nullptr}),
        engine::NativeCallError);
    // 400 MB in bytes is 400 x 1048576 = 419430400. std::get also demands that the native value is
    // held as an int64_t.
    EXPECT_EQ(std::get<int64_t>(
                  bridge.CallStatic(native::kMemoryInfo, native::kAvailMem, {{std::string("a")}, nullptr})),
              int64_t{400} << 20);

    // The clock is at 1 + 3.5 = 4.5 s here, so the network is lost between 4.5 and 30.5 s, and the
    // carrier network is there by 40.5 s.
    EXPECT_EQ(E().application().internetReachability(),
              engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    RunFor(26, 0.5);  // 30.5 s
    EXPECT_EQ(E().application().internetReachability(), engine::NetworkReachability::NotReachable);
    RunFor(10, 0.5);
    EXPECT_EQ(E().application().internetReachability(),
              engine::NetworkReachability::ReachableViaCarrierDataNetwork);
}

TEST_F(ScenarioTest, TestScenarioScriptsAdmobAsWritten) {
    Load("test.json");
    std::vector<bool> inits;
    for (int i = 0; i < 2; ++i) {
        reg.admob->initialize([&](const auto& status) { inits.push_back(status.has_value()); });
        // Lets one initialisation answer before the next starts, so the list shows the answers
        // call by call: no status first, then a status.
        RunFor(0.5, 0.1);
    }
    EXPECT_EQ(inits, (std::vector<bool>{false, true}));

    std::shared_ptr<admob::InterstitialAd> first, second;
    // The same load made four times gets four scripted outcomes in turn, so its position decides
    // the result and an extra load in between would shift the later ones.
    EXPECT_EQ(Interstitial(), "none");
    EXPECT_EQ(Interstitial(), "error:2");
    EXPECT_EQ(Interstitial(&first), "ad");
    EXPECT_EQ(first->getResponseInfo().getMediationAdapterClassName(),
              "com.google.ads.mediation.applovin.AppLovinMediationAdapter");
    EXPECT_EQ(Interstitial(&second), "ad");
    EXPECT_THROW(second->getResponseInfo().getMediationAdapterClassName(), std::runtime_error);
    // The throw does not use up the ad: it is still shown below and reports its failure through
    // the callback.
    EXPECT_THROW(second->destroy(), std::runtime_error);

    std::vector<std::string> events;
    // Both ads write to one list, and 2 s pass before the second is shown. The first gives opened,
    // clicked and closed; the second gives failed:0 without ever opening.
    for (auto* ad : {first.get(), second.get()}) {
        ad->OnAdFullScreenContentOpened = [&] { events.push_back("opened"); };
        ad->OnAdClicked = [&] { events.push_back("clicked"); };
        ad->OnAdFullScreenContentClosed = [&] { events.push_back("closed"); };
        ad->OnAdFullScreenContentFailed = [&](const auto& e) {
            events.push_back("failed:" + std::to_string(e->code));
        };
        ad->show();
        RunFor(2, 0.1);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "clicked", "closed", "failed:0"}));

    std::vector<std::string> rewarded;
    std::shared_ptr<admob::RewardedAd> rv;
    for (int i = 0; i < 3; ++i)
        rewarded.push_back(
            LoadAdmob<admob::RewardedAd>([&](auto cb) { reg.admob->loadRewardedAd("rv", {}, cb); }, &rv));
    EXPECT_EQ(rewarded, (std::vector<std::string>{"error:3", "error:3", "ad"}));
    // Asking whether the ad can be shown throws, yet showing it still works, so the two calls are
    // scripted apart.
    EXPECT_THROW(rv->canShowAd(), std::runtime_error);
    std::vector<std::string> order;
    rv->OnAdFullScreenContentClosed = [&] { order.push_back("closed"); };
    rv->show([&](const admob::Reward&) { order.push_back("reward"); });
    RunFor(8, 0.1);
    // The reward is scripted to come after the close, so code that shows rewarded ads cannot take
    // a close as proof that no reward will follow.
    EXPECT_EQ(order, (std::vector<std::string>{"closed", "reward"}));

    auto open = [&](const char* unit) {
        return LoadAdmob<admob::AppOpenAd>([&](auto cb) { reg.admob->loadAppOpenAd(unit, {}, cb); });
    };
    EXPECT_EQ(open("open-2"), "none");
    EXPECT_EQ(open("open-1"), "ad");

    auto view = reg.admob->createBannerView("b", admob::AdSize::Banner(), admob::AdPosition::Top);
    std::optional<int> bannerError;
    view->OnBannerAdLoadFailed = [&](const admob::AdError& e) { bannerError = e.code; };
    view->loadAd({});
    RunFor(0.5, 0.1);
    EXPECT_EQ(bannerError, 3);
}

TEST_F(ScenarioTest, TestScenarioScriptsMaxAsWritten) {
    Load("test.json");
    bool initialised = false;
    // Subscribed before the SDK is started, so the event cannot pass unheard.
    reg.max->OnSdkInitializedEvent.subscribe(
        [&](const auto& c) { initialised = c.isSuccessfullyInitialized; });
    reg.max->initializeSdk();
    // Brackets the scripted delay: not initialised at 0.9 s, initialised by 1.1 s.
    RunFor(0.9, 0.1);
    EXPECT_FALSE(initialised);
    RunFor(0.2, 0.1);
    ASSERT_TRUE(initialised);

    std::vector<std::string> seen;
    // Both units report through these same events, so the traces carry the unit name to tell them
    // apart.
    auto& ev = reg.max->Interstitial;
    ev.OnAdLoadedEvent.subscribe([&](const std::string& u, const max::AdInfo& i) {
        seen.push_back("loaded:" + u + ":" + i.networkName);
    });
    ev.OnAdLoadFailedEvent.subscribe([&](const std::string& u, const max::ErrorInfo& e) {
        seen.push_back("failed:" + u + ":" + std::to_string(e.code));
    });
    ev.OnAdRevenuePaidEvent.subscribe([&](const std::string&, const max::AdInfo& i) {
        // The cast keeps the whole part and makes the text short. The expected paid:-1 shows that
        // a handler can be given a negative revenue.
        seen.push_back("paid:" + std::to_string(static_cast<int>(i.revenue)));
    });
    ev.OnAdHiddenEvent.subscribe(
        [&](const std::string& u, const max::AdInfo&) { seen.push_back("hidden:" + u); });
    reg.max->loadInterstitial("other");
    reg.max->loadInterstitial("max-inter");
    RunFor(1, 0.1);
    reg.max->showInterstitial("max-inter");
    RunFor(3, 0.1);
    // The unit has been shown and hidden, so it is loaded anew; this time the answer is error 204.
    reg.max->loadInterstitial("max-inter");
    RunFor(1, 0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed:other:204", "loaded:max-inter:Mintegral", "paid:-1",
                                              "hidden:max-inter", "failed:max-inter:204"}));
}

TEST_F(ScenarioTest, TestScenarioScriptsFirebaseAndTheOtherClientsAsWritten) {
    Load("test.json");
    std::optional<firebase::DependencyStatus> deps;
    reg.firebaseApp->checkAndFixDependenciesAsync([&](auto s) { deps = s; });
    RunFor(0.2, 0.1);
    EXPECT_EQ(deps, firebase::DependencyStatus::UnavailableOther);
    // These failures are exceptions from the call itself, not callbacks, so no time has to pass
    // before they are checked.
    EXPECT_THROW(reg.firebaseAnalytics->setConsent({}), std::runtime_error);
    EXPECT_THROW(reg.firebaseCrashlytics->setCrashlyticsCollectionEnabled(true), std::runtime_error);

    auto rc = reg.firebaseRemoteConfig->defaultInstance();
    ASSERT_TRUE(rc);
    std::vector<std::string> fetches;
    for (int i = 0; i < 2; ++i) {
        // Copied into the callback, so each fetch is timed from its own start: 0.5 s gives
        // lround(0.5 x 10) = 5, and 7 s gives 70.
        const double start = Now();
        rc->fetchAsync(std::chrono::hours(12), [&, start](const firebase::TaskResult& r) {
            fetches.push_back(firebase::TaskStatusName(r.status) + "@" +
                              std::to_string(std::lround((Now() - start) * 10)));
        });
        // Eight seconds outlast the slower fetch, so the first is over before the second begins
        // and the second before the values are activated.
        RunFor(8, 0.1);
    }
    EXPECT_EQ(fetches, (std::vector<std::string>{"faulted@5", "completed@70"}));  // tenths of a second
    // The fetched values are activated, and time is run, before getValue reads them.
    rc->activateAsync(nullptr);
    RunFor(1, 0.1);
    EXPECT_EQ(rc->getValue("AdsConfig_Weekend").stringValue(), R"({"Configs":{}})");
    EXPECT_EQ(rc->getValue("DuzIdaz_threshold").doubleValue(), 0.05);
    EXPECT_THROW(rc->getValue("Broken"), std::runtime_error);

    bool token = false;
    // Watched through both ByteBrew initialisations below, 1.5 + 3.1 = 4.6 s, in which no token
    // may arrive.
    reg.firebaseMessaging->subscribeTokenReceived([&](const std::string&) { token = true; });

    reg.byteBrew->initializeByteBrew();
    RunFor(1.5, 0.1);
    EXPECT_FALSE(reg.byteBrew->isByteBrewInitialized());
    // The first attempt has not succeeded after 1.5 s. Calling again is allowed, and this attempt
    // is done within 3.1 s.
    reg.byteBrew->initializeByteBrew();
    RunFor(3.1, 0.1);
    EXPECT_TRUE(reg.byteBrew->isByteBrewInitialized());
    EXPECT_FALSE(token);

    std::vector<int> codes;
    bool attribution = false;
    solar::InitCallbacks cb{[&](int c) { codes.push_back(c); },
                            [&](int, const std::string&) { attribution = true; }};
    // Both keys share one set of callbacks and start in the same frame, each pre-initialised
    // first. The codes must arrive as 102, then 103, with no attribution.
    reg.solarEngine->preInitialize("other-key");
    reg.solarEngine->initialize("other-key", {}, cb);
    reg.solarEngine->preInitialize("solar-key");
    reg.solarEngine->initialize("solar-key", {}, cb);
    RunFor(1, 0.1);
    EXPECT_EQ(codes, (std::vector<int>{102, 103}));
    EXPECT_FALSE(attribution);

    std::optional<double> updated;
    const double start = Now();
    reg.consent->update({false}, [&](const auto&) { updated = Now() - start; });
    RunFor(7, 0.1);
    ASSERT_TRUE(updated);
    // Compared with a tolerance, because a clock built up from 0.1 s frames is not exact in
    // binary.
    EXPECT_NEAR(*updated, 6.0, 1e-6);
    EXPECT_EQ(reg.consent->getConsentStatus(), ump::ConsentStatus::Required);
    // Asking for the form does not settle consent here: the status stays Required, so ads may not
    // be requested.
    reg.consent->loadAndShowConsentFormIfRequired(nullptr);
    RunFor(1.5, 0.1);
    EXPECT_FALSE(reg.consent->canRequestAds());
    EXPECT_EQ(reg.consent->getConsentStatus(), ump::ConsentStatus::Required);

    // Atomic because the callback runs on another thread. -1 means no answer yet, and joinThreads
    // below makes sure the callback has finished.
    std::atomic<int> status{-1};
    std::atomic<bool> offMain{false};
    const auto main = std::this_thread::get_id();
    reg.tracking->requestTrackingAuthorization([&](int s) {
        status = s;
        offMain = std::this_thread::get_id() != main;
    });
    RunFor(0.7, 0.1);
    sims->context().scheduler().joinThreads();
    EXPECT_EQ(status, 100);
    EXPECT_TRUE(offMain);

    std::optional<review::ReviewErrorCode> reviewCode;
    reg.review->requestReviewFlow([&](auto, review::ReviewErrorCode c) { reviewCode = c; });
    RunFor(0.1, 0.1);
    EXPECT_EQ(reviewCode, review::ReviewErrorCode::PlayStoreNotFound);

    // Requesting the permission does not mean getting it: 0.2 s later it is still not held.
    reg.notifications->requestPermission(notifications::kPostNotificationsPermission);
    RunFor(0.2, 0.1);
    EXPECT_FALSE(reg.notifications->hasPermission(notifications::kPostNotificationsPermission));
    EXPECT_THROW(reg.notifications->cancelAllNotifications(), std::runtime_error);
}

TEST_F(ScenarioTest, DefaultScenarioAnswersEverythingWithinASecondOrTwo) {
    Load("default.json");
    // Counts successes: AdMob, MAX, Firebase, SolarEngine and consent add one apiece, so 5 means
    // none failed. ByteBrew is started without a callback and is asked directly.
    int done = 0;
    reg.admob->initialize([&](const auto& s) { done += s.has_value(); });
    reg.max->OnSdkInitializedEvent.subscribe([&](const auto& c) { done += c.isSuccessfullyInitialized; });
    reg.max->initializeSdk();
    reg.firebaseApp->checkAndFixDependenciesAsync(
        [&](auto s) { done += s == firebase::DependencyStatus::Available; });
    reg.byteBrew->initializeByteBrew();
    reg.solarEngine->preInitialize("k");
    reg.solarEngine->initialize("k", {}, {[&](int c) { done += c == 0; }, nullptr});
    reg.consent->update({false}, [&](const auto& e) { done += !e; });
    RunFor(1, 0.1);
    EXPECT_EQ(done, 5);
    EXPECT_TRUE(reg.byteBrew->isByteBrewInitialized());
    EXPECT_TRUE(reg.consent->canRequestAds());

    std::shared_ptr<admob::InterstitialAd> ad;
    EXPECT_EQ(Interstitial(&ad), "ad");
    bool paid = false, closed = false;
    ad->OnAdPaid = [&](const auto&) { paid = true; };
    ad->OnAdFullScreenContentClosed = [&] { closed = true; };
    ad->show();
    RunFor(3, 0.1);
    EXPECT_TRUE(paid && closed);

    std::vector<std::string> maxEvents;
    reg.max->Rewarded.OnAdReceivedRewardEvent.subscribe(
        [&](auto&, auto&, auto&) { maxEvents.push_back("reward"); });
    reg.max->Rewarded.OnAdHiddenEvent.subscribe([&](auto&, auto&) { maxEvents.push_back("hidden"); });
    reg.max->Banner.OnAdRevenuePaidEvent.subscribe([&](auto&, auto&) { maxEvents.push_back("banner-paid"); });
    reg.max->loadRewardedAd("rv");
    reg.max->createBanner("banner", {});
    RunFor(1, 0.1);
    reg.max->showRewardedAd("rv");
    RunFor(6, 0.1);
    // The list must match exactly, so a second banner payment within these 7 s, or a hide ahead of
    // the reward, would fail.
    EXPECT_EQ(maxEvents, (std::vector<std::string>{"banner-paid", "reward", "hidden"}));
    EXPECT_FALSE(log().ContainsSubstring("dropped"));
}

TEST_F(ScenarioTest, WeakDeviceScenarioScriptsASmallPhoneWithALowMemoryWarning) {
    Load("weak_device.json");
    EXPECT_EQ(E().device().systemMemorySize(), 1024);
    const auto mem =
        E().nativeBridge().CallStatic(native::kMemoryInfo, native::kAvailMem,
                                      engine::NativeArgs{{std::string(native::kCurrentActivity)}, nullptr});
    EXPECT_EQ(std::get<int64_t>(mem), int64_t{400} << 20);
    int warnings = 0;
    // Brackets a warning at about 20 s: none by 19.9 s and exactly one by 20.1 s.
    E().device().SubscribeLowMemory([&] { ++warnings; });
    RunFor(19.9, 0.1);
    EXPECT_EQ(warnings, 0);
    RunFor(0.2, 0.1);
    EXPECT_EQ(warnings, 1);
}

TEST_F(ScenarioTest, RemoteValueWrittenAsJsonIsServedAsItsText) {
    // The value is a JSON object, not a string. Once fetched and activated it reads as compact
    // text without spaces.
    sims->applyScenario(nlohmann::json::parse(
        R"({"firebase": {"remoteConfig": {"values": {"AdsConfig": {"Configs": {"Config": {"SDKTestMode": true}}}}}}})"));
    auto rc = reg.firebaseRemoteConfig->defaultInstance();
    rc->fetchAsync(std::chrono::hours(12), nullptr);
    RunFor(1, 0.1);
    rc->activateAsync(nullptr);
    RunFor(1, 0.1);
    EXPECT_EQ(rc->getValue("AdsConfig").stringValue(), R"({"Configs":{"Config":{"SDKTestMode":true}}})");
}

TEST_F(ScenarioTest, DeviceKeysSetTheBatteryAndItsChanges) {
    // The run below ends at 1.1 s, after the change at 1 s and before the one at 2 s. A
    // temperature of 31.5 is read back in tenths, as 315.
    sims->applyScenario(nlohmann::json::parse(R"({"platform": {
        "battery": {"level": 0.5, "status": "Full"}, "batteryTemperature": 31.5,
        "deviceChanges": [{"at": 1, "battery": {"level": 0.1}}, {"at": 2, "freeMemoryMB": 100}]}})"));
    EXPECT_FLOAT_EQ(E().device().batteryLevel(), 0.5f);
    EXPECT_EQ(E().device().batteryStatus(), engine::BatteryStatus::Full);
    EXPECT_EQ(E().device().batteryTemperatureTenths(), 315);
    RunFor(1.1, 0.1);
    EXPECT_FLOAT_EQ(E().device().batteryLevel(), 0.1f);
    // A battery change does not merge with what was set before: with the status left out, Full
    // becomes Discharging.
    EXPECT_EQ(E().device().batteryStatus(), engine::BatteryStatus::Discharging)
        << "the status a change leaves out";
}

TEST_F(ScenarioTest, BadScenariosNameThePlaceOfTheMistake) {
    // The error is the whole message: the path to the bad key or value, with array positions in
    // brackets, then what is wrong with it.
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"admob": {"laod": {}}})", "admob.laod: unknown key"},
        {R"({"admob": {"load": {"interstitial": {"queue": ["sucess"]}}}})",
         "admob.load.interstitial.queue[0]: unknown outcome 'sucess'"},
        {R"({"max": {"show": {"banana": "standard"}}})", "max.show.banana: unknown ad kind 'banana'"},
        {R"({"admob": {"show": {"interstitial": [{"event": "explode"}]}}})",
         "admob.show.interstitial[0].event: unknown event 'explode'"},
        {R"({"platform": {"reachability": "5g"}})", "platform.reachability: unknown reachability '5g'"},
        {R"({"firebase": {"remoteConfig": {"fetch": {"latency": "soon"}}}})",
         "firebase.remoteConfig.fetch.latency: expected a number"},
        {R"({"consent": {"form": [{"status": "Maybe"}]}})",
         "consent.form[0].status: unknown consent status 'Maybe'"},
        {R"({"admob": {"show": {"rewarded": {"alwaysNoFill": true}}}})",
         "admob.show.rewarded: failThenSucceed and alwaysNoFill are load helpers"},
        {R"({"admob": {"init": {"delivery": {"mode": "later"}}}})",
         "admob.init.delivery.mode: unknown mode 'later'"},
        {R"({"platform": {"battery": {"level": 1.5}}})",
         "platform.battery.level: expected a level from 0 to 1"},
        {R"({"platform": {"deviceChanges": [{"at": 3, "battery": {"status": "Dead"}}]}})",
         "platform.deviceChanges[0].battery.status: unknown battery status 'Dead'"},
        {R"({"platform": {"deviceChanges": [{"at": 3, "lowMemmory": true}]}})",
         "platform.deviceChanges[0].lowMemmory: unknown key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            sims->applyScenario(nlohmann::json::parse(c.json));
            // Reached when nothing was thrown, so a bad scenario that gets through fails its case.
            ADD_FAILURE() << "accepted";
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    // A missing file gives the same exception type as bad content, so a caller can catch both in
    // one place.
    EXPECT_THROW(sims->loadScenarioFile(kContent + "/sim/missing.json"), ScenarioError);
}

}  // namespace
