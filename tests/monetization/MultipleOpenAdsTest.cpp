// The extra app-open ads chained behind the launch ad over the simulated AdMob: how many load and show,
// in what order, and that none overlaps the ad before it or shows twice.
#include <ostream>
#include <string>
#include <vector>

#include "monetization/formats/MultipleOpenAds.h"
#include "tests/monetization/startup_fixture.h"

namespace {

using namespace startup_test;
using services::sim::AdKind;
using services::sim::LoadOutcome;
using services::sim::ShowScript;

// The shipped scene's units.
const std::string kLaunch = "ironvale-admob-appopen";
const std::string kAd1 = "ironvale-admob-appopen-1";
const std::string kAd2 = "ironvale-admob-appopen-2";

class ChainedOpenAds : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // The shipped scene holds the component on the app-open manager's object, switched on by it.
        LaunchAdInFirstSession();
    }
    void Counter(int n) { config["OpenAds"]["OpenAd"]["multipleOpenAdCounter"] = n; }
    void LoadOf(const std::string& unit, LoadOutcome outcome) {
        sims->admob().loads().setDefault(AdKind::AppOpen, outcome, unit);
    }

    // Extra ads asked of the network, in order.
    std::vector<std::string> Loaded() {
        std::vector<std::string> out;
        for (const auto& unit : Units("loadAppOpenAd"))
            if (unit != kLaunch) out.push_back(unit);
        return out;
    }
    // Every app-open ad shown, in order.
    std::vector<std::string> Shown() { return Units("show"); }
    std::shared_ptr<services::sim::AdmobAdRecord> AdOf(const std::string& unit) {
        for (const auto& a : sims->admob().ads(AdKind::AppOpen))
            if (a->adUnitId() == unit) return a;
        return nullptr;
    }
    // Frame of the show call of the (only) ad of a unit; -1 without one.
    int64_t ShowFrame(const std::string& unit) {
        for (const auto& c : sims->calls().calls("admob", "show"))
            if (c.args.value("adUnitId", "") == unit) return c.frame;
        return -1;
    }
    // Frame of the last log line that reads `line`; -1 without one.
    int64_t FrameOf(const std::string& line) {
        int64_t frame = -1;
        for (const auto& l : log().Lines())
            if (l.text == line) frame = l.frame;
        return frame;
    }

  private:
    std::vector<std::string> Units(const char* method) {
        std::vector<std::string> out;
        for (const auto& c : sims->calls().calls("admob", method))
            out.push_back(c.args.value("adUnitId", ""));
        return out;
    }
};

struct ChainCase {
    const char* name;
    int counter;
    LoadOutcome launch, ad1, ad2;
    std::vector<std::string> loads;  // extra ads asked of the network
    std::vector<std::string> shown;  // extra ads shown, in order
};
void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

class Chain : public ChainedOpenAds, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(Chain, FollowsTheLaunchAdOneAtATime) {
    const ChainCase c = GetParam();
    Counter(c.counter);
    LoadOf(kLaunch, c.launch);
    LoadOf(kAd1, c.ad1);
    LoadOf(kAd2, c.ad2);
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(20);
    EXPECT_EQ(Loaded(), c.loads);
    std::vector<std::string> extra;
    for (const auto& unit : Shown())
        if (unit != kLaunch) extra.push_back(unit);
    EXPECT_EQ(extra, c.shown);

    // Each ad starts only once the one before it has ended; no ad object shows twice.
    int64_t ended =
        std::max(FrameOf("Vardenix: OpenAdsManager : Closed AppOpenAd"),
                 FrameOf("Vardenix: OpenAdsManager : Failed to load AppOpenAd. (reason: 3) No fill."));
    ASSERT_GE(ended, 0);
    for (const auto& unit : c.shown) {
        EXPECT_GE(ShowFrame(unit), ended) << unit;
        ended = FrameOf("Vardenix: MultipleOpenAds : App open " + std::string(unit == kAd1 ? "1" : "2") +
                        " ad full screen content closed.");
        EXPECT_GT(ended, ShowFrame(unit)) << unit;
    }
    for (const auto& a : sims->admob().ads(AdKind::AppOpen)) EXPECT_LE(a->showCalls(), 1) << a->adUnitId();
    EXPECT_FALSE(log().ContainsSubstring("failed to open full screen content"));
    if (c.counter == 3) {
        EXPECT_TRUE(log().Contains("Vardenix: MultipleOpenAds : No Multiple Open Ads to be Shown."));
    }
}

