// The rewarded-interstitial manager on the simulated AdMob: loads and their back-off, expiry, the
// outcome of a show and what it reports.
#include <string>
#include <thread>
#include <vector>

#include "tests/monetization/formats_fixture.h"

namespace formats_test {
namespace {

constexpr auto kMenu = VardenixPlaceholders::Menu;
// The call name by which Calls() and Gaps() pick the load requests out of the simulator's record.
constexpr const char* kLoad = "loadRewardedInterstitialAd";

// Each test drives the manager through m and reads the outcome from three places: the two callback
// counters, the log and the recorded reports.
class RVInter : public FormatsFixture {
  protected:
    // The base set-up has to run first, because v is used here. "Coins" is set on v and never
    // passed to the show, so a report carrying it must have taken it from this field.
    void SetUp() override {
        FormatsFixture::SetUp();
        Configure(0, 0);
        m = AddRVInter();
        v->Placeholder_RVInter = kMenu;
        v->RVInter_subPlaceholder = "Coins";
    }
    // Loading is asynchronous, so frames are run until the manager says it has an ad; false means
    // none was ready within 5 seconds. The availability question is not passive: it also discards
    // an expired ad, as the expiry test shows.
    bool Load() {
        m->loadAdmobRVInter();
        return RunUntil([&] { return m->isRewardedIntertitialAvailable(); }, 5);
    }
    // Asks the manager directly, counting what each callback does.
    bool Show() {
        return m->showAdmobRVInter(
            kMenu, [this] { ++completed; }, [this] { ++failed; });
    }

    AdmobRVInter* m = nullptr;
    // Callbacks may run frames after the call that caused them, so these are read after Step(),
    // RunFor() or RunUntil(). Counting, rather than setting a flag, exposes a callback that runs
    // twice.
    int completed = 0, failed = 0;
};

// The wait doubles from 2 s and is capped at 64 s, so the sixth to tenth retries are evenly
// spaced.
TEST_F(RVInter, FailedLoadsBackOffOnRealTimeAndPauseAfterTenInARow) {
    admob->loads().setDefault(AdKind::RewardedInterstitial, LoadOutcome::Error(3, "No fill", 0));
    E().time().timeScale(0);  // a paused game does not hold the retries back
    m->loadAdmobRVInter();
    // The ten waits add up to 382 s (62 s for the first five, then five times 64), so 400 s covers
    // them all and leaves time in which an eleventh retry would have to stay away.
    RunFor(400, 0.05);
    const std::vector<double> expected{2, 4, 8, 16, 32, 64, 64, 64, 64, 64};
    const auto gaps = Gaps("admob", kLoad);
    ASSERT_EQ(gaps.size(), expected.size()) << "ten retries after the first load, then none";
    for (size_t i = 0; i < gaps.size(); ++i) {
        // A retry may not come early, but may be up to 0.2 s late, which allows for the 0.05 s
        // frames and the time the failed load itself takes.
        EXPECT_GE(gaps[i], expected[i]) << i;
        EXPECT_LE(gaps[i], expected[i] + 0.2) << i;
    }
    EXPECT_EQ(log().Count("Vardenix: AdmobRvInter : Admob RV Inter failed 10 times in a row. Pausing retries "
                          "until the next load request."),
              1u);
    EXPECT_TRUE(log().Contains(
        "Vardenix: AdmobRvInter : rewarded interstitial ad failed to load an ad with error : No fill"));
    EXPECT_EQ(v->AdFailedReason, "No fill");
    // The count is already cleared when the retries pause, not at the next request.
    EXPECT_EQ(m->retryAttempt, 0);

    // Only an outside request starts again, with the count restarted.
    admob->loads().setDefault(AdKind::RewardedInterstitial, LoadOutcome::Success(0));
    ASSERT_TRUE(Load());
    // One first load, ten retries and the one outside request make 12.
    EXPECT_EQ(Calls("admob", kLoad), 12u);
}

TEST_F(RVInter, AdHeldFiftyFiveMinutesIsThrownAwayAndANewOneLoadsOnTheNextFrame) {
    ASSERT_TRUE(Load());
    // Keeps a handle on the ad so that destroyed() can still be asked after the manager has
    // dropped it.
    auto first = admob->lastAd(AdKind::RewardedInterstitial);
    // Moves the wall clock by 3300 s without running a frame, so it is the availability question
    // itself that notices the expiry and destroys the ad.
    E().fakeWallClock()->Advance(55 * 60);
    EXPECT_FALSE(m->isRewardedIntertitialAvailable());
    EXPECT_TRUE(log().Contains("Vardenix: AdmobRvInter : Admob RV Inter expired, it will be reloaded."));
    EXPECT_TRUE(first->destroyed());
    // The question discards the ad but does not request a new one; that waits for the next frame.
    EXPECT_EQ(Calls("admob", kLoad), 1u);
    Step();
    EXPECT_EQ(Calls("admob", kLoad), 2u);
    ASSERT_TRUE(RunUntil([&] { return m->isRewardedIntertitialAvailable(); }, 5));
}

// No load comes before the show here, so the manager has nothing to present. The call returns
// false and reports the failure at once, while the failed callback follows a frame later.
TEST_F(RVInter, NoAdAtShowFailsOnTheNextFrameAndSchedulesARetryInsteadOfLoading) {
    EXPECT_FALSE(Show());
    EXPECT_EQ(failed, 0) << "not inside the call";
    EXPECT_TRUE(log().Contains(
        "Vardenix: AdmobRvInter : Admob RV Inter Failed to Show. Either it is Null of is not Able to Show. "
        "Trying to Load Again."));
    const auto reported = reports->Of("logAdmobData", AdStatus::AdFailedToShow);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].format, AdFormats::RewardedInterestitial);
    Step();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Calls("admob", kLoad), 0u) << "a retry is scheduled, not a load";
    // Just past the 2 s of the first back-off step.
    RunFor(2.1);
    EXPECT_EQ(Calls("admob", kLoad), 1u);
    // Further frames must not run the failed callback a second time.
    RunFor(3);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(completed, 0);
}

