// The buffer of ad events reported before analytics was ready: bounded, and nothing in it is lost
// however late analytics comes up.
#include <string>
#include <vector>

#include "monetization/Vardenix_SolarEngine.h"
#include "tests/monetization/analytics_fixture.h"

using namespace analytics_test;
using S = FirebaseManager::AdStatus;
using F = FirebaseManager::AdFormats;
using P = VardenixPlaceholders;
using services::sim::Delivery;
using services::sim::InitOutcome;

namespace {

// SetUp leaves Firebase marked unusable and Solar Engine given a key but not started, so reports
// put in the buffer have nowhere to go yet. A test then brings up the services it needs, in the
// order it wants to check.
class AdEventBuffer : public AnalyticsFixture {
  protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        fb()._FirebaseOkToUse = false;
        v->SolarEngineID = "se-key";
        se = Make("SolarEngineObj", &v->gameObject())->AddComponent<Vardenix_SolarEngine>();
    }
    // Solar Engine is given revenue per thousand impressions: 20000 micros are 0.02 USD, which the
    // tests expect as an ecpm of 20.
    static AdData Paid(int64_t micros, P place = P::Reward) {
        return AdData(S::AdPaid, F::RewardedVideo, place, "Coins", AdmobPaidValue{micros, "USD", 0},
                      std::nullopt);
    }
    static AdData ShowRequest(P place) { return AdData(S::ShowAdRequested, F::Banner, place, "Main", "Max"); }
    // The buffered reports that reached Firebase, as status:placeholder.
    std::vector<std::string> SentNames() const {
        // The name filter comes first because std::get throws unless the first parameter holds a
        // string; these two events carry the placeholder there.
        std::vector<std::string> out;
        for (const Sent& s : FirebaseEvents())
            if (s.name == "AdPaid" || s.name == "ShowAdRequested")
                out.push_back(s.name + ":" + std::get<std::string>(s.params[0].second));
        return out;
    }
    size_t Impressions() const { return sims->calls().count("solarengine", "trackAdImpression"); }
    Vardenix_SolarEngine* se = nullptr;
};

TEST_F(AdEventBuffer, KeepsAtMostItsCapDroppingTheOldestWithAWarning) {
    // Values run from 1 to the cap plus 3, so losing 1, 2 and 3 leaves 4 at the front and the
    // newest value at the back.
    for (size_t i = 0; i < Vardenix::kAdDataListCap + 3; ++i)
        v->setBufferDataObjs(Paid(static_cast<int64_t>(i + 1)));
    ASSERT_EQ(v->adDataList.size(), Vardenix::kAdDataListCap);
    EXPECT_EQ(v->adDataList.front().AdmobData->valueMicros, 4) << "the three oldest went";
    EXPECT_EQ(v->adDataList.back().AdmobData->valueMicros,
              static_cast<int64_t>(Vardenix::kAdDataListCap + 3));
    EXPECT_EQ(
        log().Count(
            "Vardenix: Vardenix : Ad event buffer is full, dropping the oldest entry: AdPaid RewardedVideo "
            "Reward"),
        3u);
}

TEST_F(AdEventBuffer, EachEntryGoesToEachServiceWhenThatServiceIsUp) {
    // Solar Engine needs 8 seconds from its start, so it is still starting when Firebase comes up
    // after 5 and is ready by the end of the last RunFor, at about 9.
    sims->solarEngine().setInit(InitOutcome::Success(Delivery::AfterSeconds(8)));
    se->initSolarEngine();
    v->setBufferDataObjs(Paid(20000, P::Reward));
    v->setBufferDataObjs(ShowRequest(P::Menu));
    v->pushBufferData();  // ten seconds after the main menu; nothing is up yet
    RunFor(5);
    EXPECT_TRUE(FirebaseEvents().empty());
    EXPECT_EQ(v->adDataList.size(), 2u);

    fb()._FirebaseOkToUse = true;
    // One frame is enough, with no second pushBufferData: once asked for, the flush keeps being
    // tried. The ad request owes only Firebase and leaves the list.
    Step();
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"AdPaid:Reward", "ShowAdRequested:Menu"}))
        << "Firebase does not wait for Solar Engine";
    EXPECT_EQ(Impressions(), 0u);
    ASSERT_EQ(v->adDataList.size(), 1u) << "the paid entry still owes Solar Engine its revenue";
    RunFor(4);
    ASSERT_EQ(Impressions(), 1u);
    EXPECT_DOUBLE_EQ(sims->calls().last("solarengine", "trackAdImpression")->args["ecpm"].get<double>(),
                     20.0);
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"AdPaid:Reward", "ShowAdRequested:Menu"}))
        << "each service gets the entry once";
    EXPECT_TRUE(v->adDataList.empty());
}

