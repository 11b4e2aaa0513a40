/*
 * Exercises the Vardenix component through its public calls and checks the events, log lines and
 * engine state that result. Events leave through FirebaseManager, where the fixture has put a
 * recording sender, so no analytics service is needed. The fixture does not initialise the SDK:
 * tests that depend on it call initVardenix first, and that call sends an event of its own. Ad
 * managers are replaced by small subclasses that note the calls reaching them, and time moves only
 * when a test steps frames, runs for a while or advances the fake clock.
 */
#include "engine/application.h"
#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/InterestitialsManager.h"
#include "tests/harness/harness.h"

namespace {

struct SentEvent {
    std::string name;
    std::vector<AnalyticsParam> params;
};

class Facade : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* go = Make("Vardenix");
        go->AddComponent<MainThreadDispatcher>();
        v = go->AddComponent<Vardenix>();
        // Takes the place of the real sender and keeps name and typed parameters in the order
        // sent.
        FirebaseManager::Instance().SetEventSender(
            [this](const std::string& n, const std::vector<AnalyticsParam>& p) {
                events.push_back({n, p});
            });
        FirebaseManager::Instance()._FirebaseOkToUse = true;
    }
    Vardenix* v = nullptr;
    std::vector<SentEvent> events;
};

TEST_F(Facade, InitRunsOnceAndSendsItsVersion) {
    int callbacks = 0;
    v->setSDKInitCallback([&] { ++callbacks; });
    v->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter, false);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "SDKInfo");
    EXPECT_EQ(events[0].params, (std::vector<AnalyticsParam>{{"Version", std::string("Vardenix_7.20")}}));
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : SDK VERSION: Vardenix_7.20"));
    EXPECT_TRUE(v->isSDKInitialized());
    const auto linesBefore = log().Lines().size();
    // Every argument differs from the first call, so the banner position still being Top below
    // shows that the second call changed nothing.
    v->initVardenix(AdPosition::Bottom, MaxAdViewPosition::BottomCenter, true);
    EXPECT_EQ(log().Lines().size(), linesBefore) << "a second init logs nothing";
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(v->AdmobBannerPosition, AdPosition::Top);
}

TEST_F(Facade, HiddenWarningsFollowTheFacadesTestMode) {
    // The two flags are set to opposite values in both halves, so the result tells which one is
    // read. A shared value would let the test pass with either.
    VardenixLog::SetTestMode(true);  // what the configuration said
    v->isTestModeEnabled = false;    // what the facade holds now
    Vardenix::logHiddenWarnings("Place", "hidden");
    EXPECT_FALSE(log().ContainsSubstring("hidden"));
    VardenixLog::SetTestMode(false);
    v->isTestModeEnabled = true;
    Vardenix::logHiddenWarnings("Place", "shown");
    EXPECT_EQ(log().Texts(engine::LogLevel::Warning), (std::vector<std::string>{"Vardenix: Place : shown"}));
}

TEST_F(Facade, ShowRequestBeforeInitWarnsAndQuits) {
    EXPECT_FALSE(v->ShowInterestitial(Vardenix::Placeholders::Menu, "PlayBtn"));
    EXPECT_TRUE(log().Contains("!!!!SDK is not Initialized. Make sure you have called init funtion.!!!"));
    EXPECT_TRUE(E().quitRequested());
    // The request is refused, yet its placeholder and sub-placeholder have already been stored on
    // the facade.
    EXPECT_EQ(v->Placeholder_Inter, Vardenix::Placeholders::Menu);
    EXPECT_EQ(v->Inter_subPlaceholder, "PlayBtn");
}

TEST_F(Facade, LogsOffWriteExactlyOneWarningPerRun) {
    // Logging is switched off on the facade and in VardenixLog alike. Five messages then yield a
    // single notice, while a warning still gets through.
    v->EnableLogs = false;
    VardenixLog::SetEnableLogs(false);
    for (int i = 0; i < 5; ++i) Vardenix::log("Place", "msg");
    EXPECT_EQ(log().Count("Vardenix: All Logs are Disabled"), 1u);
    EXPECT_FALSE(log().ContainsSubstring("Place : msg"));
    Vardenix::logWarning("Place", "warn");
    EXPECT_TRUE(log().Contains("Vardenix: Place : warn"));
}

// Plays a manager that refuses every request: it returns false and keeps the close callback
// without running it. The second callback is ignored.
class CountingInter : public InterestitialsManager {
  public:
    int shows = 0;
    bool ShowInterestitial(std::function<void()> cb, std::function<void()>) override {
        ++shows;
        stored = std::move(cb);
        return false;
    }
    std::function<void()> stored;
};