// Here the false return value is the only answer the caller gets, unlike a show without an ad,
// which also runs the failed callback on the next frame.
TEST_F(RVInter, WithoutAnAdUnitIdNothingLoadsAndAShowRunsNoCallback) {
    v->AdmobRVInterID.clear();
    m->loadAdmobRVInter();
    EXPECT_TRUE(log().Contains("Vardenix: RVInter : IDs are Null. Skipping Load for RV Inter"));
    EXPECT_FALSE(Show());
    EXPECT_TRUE(log().Contains("Vardenix: RVInter : IDs are Null. Skipping Show for RV Inter"));
    // Longer than the first retry delay of 2 s, so a retry scheduled by either call would show up
    // in the count.
    RunFor(3);
    EXPECT_EQ(Calls("admob", kLoad), 0u);
    EXPECT_EQ(completed + failed, 0);
}

// No script is pushed, so the simulator's default show plays, and that one earns the reward.
TEST_F(RVInter, EarnedRewardCompletesOnceAndTheNextAdLoads) {
    ASSERT_TRUE(Load());
    ASSERT_TRUE(Show());
    EXPECT_EQ(reports->Of("LogAdShowRequestedData").size(), 1u);
    EXPECT_TRUE(v->pauseOpenAds);
    ASSERT_TRUE(RunUntil([&] { return completed > 0; }, 10));
    // The completion callback must run in a later frame than the one that logged the close, not
    // inside the close event.
    EXPECT_GT(E().time().frameCount(),
              FrameOf("Vardenix: AdmobRvInter : Rewarded interstitial ad full screen content closed."));
    RunFor(2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Calls("admob", kLoad), 2u) << "reloaded after the show";
    EXPECT_TRUE(m->isRewardedIntertitialAvailable());
}