TEST_F(AdEventBuffer, SolarEngineGetsTheRevenueThoughFirebaseNeverComesUp) {
    se->initSolarEngine();
    v->setBufferDataObjs(Paid(10000));
    v->pushBufferData();
    RunFor(2);
    EXPECT_EQ(Impressions(), 1u);
    EXPECT_TRUE(FirebaseEvents().empty());
    ASSERT_EQ(v->adDataList.size(), 1u) << "the Firebase report waits";
    // The waiting entry has to remember that its revenue was delivered; otherwise later attempts
    // would count it again.
    RunFor(30);
    EXPECT_EQ(Impressions(), 1u);
}

TEST_F(AdEventBuffer, WaitingEntriesKeepTheirPlaceAheadOfLaterOnes) {
    fb()._FirebaseOkToUse = true;
    v->setBufferDataObjs(Paid(1000, P::Reward));
    v->setBufferDataObjs(ShowRequest(P::Menu));
    // Firebase takes both entries, but the Reward one stays because Solar Engine has not started.
    // The Menu request leaves, and Shop then joins behind Reward.
    v->pushBufferData();
    v->setBufferDataObjs(Paid(2000, P::Shop));
    ASSERT_EQ(v->adDataList.size(), 2u);
    EXPECT_EQ(v->adDataList[0].PlaceholderName, P::Reward);
    EXPECT_EQ(v->adDataList[1].PlaceholderName, P::Shop);
}

TEST_F(AdEventBuffer, EntriesAfterTheFirstFlushAreSentToo) {
    // With Solar Engine off the format managers always buffer; before, everything after the one
    // flush stayed in the list for the rest of the run.
    v->EnableSolarEngine = false;
    fb()._FirebaseOkToUse = true;
    v->setBufferDataObjs(ShowRequest(P::Menu));
    v->pushBufferData();
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"ShowAdRequested:Menu"}));

    v->setBufferDataObjs(ShowRequest(P::Shop));
    // With Solar Engine disabled this paid entry owes Firebase alone, so the next frame sends it
    // along with the request queued before it.
    v->setBufferDataObjs(Paid(5000, P::LevelComplete));
    Step();
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"ShowAdRequested:Menu", "ShowAdRequested:Shop",
                                                     "AdPaid:LevelComplete"}));

    // Firebase goes away (a restart without a network) and comes back later: the entry waits.
    fb()._FirebaseOkToUse = false;
    v->setBufferDataObjs(ShowRequest(P::Revive));
    RunFor(30);
    EXPECT_EQ(v->adDataList.size(), 1u);
    fb()._FirebaseOkToUse = true;
    Step();
    EXPECT_EQ(SentNames().back(), "ShowAdRequested:Revive");
    EXPECT_TRUE(v->adDataList.empty());
}

TEST_F(AdEventBuffer, FailedSolarEngineStartLetsThePaidEntryGo) {
    // The fixture's key no longer matches, so the start will fail. Until it has been tried, the
    // paid entry waits; once it has failed, the entry is given up without a second Firebase
    // report.
    sims->solarEngine().setValidAppKey("another-key");
    fb()._FirebaseOkToUse = true;
    v->setBufferDataObjs(Paid(10000));
    v->pushBufferData();
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"AdPaid:Reward"}));
    EXPECT_EQ(v->adDataList.size(), 1u);
    se->initSolarEngine();
    RunFor(1);
    EXPECT_EQ(Impressions(), 0u);
    EXPECT_TRUE(v->adDataList.empty());
    EXPECT_EQ(SentNames().size(), 1u);
}

TEST_F(AdEventBuffer, ChildUserStillGetsTheSolarEnginePostBacks) {
    // Firebase stays off for a child for the whole run; Solar Engine runs in its kids mode.
    v->UserTypeChild = true;
    v->setBufferDataObjs(Paid(10000));
    v->pushBufferData();
    se->initSolarEngine();
    RunFor(1);
    EXPECT_EQ(Impressions(), 1u);
    EXPECT_TRUE(FirebaseEvents().empty());
    // The list empties though Firebase never came up: for a child the entry does not wait for it,
    // unlike the one in SolarEngineGetsTheRevenueThoughFirebaseNeverComesUp.
    EXPECT_TRUE(v->adDataList.empty());
}

TEST_F(AdEventBuffer, ByteBrewStillStartingHoldsTheFlush) {
    v->EnableByteBrew = true;
    v->EnableSolarEngine = false;
    fb()._FirebaseOkToUse = true;
    // ByteBrew takes 2 seconds to start. After 1 second the report is held back even though
    // Firebase is usable; after 3 it has gone out.
    sims->byteBrew().setInit(InitOutcome::Success(Delivery::AfterSeconds(2)));
    sims->byteBrew().initializeByteBrew();
    v->setBufferDataObjs(ShowRequest(P::Menu));
    v->pushBufferData();
    RunFor(1);
    EXPECT_TRUE(SentNames().empty());
    RunFor(2);
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"ShowAdRequested:Menu"}));
}

}  // namespace
