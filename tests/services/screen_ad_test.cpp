// The full-screen ad on screen, as a front-end sees it, and the user closing it before its script does.
#include <memory>
#include <string>
#include <vector>

#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;

namespace {

// Runs the same script through either network and hides how they differ: AdMob reports through the
// ad object, MAX through events on the service.
class ScreenAdTest : public services_test::SimFixture {
  protected:
    // A rewarded ad of one network ("admob" or "max"), traced as "<event>@<tenths of a second>".
    std::vector<std::string> trace;
    std::shared_ptr<admob::RewardedAd> admobAd;

    void Note(const std::string& event) { trace.push_back(event + "@" + std::to_string(Tenths(Now()))); }
    // Adding 0.5 before the cast rounds to the nearest tenth for times from zero up, so 1.6999 and
    // 1.7 both give 17.
    static int Tenths(double seconds) { return static_cast<int>(seconds * 10 + 0.5); }

    // Queues the script before the ad is loaded, attaches the trace handlers, then runs 1 s so
    // that the ad is ready for Show. The load is expected to succeed.
    void Load(const std::string& network, const ShowScript& script) {
        if (network == "admob") {
            sims->admob().shows().push(AdKind::Rewarded, script);
            sims->admob().loadRewardedAd("rv-admob", {}, [this](auto ad, const auto&) {
                admobAd = ad;
                ad->OnAdFullScreenContentOpened = [this] { Note("opened"); };
                ad->OnAdPaid = [this](const admob::AdValue&) { Note("paid"); };
                ad->OnAdFullScreenContentClosed = [this] { Note("closed"); };
            });
        } else {
            sims->max().shows().push(AdKind::Rewarded, script);
            auto& ev = sims->max().Rewarded;
            ev.OnAdDisplayedEvent.subscribe([this](auto&, auto&) { Note("opened"); });
            ev.OnAdRevenuePaidEvent.subscribe([this](auto&, auto&) { Note("paid"); });
            ev.OnAdHiddenEvent.subscribe([this](auto&, auto&) { Note("closed"); });
            ev.OnAdReceivedRewardEvent.subscribe([this](auto&, auto&, auto&) { Note("reward"); });
            sims->max().initializeSdk();
            // MAX gets 0.5 s to initialise before a load is requested.
            RunFor(0.5, 0.1);
            sims->max().loadRewardedAd("rv-max");
        }
        RunFor(1, 0.1);
    }
    void Show(const std::string& network) {
        if (network == "admob") {
            // A failed assertion leaves Show but not the calling test, which goes on to its own
            // checks.
            ASSERT_TRUE(admobAd);
            // AdMob takes its reward handler at show time; for MAX, Load has already subscribed
            // one.
            admobAd->show([this](const admob::Reward&) { Note("reward"); });
        } else {
            sims->max().showRewardedAd("rv-max", "", "");
        }
    }
};

const char* const kNetworks[] = {"admob", "max"};

TEST_F(ScreenAdTest, AnAdIsOnScreenFromItsOpenedStepToItsClose) {
    for (const std::string network : kNetworks) {
        SCOPED_TRACE(network);
        trace.clear();
        // Step delays add up: opened at 0.2 s and closed 1.5 s later, so 1.7 s after the show. The
        // 0.01 given to paid adds no time.
        Load(network, ShowScript().opened(0.2).paid(0.01).closed(1.5));
        Show(network);
        const double shownAt = Now();
        // The opened step is still 0.2 s away, and until then the ad does not count as on screen.
        EXPECT_FALSE(sims->adOnScreen());
        RunFor(0.3, 0.1);
        const auto ad = sims->adOnScreen();
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->network, network);
        EXPECT_EQ(ad->kind, AdKind::Rewarded);
        EXPECT_EQ(ad->adUnitId, "rv-" + network);
        ASSERT_TRUE(ad->closesAt);
        EXPECT_NEAR(*ad->closesAt, ad->shownAt + 1.7, 1e-6);
        RunFor(2, 0.1);
        EXPECT_FALSE(sims->adOnScreen());
        EXPECT_FALSE(sims->closeAdOnScreen());
        // An ad shown at 1.0 s, for example, ends its trace with closed@27.
        EXPECT_EQ(trace.back(), "closed@" + std::to_string(Tenths(shownAt + 1.7)));
    }
}

TEST_F(ScreenAdTest, ClosingEarlyDropsTheStepsStillToComeAndPaysNoReward) {
    for (const std::string network : kNetworks) {
        SCOPED_TRACE(network);
        trace.clear();
        // The reward would come at 3 s and the close at 4 s; the user closes at about 1 s.
        Load(network, ShowScript().opened().reward(3).paid(0.01).closed(1));
        Show(network);
        RunFor(1, 0.1);
        ASSERT_TRUE(sims->adOnScreen());
        const int closedAt = Tenths(Now()) + 1;  // delivered in the next frame
        EXPECT_TRUE(sims->closeAdOnScreen());
        // The ad leaves the screen at once, one frame ahead of its closed callback.
        EXPECT_FALSE(sims->adOnScreen());
        // Runs past the scripted close, so a step that was not dropped would appear as a third
        // entry. The payment is missing too, as it was scripted behind the reward.
        RunFor(5, 0.1);
        ASSERT_EQ(trace.size(), 2u);
        EXPECT_EQ(trace[0].substr(0, 7), "opened@");
        EXPECT_EQ(trace[1], "closed@" + std::to_string(closedAt));
        EXPECT_FALSE(sims->closeAdOnScreen());
    }
    // The MAX unit is free again: a new ad loads and shows.
    sims->max().loadRewardedAd("rv-max");
    RunFor(1, 0.1);
    EXPECT_TRUE(sims->max().isRewardedAdReady("rv-max"));
}

}  // namespace