// The reward comes 1.5 s after the close, when the show has already been settled as failed. It
// must be dropped and not kept for the show that follows.
TEST_F(RVInter, RewardTooLateForItsShowPaysNeitherThatShowNorTheNext) {
    ASSERT_TRUE(Load());
    admob->shows().push(AdKind::RewardedInterstitial, ShowScript().opened(0.1).closed(0.5).reward(1.5));
    ASSERT_TRUE(Show());
    RunFor(4);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(log().Contains(
        "Vardenix: AdmobRvInter : Reward for a rewarded interstitial show already decided is ignored."));
    ASSERT_TRUE(RunUntil([&] { return m->isRewardedIntertitialAvailable(); }, 5));
    // This show has no reward of its own, so a reward left over from the first one would be the
    // only way for completed to reach 1.
    admob->shows().push(AdKind::RewardedInterstitial, ShowScript().opened(0.1).closed(0.5));
    ASSERT_TRUE(Show());
    RunFor(4);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(failed, 2);
}

TEST_F(RVInter, LoadAndShowEventsFromAnotherThreadCompleteOnTheMainThread) {
    admob->loads().setDefault(AdKind::RewardedInterstitial,
                              LoadOutcome::Loaded(services::sim::Delivery::OnThread(0.2)));
    m->loadAdmobRVInter();
    RunFor(0.5);
    // Waits until the worker has handed over its event. After that, only frames on the main thread
    // are needed for the ad to become available.
    context->scheduler().joinThreads();
    ASSERT_TRUE(RunUntil([&] { return m->isRewardedIntertitialAvailable(); }, 2));
    // The reward follows the close by 0.3 s and still counts, whereas the 1.5 s in the test above
    // is too late: the manager waits a while after the close before it decides.
    admob->shows().push(AdKind::RewardedInterstitial,
                        ShowScript().opened(0.1).paid(0.002).closed(0.5).reward(0.3).onThread());
    // A default-constructed id stands for no thread, so the comparison at the end also fails if
    // the callback never ran.
    std::thread::id on;
    ASSERT_TRUE(m->showAdmobRVInter(
        kMenu,
        [&] {
            on = std::this_thread::get_id();
            ++completed;
        },
        [&] { ++failed; }));
    RunFor(2);
    context->scheduler().joinThreads();
    RunFor(1);
    EXPECT_EQ(completed, 1) << "the late reward from the thread still counts";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(on, std::this_thread::get_id());
    EXPECT_EQ(reports->Of("logAdmobData", AdStatus::AdPaid).size(), 1u);
}

TEST_F(RVInter, ChildRequestsAreNonPersonalised) {
    // Set before the load, because the flag is read when the ad request is built. In AdMob
    // requests the extra "npa" with value "1" asks for non-personalised ads.
    v->UserTypeChild = true;
    ASSERT_TRUE(Load());
    EXPECT_EQ(admob->lastAd(AdKind::RewardedInterstitial)->request().extras.at("npa"), "1");
}

TEST_F(RVInter, PaidImpressionIsLoggedAndReportedWithItsRevenue) {
    ASSERT_TRUE(Load());
    admob->shows().push(AdKind::RewardedInterstitial,
                        ShowScript().opened(0.1).paid(2.75, "EUR").reward(0.5).closed(0.1));
    ASSERT_TRUE(Show());
    RunFor(3);
    // The log line shows whole units, so 2.75 becomes 2, while the report below keeps the exact
    // amount as 2,750,000 micros.
    EXPECT_TRUE(log().Contains("Vardenix: AdmobRvInter : Rewarded interstitial ad paid 2 EUR."));
    const auto tracked = reports->Of("trackAdmobRevenue");
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].format, AdFormats::RewardedInterestitial);
    const auto paid = reports->Of("logAdmobData", AdStatus::AdPaid);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].admob->valueMicros, 2'750'000);
    EXPECT_EQ(paid[0].placeholder, kMenu);
    EXPECT_EQ(paid[0].subPlaceholder, "Coins");
}

}  // namespace
}  // namespace formats_test
