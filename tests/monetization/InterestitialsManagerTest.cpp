/*
 * Exercises interstitial ads from request to close over simulated MAX and AdMob networks. A test
 * configures the networks, lets an ad load, asks for a show through the Vardenix object, then
 * advances frames and reads the outcome from the log, the recorded network calls and the ad
 * reports. The order matters: a show goes out only when an ad is held and the gates let it
 * through, and its result arrives on later frames. One stored close callback is shared between
 * requests, so several tests make a refused request first and a successful one after it.
 */
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/monetization/formats_fixture.h"

namespace formats_test {
namespace {

using Inters = FormatsFixture;
constexpr auto kMenu = VardenixPlaceholders::Menu;

// ---------------------------------------------------------------- MAX not ready

struct MaxMissCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // hold only letters, digits or underscores.
    const char* name;
    bool failOver;
    // False scripts the AdMob load to never answer, so that no fallback ad is held when the show
    // is asked for.
    bool admobHeld;
    bool shown;
    const char* failureCall;  // the AdFailedToShowIsNull report, "" for none
};
void PrintTo(const MaxMissCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs one scenario three ways, with MAX never ready: fail-over with an AdMob ad, fail-over
// without one, and an AdMob ad that may not be used.
class InterMaxMiss : public Inters, public ::testing::WithParamInterface<MaxMissCase> {};

TEST_P(InterMaxMiss, FallsOverToTheHeldAdmobAdOnlyWhenAllowed) {
    const MaxMissCase c = GetParam();
    Configure(kNetworkMax, 0, c.failOver);
    // Set by hand because a configuration that puts interstitials on MAX without fail-over leaves
    // this flag off, and the NoFailOver row still needs an AdMob ad held to prove that it is not
    // shown.
    PlaceholderReader::Instance().areInterAdmob = true;
    max->loads().setDefault(AdKind::Interstitial, LoadOutcome::Never());
    if (!c.admobHeld) admob->loads().setDefault(AdKind::Interstitial, LoadOutcome::Never());
    inter->loadInterestitials();
    RunFor(1);
    ASSERT_EQ(inter->AdmobAdAvailable, c.admobHeld);
    // Taken after the first load, so that the check at the end counts just the request made by the
    // refused show.
    const size_t loadRequests = LinesWith("Load Inters:");

    int closed = 0;
    EXPECT_EQ(v->ShowInterestitial(kMenu, "PlayBtn", [&] { ++closed; }), c.shown);
    EXPECT_TRUE(log().Contains("Vardenix: InterestialManager : Max Inter Ad Failed to Show."));
    EXPECT_TRUE(reports->Of("LogAdShowRequestedData").empty())
        << "the fail-over path reports no show request";
    if (c.shown) {
        RunUntil([&] { return closed > 0; }, 5);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(admob->ads(AdKind::Interstitial).front()->showCalls(), 1);
        return;
    }
    // The refusal report is expected last; earlier entries may be there without failing the test.
    const auto failures = reports->reports;
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures.back().call, c.failureCall);
    EXPECT_EQ(failures.back().status, AdStatus::AdFailedToShowIsNull);
    if (std::string(c.failureCall) == "logAdmobData") {
        EXPECT_TRUE(failures.back().isNull) << "no AdMob ad is held";
        EXPECT_TRUE(failures.back().canShow) << "can-show reads true without an ad";
    }
    EXPECT_EQ(LinesWith("Load Inters:"), loadRequests + 1) << "a refused show asks for a fresh load";
    // Gives a late callback three seconds to appear, since a refused show must not count as a
    // close.
    RunFor(3);
    EXPECT_EQ(closed, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterMaxMiss,
                         ::testing::Values(MaxMissCase{"FailOverWithAdmobHeld", true, true, true, ""},
                                           MaxMissCase{"FailOverWithoutAdmob", true, false, false,
                                                       "logAdmobData"},
                                           MaxMissCase{"NoFailOver", false, true, false, "logMaxAdData"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Inters, ReadyMaxAdIsShownFromTheQueueAndReportedAsRequested) {
    Configure(kNetworkMax, 0);
    ASSERT_TRUE(LoadInters());
    int closed = 0;
    // Starts below the valid frame numbers; the wait for the close below ends the test if the
    // callback never replaces it.
    int64_t callbackFrame = -1;
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "PlayBtn", [&] {
        ++closed;
        callbackFrame = E().time().frameCount();
    }));
    // The request has returned true, yet the network has not been called: the count goes from 0 to
    // 1 only with the Step below.
    EXPECT_EQ(Calls("max", "showInterstitial"), 0u) << "the show runs from the main-thread queue";
    const auto requested = reports->Of("LogAdShowRequestedData");
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(requested[0].platform, "Max");
    EXPECT_EQ(requested[0].format, AdFormats::Interestitial);
    EXPECT_EQ(requested[0].subPlaceholder, "PlayBtn");
    Step();
    EXPECT_EQ(Calls("max", "showInterstitial"), 1u);
    ASSERT_TRUE(RunUntil([&] { return closed > 0; }, 5));
    EXPECT_GT(callbackFrame, FrameOf("InterHandleAdClosed event received"))
        << "the callback runs on a frame after the close";
    // A further second shows that the callback does not run twice and leaves time for the next ad
    // to load.
    RunFor(1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(inter->MaxAdAvailable) << "the close loads the next one";
}

// ---------------------------------------------------------------- the stored callback

TEST_F(Inters, RefusedRequestKeepsItsCallbackForTheNextCloseUntilReplaced) {
    Configure(kNetworkAdmob, 0);
    ASSERT_TRUE(LoadInters());
    // A long interval between ads makes the time gate refuse requests while an ad is held; setting
    // it to 0 opens the gate again.
    v->adTimerInter = 1000;
    int first = 0, second = 0;
    EXPECT_FALSE(v->ShowInterestitial(kMenu, "a", [&] { ++first; }));
    EXPECT_TRUE(log().Contains("Vardenix: InterestialManager : Cannot Show Ads because of time."));
    EXPECT_FALSE(v->ShowInterestitial(kMenu, "b")) << "an empty callback does not replace the stored one";
    RunFor(1);
    EXPECT_EQ(first, 0);
    v->adTimerInter = 0;
    // Passes no callback of its own, so the one that runs at this close can only be the one stored
    // by the refused request "a".
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "c"));
    RunFor(4);
    EXPECT_EQ(first, 1) << "the refused request's callback runs when the next interstitial closes";

    // The ad just shown is used up, so the second half must wait for its successor before a show
    // can succeed.
    ASSERT_TRUE(RunUntil([&] { return inter->AdmobAdAvailable; }, 5));
    v->adTimerInter = 1000;
    first = 0;
    EXPECT_FALSE(v->ShowInterestitial(kMenu, "d", [&] { ++first; }));
    // Only one callback is kept: this one takes the place of the one from "d", so the close of "f"
    // gives first 0 and second 1.
    EXPECT_FALSE(v->ShowInterestitial(kMenu, "e", [&] { ++second; }));
    v->adTimerInter = 0;
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "f"));
    RunFor(4);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// A scene component that asks for an interstitial from its own scene.
