/*
 * Plays rewarded videos against simulated AdMob and Max networks and checks that a watched video
 * pays once and a skipped one never does. Most tests configure a network, load a video, queue a
 * script of ad events, ask for a show and run time forward. The outcome is read from counters in
 * the reward and failure callbacks, the reports, the log and the number of network calls. A script
 * must be queued before its show.
 */
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/monetization/formats_fixture.h"

namespace formats_test {
namespace {

using Rewarded = FormatsFixture;
constexpr auto kMenu = VardenixPlaceholders::Menu;

// The parameter of the suites that run on both networks. NetworkId turns it into the configuration
// value, and Script picks the matching simulator's queue; both must agree, or the show would run
// without its script.
enum class Net { Admob, Max };
const char* NetName(Net n) {
    return n == Net::Admob ? "Admob" : "Max";
}
int NetworkId(Net n) {
    return n == Net::Admob ? kNetworkAdmob : kNetworkMax;
}
void PrintTo(Net n, std::ostream* os) {
    *os << NetName(n);
}

// ---------------------------------------------------------------- reward and close, in every order

struct Order {
    const char* name;
    // A function, so each test run builds its own fresh script from the shared table.
    std::function<ShowScript()> script;
    int rewards;  // completions expected from one show
};
void PrintTo(const Order& o, std::ostream* os) {
    *os << o.name;
}

// Delays are seconds after the previous step; the close of every script is one second in.
const Order kOrders[] = {
    {"RewardThenClose", [] { return ShowScript().opened(0.1).reward(0.8).closed(0.1); }, 1},
    {"CloseAndRewardTogether", [] { return ShowScript().opened(0.1).closed(0.9).reward(0); }, 1},
    {"RewardHalfASecondAfterClose", [] { return ShowScript().opened(0.1).closed(0.9).reward(0.5); }, 1},
    {"RewardAfterTheGrace", [] { return ShowScript().opened(0.1).closed(0.9).reward(1.5); }, 0},
    {"EarlyCloseWithoutReward", [] { return ShowScript().opened(0.1).paid(0.002).closed(0.9); }, 0},
    {"TwoRewardEvents", [] { return ShowScript().opened(0.1).reward(0.7).reward(0.1).closed(0.1); }, 1},
    {"RewardThenCloseOnAThread", [] { return ShowScript().opened(0.1).reward(0.8).closed(0.1).onThread(); },
     1},
    {"CloseThenRewardOnAThread", [] { return ShowScript().opened(0.1).closed(0.9).reward(0.3).onThread(); },
     1},
    {"EarlyCloseOnAThread", [] { return ShowScript().opened(0.1).closed(0.9).onThread(); }, 0},
};

class RewardOrders : public Rewarded, public ::testing::WithParamInterface<std::tuple<Net, Order>> {
  protected:
    // Appends to the script queue of the network under test. The rewarded-on-each-network suite
    // has the same helper, but takes the network from its parameter.
    void Script(Net net, const ShowScript& script) {
        if (net == Net::Admob)
            admob->shows().push(AdKind::Rewarded, script);
        else
            max->shows().push(AdKind::Rewarded, script);
    }
};

// The limit on late rewards is visible in the table: one arriving 0.5 s after the close still
// pays, one arriving after 1.5 s does not. Two reward events in one show also pay once.
TEST_P(RewardOrders, GrantTheRewardOnceOnlyForAWatchedShow) {
    const auto [net, order] = GetParam();
    Configure(0, NetworkId(net));
    ASSERT_TRUE(LoadRVs());
    Script(net, order.script());
    int granted = 0, failed = 0;
    std::thread::id grantThread;
    int64_t grantFrame = -1;
    v->showRewardedVideoAds(
        kMenu, "Coins",
        [&] {
            ++granted;
            grantThread = std::this_thread::get_id();
            grantFrame = E().time().frameCount();
        },
        [&] { ++failed; });
    // The longest script ends at 0.1 + 0.9 + 1.5 = 2.5 s. Joining the threads and running another
    // half second then lets callbacks that a thread handed over reach the test's thread.
    RunFor(4);
    context->scheduler().joinThreads();
    RunFor(0.5);
    EXPECT_EQ(granted, order.rewards);
    // Granted and failed together make exactly one answer per show, so neither silence nor a
    // double answer can pass.
    EXPECT_EQ(failed, 1 - order.rewards) << "a show that did not pay is answered as failed";
    if (order.rewards) {
        // Holds for the threaded scripts too: the caller's reward action must run on the game's
        // thread, even when the ad events come from another.
        EXPECT_EQ(grantThread, std::this_thread::get_id());
        EXPECT_GT(grantFrame, FrameOf("HandleRewardedVideoAdClosed event received"))
            << "granted on a later frame";
    } else {
        EXPECT_TRUE(
            log().Contains("Vardenix: RVManager : Rewarded Video Ad is not completed or callback is Null."));
    }

    // The next show is skipped: nothing of the first one may pay out now.
    ASSERT_TRUE(RunUntil([&] { return rv->isRewardedVideoAdAvailable(kMenu, false); }, 5));
    // Closes without a reward. If the late reward of the RewardAfterTheGrace case were still
    // stored, this show would pay and the second counter would become 1.
    Script(net, ShowScript().opened(0.1).closed(0.5));
    int second = 0;
    v->showRewardedVideoAds(kMenu, "Coins", [&] { ++second; });
    RunFor(3);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(granted, order.rewards);
}

// Two networks times nine orders give 18 tests, named like Admob_RewardThenClose.
INSTANTIATE_TEST_SUITE_P(Table, RewardOrders,
                         ::testing::Combine(::testing::Values(Net::Admob, Net::Max),
                                            ::testing::ValuesIn(kOrders)),
                         [](const auto& info) {
                             return std::string(NetName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

class RewardedOnEachNetwork : public Rewarded, public ::testing::WithParamInterface<Net> {
  protected:
    void Script(const ShowScript& script) {
        if (GetParam() == Net::Admob)
            admob->shows().push(AdKind::Rewarded, script);
        else
            max->shows().push(AdKind::Rewarded, script);
    }
};

// The first show earns a reward but has no action to run. That reward has to be dropped with its
// show; kept, it would pay the second one, which is closed unwatched.
TEST_P(RewardedOnEachNetwork, RewardOfAShowWithoutCallbackDoesNotPayTheNextSkippedShow) {
    Configure(0, NetworkId(GetParam()));
    ASSERT_TRUE(LoadRVs());
    Script(ShowScript().opened(0.1).reward(0.3).closed(0.1));
    v->showRewardedVideoAds(kMenu, "NoCallback", nullptr);
    RunFor(2);
    ASSERT_TRUE(RunUntil([&] { return rv->isRewardedVideoAdAvailable(kMenu, false); }, 5));
    Script(ShowScript().opened(0.1).closed(0.3));
    int granted = 0;
    v->showRewardedVideoAds(kMenu, "Coins", [&] { ++granted; });
    RunFor(3);
    EXPECT_EQ(granted, 0);
    EXPECT_FALSE(rv->rewardedVideoAdisCompleted);
}

TEST_P(RewardedOnEachNetwork, PaidAfterTheCloseReportsRevenueWithoutRaisingTheShowingFlag) {
    Configure(0, NetworkId(GetParam()));
    ASSERT_TRUE(LoadRVs());
    // The steps add up to opening at 0.1 s, reward at 0.3, close at 0.5 and paid at 0.6. The check
    // after 0.2 s thus falls while the ad is open, and the paid event comes after the flag went
    // down.
    Script(ShowScript().opened(0.1).reward(0.2).closed(0.2).paid(0.004, "USD", 0.1));
    v->showRewardedVideoAds(kMenu, "Coins", [] {});
    RunFor(0.2);
    EXPECT_TRUE(v->AdShowingAtTheMoment) << "set when the ad opens";
    RunFor(2);
    EXPECT_FALSE(v->AdShowingAtTheMoment);
    // Each network reports through its own calls, so the expected names depend on the parameter.
    const auto paid = GetParam() == Net::Admob ? reports->Of("logAdmobData", AdStatus::AdPaid)
                                               : reports->Of("logMaxAdData", AdStatus::AdPaid);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].format, AdFormats::RewardedVideo);
    EXPECT_EQ(reports->Of(GetParam() == Net::Admob ? "trackAdmobRevenue" : "trackMaxRevenue").size(), 1u);
}

TEST_P(RewardedOnEachNetwork, AdTimerRestartsOnCloseOnlyWhenConfigured) {
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset);
        Configure(0, NetworkId(GetParam()));
        v->ResetAdTimerOnRV = reset;
        ASSERT_TRUE(LoadRVs());
        // Moved 100 seconds into the past so that a restart on close gives a clearly later time,
        // while an untouched timer stays equal.
        v->lastAdShownTime = E().wallClock().UtcNow().AddSeconds(-100);
        const auto before = v->lastAdShownTime;
        Script(ShowScript().opened(0.1).paid(0.002).reward(0.2).closed(0.2));
        v->showRewardedVideoAds(kMenu, "Coins", [] {});
        // Falls between the paid event at 0.102 s and the close at 0.502 s, so a change seen here
        // could not come from the close.
        RunFor(0.4);
        EXPECT_EQ(v->lastAdShownTime, before) << "a rewarded paid event leaves the timer";
        RunFor(1);
        if (reset) {
            EXPECT_GT(v->lastAdShownTime, before);
        } else {
            EXPECT_EQ(v->lastAdShownTime, before);
            EXPECT_TRUE(log().Contains("Vardenix: RVManager : Not Reseting Ad Timer on Rewarded Ads"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, RewardedOnEachNetwork, ::testing::Values(Net::Admob, Net::Max),
                         [](const auto& info) { return std::string(NetName(info.param)); });

// ---------------------------------------------------------------- nothing ready

struct MissCase {
    const char* name;
    int network;
    bool failOver;
    bool admobReady;
    // Tells whether the request ends in a video. It sets the expected return value, and whether
    // the failure action runs.
    bool shown;
    const char* failureCall;  // the AdFailedToShowIsNull report, "" for none
};
void PrintTo(const MissCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardedMiss : public Rewarded, public ::testing::WithParamInterface<MissCase> {};

TEST_P(RewardedMiss, FailureActionRunsAtOnceWhenNothingCanBeShown) {
    const MissCase c = GetParam();
    Configure(0, c.network, c.failOver);
    PlaceholderReader::Instance().areRewardedAdmob = true;
    // Max never finishes a load in any case; AdMob is held back just where the row says so. With
    // fail-over on, the AdMob video is therefore the single way to a show.
    max->loads().setDefault(AdKind::Rewarded, LoadOutcome::Never());
    if (!c.admobReady) admob->loads().setDefault(AdKind::Rewarded, LoadOutcome::Never());
    rv->loadRewardedVideoAds();
    RunFor(1);
    // The show call below has no placeholder argument, so the placeholder has to be set
    // beforehand.
    v->Placeholder_RV = kMenu;
    int granted = 0, failed = 0;
    const bool queued = rv->showRewardedVideoAds([&] { ++granted; }, [&] { ++failed; });
    EXPECT_EQ(queued, c.shown);
    EXPECT_EQ(failed, c.shown ? 0 : 1) << "the failure action runs inside the call";
    // The fail-over case has no failure report to look up, so it checks its reward and leaves
    // before the lookups below.
    if (c.shown) {
        EXPECT_TRUE(reports->Of("LogAdShowRequestedData").empty()) << "no show request on the fail-over path";
        RunFor(8);
        EXPECT_EQ(granted, 1) << "completed by AdMob's own reward";
        return;
    }
    // The row decides which network's report is expected: with fail-over and neither network
    // ready, the miss is reported for AdMob although Max is configured.
    const auto failures = reports->Of(c.failureCall, AdStatus::AdFailedToShowIsNull);
    ASSERT_EQ(failures.size(), 1u);
    if (std::string(c.failureCall) == "logAdmobData") {
        EXPECT_TRUE(failures[0].isNull);
        EXPECT_TRUE(failures[0].canShow);
    }
    EXPECT_TRUE(log().Contains("Vardenix: RVManager : Loading Rewarded Ads.")) << "a fresh load is asked for";
    RunFor(8);
    EXPECT_EQ(granted, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewardedMiss,
    ::testing::Values(MissCase{"AdmobNotReady", kNetworkAdmob, false, false, false, "logAdmobData"},
                      MissCase{"MaxNotReady", kNetworkMax, false, true, false, "logMaxAdData"},
                      MissCase{"MaxNotReadyFailOverToAdmob", kNetworkMax, true, true, true, ""},
                      MissCase{"MaxNotReadyFailOverNoAdmob", kNetworkMax, true, false, false,
                               "logAdmobData"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- gates and loads

TEST_F(Rewarded, DisabledPlaceholderOrUninitialisedLayerRefusesWithoutCallbacks) {
    Configure(0, kNetworkMax);
    ASSERT_TRUE(LoadRVs());
    Menu().RV.Enabled = false;
    int calls = 0;
    EXPECT_FALSE(rv->isRewardedVideoAdAvailable(kMenu, true));
    EXPECT_TRUE(log().Contains("Vardenix: RVManager : RV are Disabled from Json for Placeholder: Menu"));
    v->Placeholder_RV = kMenu;
    EXPECT_FALSE(rv->showRewardedVideoAds([&] { ++calls; }, [&] { ++calls; }));
    // Restored so that the second refusal can come only from the missing initialisation. Both
    // refusals return false and run neither callback, unlike a show for which no video is ready.
    Menu().RV.Enabled = true;
    v->AdsSDKInitialized = false;
    EXPECT_FALSE(rv->showRewardedVideoAds([&] { ++calls; }, [&] { ++calls; }));
    EXPECT_TRUE(log().Contains(
        "Vardenix: RVManager : SDK is not Initialized. Make sure you have called init function."));
    RunFor(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Calls("max", "showRewardedAd"), 0u);
}

TEST_F(Rewarded, InterstitialsInsteadOfRewardedVideosLoadNothing) {
    // Fail-over is on, so both networks could be asked to load; the sum of their call counts is 0
    // only if neither was.
    Configure(0, kNetworkAdmob, true);
    v->ShowInterInsteadOfRV = true;
    rv->loadRewardedVideoAds();
    RunFor(1);
    EXPECT_EQ(Calls("admob", "loadRewardedAd") + Calls("max", "loadRewardedAd"), 0u);
    EXPECT_TRUE(log().Contains(
        "Vardenix: RVManager : Not Loading Rewarded Ads because Interestitials are to be Shown "
        "instead of Rewarded Ads."));
}

TEST_F(Rewarded, AdmobVideoHeldFiftyFiveMinutesIsDiscardedAndReloadedWhenAsked) {
    Configure(0, kNetworkAdmob);
    ASSERT_TRUE(LoadRVs());
    // Keeps hold of the first video so its destruction can be checked after the manager has let it
    // go.
    auto first = admob->lastAd(AdKind::Rewarded);
    // Jumps 3300 seconds without running a frame, so the availability question itself must notice
    // the age. Asked with false it discards the video and stays at one load. Asked with true it
    // starts the second, yet still answers false as nothing has arrived.
    E().fakeWallClock()->Advance(55 * 60);
    EXPECT_FALSE(rv->isRewardedVideoAdAvailable(kMenu, false));
    EXPECT_TRUE(log().Contains("Vardenix: RVManager : Admob RV expired, it will be reloaded."));
    EXPECT_TRUE(log().Contains("Vardenix: RVManager : Admob RewardedAd is Null"));
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(Calls("admob", "loadRewardedAd"), 1u);
    EXPECT_FALSE(rv->isRewardedVideoAdAvailable(kMenu, true));
    EXPECT_EQ(Calls("admob", "loadRewardedAd"), 2u);
}

TEST_F(Rewarded, AdmobShowFailureRunsTheFailureActionAndRetries) {
    Configure(0, kNetworkAdmob);
    ASSERT_TRUE(LoadRVs());
    // The failure carries no message, so the reason falls back to the text N.A in both the stored
    // field and the log.
    admob->shows().push(AdKind::Rewarded, ShowScript::FailToShow(std::nullopt));
    v->Placeholder_RV = kMenu;
    int granted = 0, failed = 0;
    // True means the show was accepted. The failure comes later through the callback, so callers
    // cannot take the return value as proof that a video was seen.
    ASSERT_TRUE(rv->showRewardedVideoAds([&] { ++granted; }, [&] { ++failed; }));
    RunFor(1);
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(v->AdFailedReason, "N.A");
    EXPECT_TRUE(log().Contains(
        "Vardenix: RVManager : HandleRewardedAdFailedToShow event received with message: N.A"));
    EXPECT_TRUE(log().Contains("Vardenix: RVManager : Admob RV retry 1/10 in 2s (show failed)."));
    // With the second already run this makes 3.5 s, past the 2 s retry delay, and the load count
    // goes from one to two.
    RunFor(2.5);
    EXPECT_EQ(Calls("admob", "loadRewardedAd"), 2u);
}

}  // namespace
}  // namespace formats_test