TEST_F(Facade, InterstitialWithAndWithoutCallbackReachesTheManagerAfterInit) {
    auto* m = Make("inter")->AddComponent<CountingInter>();
    v->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter);
    bool closed = false;
    EXPECT_FALSE(v->ShowInterestitial(Vardenix::Placeholders::LevelComplete, "level_complete",
                                      [&] { closed = true; }));
    EXPECT_FALSE(v->ShowInterestitial(Vardenix::Placeholders::Menu, "PlayBtn"));
    // One call from each overload, with and without a callback, must arrive here. As the fake
    // never runs the callback, closed could become true only if the facade ran it.
    EXPECT_EQ(m->shows, 2);
    EXPECT_FALSE(closed) << "a refused request does not invoke the callback then";
}

TEST_F(Facade, WithoutNetworkAndCheckOnTheInterstitialRaisesTheDialogOnce) {
    auto* dialog = Make("NoInternetDialog", &v->gameObject());
    dialog->SetActive(false);
    v->NoInternetDialog = dialog;
    v->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter);
    v->setEnableNoInternetCheck(true);
    E().application().internetReachability(engine::NetworkReachability::NotReachable);
    E().time().timeScale(0);  // a paused level
    // Drops the event sent by initVardenix, so that the count below covers the two show requests
    // alone.
    events.clear();
    EXPECT_FALSE(v->ShowInterestitial(Vardenix::Placeholders::Menu, "PlayBtn"));
    // Asked again while the dialog is up and the time scale is already 0.1. If this request saved
    // the scale anew, closing the dialog would restore 0.1 instead of the game's 0.
    EXPECT_FALSE(v->ShowInterestitial(Vardenix::Placeholders::Menu, "PlayBtn"));
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_FLOAT_EQ(E().time().timeScale(), 0.1f);
    EXPECT_TRUE(log().Contains("Vardenix: Vardenix : No Internet to Show Inter Ads"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "NoInternetConnection");
    E().application().internetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    v->disableNoInternetDialog();
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FLOAT_EQ(E().time().timeScale(), 0.0f) << "the retry restores the game's own time scale";
}

TEST_F(Facade, AdTimerIsStrictlyGreaterThanTheInterval) {
    v->adTimerInter = 30;
    // With an interval of 30, exactly 30 seconds elapsed is still too early and 31 is enough.
    E().fakeWallClock()->Advance(30);
    EXPECT_FALSE(v->canShowInterBecauseOfTimeCheck());
    E().fakeWallClock()->Advance(1);
    EXPECT_TRUE(v->canShowInterBecauseOfTimeCheck());
    v->adTimerInter = 0;
    // An interval of 0 reads back as 1 through the getter.
    EXPECT_EQ(v->getadTimerInter(), 1);
}

TEST_F(Facade, SecondAdBreakReplacesTheFirstTimer) {
    v->EnableAdBreak = true;
    v->AdBreakTimer = 10;
    int first = 0, second = 0;
    v->setAdBreakCallBack([&] { ++first; }, false);
    v->setAdBreakCallBack([&] { ++second; }, false);
    // With a period of 10 seconds the surviving timer fires at about 10 and 20, hence two calls in
    // 25 seconds. The first callback stays at zero because the second registration cancelled its
    // timer.
    RunFor(25);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    v->stopAdBreakLogic();
    RunFor(30);
    EXPECT_EQ(second, 2) << "stop leaves no timer running";
}

TEST_F(Facade, ProgressionSendsEventAndMilestoneAtEveryFifthLevel) {
    // Level 10 is a multiple of five, so a milestone follows the status event, and it is named
    // Completed even though the status is LevelStart. Level 7 below sends the status event alone.
    v->logLevelProgression(FirebaseManager::LevelStatus::LevelStart, FirebaseManager::LevelType::Challenge,
                           10, FirebaseManager::LevelFailReason::OutOfHealth);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "LevelStart");
    EXPECT_EQ(events[0].params[1], (AnalyticsParam{"LevelNo", int64_t{10}}));
    EXPECT_EQ(events[1].name, "Level10Completed");
    events.clear();
    v->logLevelProgression(FirebaseManager::LevelStatus::LevelComplete, FirebaseManager::LevelType::Challenge,
                           7, FirebaseManager::LevelFailReason::OutOfHealth);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(Facade, HideBigBannerRunsOnALaterFrameWithCallingPlaceZero) {
    // Records the place argument instead of touching a banner. The list is still empty right after
    // the call, and the hide arrives with the next frame.
    struct SpyBanners : AdmobBanners {
        std::vector<int> hides;
        void hideBigBanner(int place) override { hides.push_back(place); }
    };
    auto* spy = Make("banners")->AddComponent<SpyBanners>();
    v->hideBigBanner();
    EXPECT_TRUE(spy->hides.empty());
    Step();
    EXPECT_EQ(spy->hides, (std::vector<int>{0}));
}

}  // namespace