class MenuScreen : public engine::Component {
  public:
    // Static so that it can still be read after the component has been destroyed, when a member
    // counter would be gone.
    static inline int guardedRuns = 0;
    int closes = 0;
    // Guard ties the action to this component, so the stored callback does nothing once the
    // component is destroyed instead of touching freed memory.
    void Ask() {
        Vardenix::Instance()->ShowInterestitial(VardenixPlaceholders::Menu, "PlayBtn",
                                                Guard(this, [](MenuScreen& s) {
                                                    ++s.closes;
                                                    ++guardedRuns;
                                                }));
    }
};

TEST_F(Inters, StoredCallbackNeverRunsAfterItsSceneIsGone) {
    Configure(kNetworkAdmob, 0);
    ASSERT_TRUE(LoadInters());
    // An empty scene is enough, because the test only needs the current one to be replaced.
    E().scenes().Register(1, "Next", [](engine::Engine&) {});
    v->adTimerInter = 1000;

    // An unguarded action from a scene object: the scene load drops it.
    int raw = 0;
    EXPECT_FALSE(v->ShowInterestitial(kMenu, "PlayBtn", [&raw] { ++raw; }));
    E().scenes().LoadScene(1);
    Step(2);
    EXPECT_TRUE(
        log().Contains("Vardenix: InterestialManager : Stored Inter closed callback dropped: the scene it "
                       "came from was replaced."));
    v->adTimerInter = 0;
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "Next"));
    RunFor(4);
    EXPECT_EQ(raw, 0);

    // A guarded action whose component is destroyed without a scene load.
    ASSERT_TRUE(RunUntil([&] { return inter->AdmobAdAvailable; }, 5));
    MenuScreen::guardedRuns = 0;
    auto* other = Make("Shop")->AddComponent<MenuScreen>();
    engine::Ref<MenuScreen> ref(other);
    v->adTimerInter = 1000;
    other->Ask();
    // Destroys the object without loading a scene, so the drop on scene change plays no part and
    // the guard alone must stop the action.
    E().Destroy(&other->gameObject());
    Step();
    ASSERT_FALSE(ref);
    v->adTimerInter = 0;
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "Next"));
    RunFor(4);
    // Two closes, one for each half, prove that the zero counts do not come from ads that never
    // closed.
    EXPECT_EQ(LinesWith("AdmobInterHandleAdClosed event received"), 2u);
    EXPECT_EQ(MenuScreen::guardedRuns, 0);
}