const LoadOutcome kQuick = LoadOutcome::Success(0.3);
const LoadOutcome kFailsQuickly = LoadOutcome::Error(3, "No fill.", 0.2);

INSTANTIATE_TEST_SUITE_P(
    Cases, Chain,
    ::testing::Values(
        ChainCase{"CounterZero", 0, kQuick, kQuick, kQuick, {}, {}},
        ChainCase{"CounterThree", 3, kQuick, kQuick, kQuick, {}, {}},
        ChainCase{"CounterOne", 1, kQuick, kQuick, kQuick, {kAd1}, {kAd1}},
        ChainCase{"CounterTwo", 2, kQuick, kQuick, kQuick, {kAd1, kAd2}, {kAd1, kAd2}},
        // Ad 2 takes ad 1's turn, after the launch ad, not while it is on screen.
        ChainCase{"Ad1FailsBeforeTheLaunchAdEnds", 2, kQuick, kFailsQuickly, kQuick, {kAd1, kAd2}, {kAd2}},
        ChainCase{"Ad1FailsAfterTheLaunchAdEnded",
                  2,
                  kQuick,
                  LoadOutcome::Error(3, "No fill.", 6),
                  kQuick,
                  {kAd1, kAd2},
                  {kAd2}},
        ChainCase{"LaunchAdFailsToLoad",
                  2,
                  LoadOutcome::Error(3, "No fill.", 1),
                  kQuick,
                  kQuick,
                  {kAd1, kAd2},
                  {kAd1, kAd2}},
        ChainCase{"Ad1LoadsAfterTheLaunchAdEnded",
                  2,
                  kQuick,
                  LoadOutcome::Success(6),
                  kQuick,
                  {kAd1, kAd2},
                  {kAd1, kAd2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainedOpenAds, AdLoadedAfterTheLaunchAdEndedShowsOnTheFrameItArrives) {
    Counter(1);
    LoadOf(kAd1, LoadOutcome::Success(6));
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(10);
    ASSERT_TRUE(AdOf(kAd1));
    const int64_t loaded =
        FrameOf("App open ad loaded with response : " + AdOf(kAd1)->ad().getResponseInfo().toString());
    ASSERT_GE(loaded, 0);
    EXPECT_GT(loaded, FrameOf("Vardenix: OpenAdsManager : Closed AppOpenAd"));
    EXPECT_LE(ShowFrame(kAd1) - loaded, 1);
}

TEST_F(ChainedOpenAds, BelowTheLaunchSessionNothingExtraLoads) {
    Counter(2);
    NoLaunchAdInFirstSession();
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(10);
    EXPECT_TRUE(Loaded().empty());
}

TEST_F(ChainedOpenAds, AskedAgainAfterTheChainItShowsNoUsedAd) {
    Counter(2);
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(15);
    ASSERT_EQ(Shown().size(), 3u);
    MultipleOpenAds::Instance()->showMultipleOpenAds();
    RunFor(5);
    EXPECT_EQ(Calls("admob", "show"), 3u);
    for (const auto& a : sims->admob().ads(AdKind::AppOpen)) EXPECT_LE(a->showCalls(), 1) << a->adUnitId();
    EXPECT_TRUE(log().Contains(
        "Vardenix: MultipleOpenAds : Multiple OpenAds already started; ignoring the new request."));
}

TEST_F(ChainedOpenAds, MissingSecondIdStopsTheChainAfterAdOne) {
    Counter(2);
    afterLoad = [this] { V()->AdmobOpenAdID2.clear(); };
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(15);
    EXPECT_EQ(Loaded(), std::vector<std::string>{kAd1});
    EXPECT_TRUE(log().Contains("Vardenix: OpenAds : IDs are Null. Skipping Load for OpenAd"));
    EXPECT_EQ(Shown(), (std::vector<std::string>{kLaunch, kAd1}));
}

}  // namespace