// ---------------------------------------------------------------- readiness

TEST_F(Inters, AdmobAdExpiresAtFiftyFiveMinutesOnTheNextQuery) {
    Configure(kNetworkAdmob, 0);
    ASSERT_TRUE(LoadInters());
    // Keeps hold of the ad record, so that its destruction can be checked after the manager has
    // let go of it.
    auto first = admob->lastAd(AdKind::Interstitial);
    E().fakeWallClock()->Advance(54 * 60);
    EXPECT_TRUE(inter->isInterestitialReadyToShow(kMenu, true));
    // 54 minutes plus 60 seconds reach 55 minutes. The ad is dropped inside the next readiness
    // query, which destroys it and answers false.
    E().fakeWallClock()->Advance(60);
    EXPECT_FALSE(inter->isInterestitialReadyToShow(kMenu, false));
    EXPECT_TRUE(log().Contains("Vardenix: InterestialManager : Admob Inter expired, it will be reloaded."));
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(Calls("admob", "loadInterstitialAd"), 1u) << "without LoadNewInter the query loads nothing";
    // The second argument asks for a reload when no ad is ready. The answer is still false,
    // because the new ad arrives only later.
    EXPECT_FALSE(inter->isInterestitialReadyToShow(kMenu, true));
    EXPECT_EQ(Calls("admob", "loadInterstitialAd"), 2u);
    ASSERT_TRUE(RunUntil([&] { return inter->isInterestitialReadyToShow(kMenu, false); }, 5));
}

TEST_F(Inters, GatesRefuseWithoutCallingBackOrLoading) {
    Configure(kNetworkAdmob, 0);
    Menu().Inter.Enabled = false;
    int closed = 0;
    EXPECT_FALSE(v->ShowInterestitial(kMenu, "PlayBtn", [&] { ++closed; }));
    EXPECT_TRUE(
        log().Contains("Vardenix: InterestialManager : Inter are Disabled from Json for Placeholder: Menu"));
    Menu().Inter.Enabled = true;
    // The first allowed session is 3: session 2 is refused and session 3 passes, so the bound is
    // inclusive.
    Menu().Inter.StartFromSession = 3;
    v->SDKsessionNumber = 2;
    EXPECT_FALSE(v->ShowInterestitial(kMenu, "PlayBtn", [&] { ++closed; }));
    EXPECT_TRUE(
        log().Contains("Vardenix: InterestialManager : Inters Cannot be Shown Due to Session Number. 3/2"));
    // A gate refuses before any report or load, unlike a show refused because no ad is ready,
    // which asks for a new one.
    EXPECT_TRUE(reports->reports.empty());
    EXPECT_EQ(Calls("admob", "loadInterstitialAd"), 0u);
    v->SDKsessionNumber = 3;
    ASSERT_TRUE(LoadInters());
    // Sent without a callback, so if a gate had stored one of the earlier ones, this close would
    // run it and raise the count.
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "PlayBtn"));
    RunFor(4);
    EXPECT_EQ(closed, 0) << "a callback refused by a gate is never stored";
}

TEST_F(Inters, ChildUserRequestsNonPersonalisedAdmobAds) {
    Configure(kNetworkAdmob, kNetworkAdmob);
    // Must be set before the loads below, because the flag travels in the extras of each ad
    // request.
    v->UserTypeChild = true;
    inter->loadInterestitials();
    rv->loadRewardedVideoAds();
    for (const char* method : {"loadInterstitialAd", "loadRewardedAd"}) {
        auto call = context->calls().last("admob", method);
        ASSERT_TRUE(call) << method;
        EXPECT_EQ(call->args["extras"], (services::sim::Json{{"npa", "1"}})) << method;
    }
}

TEST_F(Inters, AdmobShowFailureRunsTheCallbackAndRetriesButLeavesTheTimer) {
    Configure(kNetworkAdmob, 0);
    ASSERT_TRUE(LoadInters());
    // The reason ends with a line break here and is expected without it in AdFailedReason, so the
    // text is trimmed on the way.
    admob->shows().push(AdKind::Interstitial, ShowScript::FailToShow(1, "The ad has already been shown.\n"));
    const auto timer = v->lastAdShownTime;
    int closed = 0;
    // The request still succeeds, since an ad was held; the failure comes later and runs the
    // callback, so that a caller waiting for the close can go on.
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "PlayBtn", [&] { ++closed; }));
    RunFor(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(v->AdFailedReason, "The ad has already been shown.");
    EXPECT_EQ(v->lastAdShownTime, timer);
    EXPECT_FALSE(v->AdShowingAtTheMoment);
    EXPECT_TRUE(log().Contains("Vardenix: InterestialManager : Admob Inter retry 1/10 in 2s (show failed)."));
    // Passes the 2 second retry delay, so the count of 2 is the first load plus the retry.
    RunFor(2.5);
    EXPECT_EQ(Calls("admob", "loadInterstitialAd"), 2u);
}

TEST_F(Inters, MaxDisplayFailureNeitherCallsBackNorLeavesTheAdShowingFlagOn) {
    Configure(kNetworkMax, 0);
    ASSERT_TRUE(LoadInters());
    // Opens the ad before failing it, so that the showing flag is first seen on and then seen
    // cleared by the failure. Unlike the AdMob failure above, this one does not run the callback.
    max->shows().push(AdKind::Interstitial, ShowScript().opened(0.1).failed(-4205, "display failed", 0.2));
    int closed = 0;
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "PlayBtn", [&] { ++closed; }));
    RunFor(0.2);
    EXPECT_TRUE(v->AdShowingAtTheMoment);
    RunFor(1);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(v->AdShowingAtTheMoment);
    EXPECT_EQ(v->AdFailedReason, "display failed");
    EXPECT_TRUE(
        log().Contains("Vardenix: InterestialManager : Max Interestitial Failed to Show with Error Ad "
                       "display failed: display failed"));
    EXPECT_EQ(inter->retryAttempt, 1);
    EXPECT_DOUBLE_EQ(inter->retryDelay, 2);
}

// ---------------------------------------------------------------- app-open ads around the show

TEST_F(Inters, OpenAdOnCloseLeavesAppOpenAdsFreeAndTheFlagOff) {
    Configure(kNetworkMax, 0);
    Menu().Inter.ShowOpenAdOnClose = true;
    ASSERT_TRUE(LoadInters());
    // A value other than 0, so that its reset by the show can be seen.
    openAds->OpenAdsDelayTimer = 5;
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "PlayBtn"));
    RunFor(1);
    EXPECT_TRUE(inter->stop_LockAdShowingAtTheMoment);
    EXPECT_FALSE(v->pauseOpenAds);
    EXPECT_FALSE(v->AdShowingAtTheMoment) << "displayed and paid leave the flag off";
    EXPECT_EQ(openAds->OpenAdsDelayTimer, 0);
    RunFor(2);
    EXPECT_TRUE(log().ContainsSubstring("InterHandleAdClosed event received"));
    EXPECT_FALSE(v->pauseOpenAds);
}

TEST_F(Inters, WithoutOpenAdOnCloseAppOpenAdsPauseUntilEightSecondsAfterTheClose) {
    Configure(kNetworkAdmob, 0);
    ASSERT_TRUE(LoadInters());
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "PlayBtn"));
    RunFor(1);
    EXPECT_TRUE(v->pauseOpenAds);
    EXPECT_TRUE(v->AdShowingAtTheMoment);
    ASSERT_TRUE(
        RunUntil([&] { return log().ContainsSubstring("AdmobInterHandleAdClosed event received"); }, 5));
    // The two waits bracket the 8 seconds: still paused 7.5 seconds after the close, released by
    // 8.5.
    RunFor(7.5);
    EXPECT_TRUE(v->pauseOpenAds);
    RunFor(1);
    EXPECT_FALSE(v->pauseOpenAds);
}

}  // namespace
}  // namespace formats_test
