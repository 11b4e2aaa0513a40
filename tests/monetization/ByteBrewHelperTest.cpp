// The ByteBrew bridge: events and their text parameters, stored counters, switches, remote values.
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/store.h"
#include "monetization/ByteBrewHelper.h"
#include "tests/monetization/analytics_fixture.h"

using namespace analytics_test;
using S = FirebaseManager::AdStatus;
using F = FirebaseManager::AdFormats;
using P = VardenixPlaceholders;
using services::sim::Delivery;
using services::sim::InitOutcome;

namespace {

// Fixture with a running bridge. Tests report through the same calls the game and the ad managers
// use, then read what the simulated ByteBrew client received. Both switches, the one of the layer
// and the one for revenue, are on unless a test turns them off.
class ByteBrewBridge : public AnalyticsFixture {
  protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        AddHelper();
    }
    // Turns the switches on before the component exists, because its start decides by them whether
    // the client is initialised; set later, the client would stay off.
    void AddHelper() {
        v->EnableByteBrew = true;
        fb().SendRevDataToBB = true;
        helper = Make("ByteBrewHelperObj", &v->gameObject())->AddComponent<ByteBrewHelper>();
        Step();  // Start
    }
    // The base restart leaves no bridge behind, so a new one is added and the helper pointer
    // replaced. Pointers to the old bridge must not be used afterwards.
    void Restart() {
        AnalyticsFixture::Restart();
        AddHelper();
    }
    // Changes the store and then adds a bridge again. Call it at the beginning of a test, before
    // events are counted.
    void UseDiskStore() {
        AnalyticsFixture::UseDiskStore();
        AddHelper();
    }
    // Takes the value in millionths of a dollar, as AdMob reports it: 10000 is 0.01 USD.
    void AdmobPaid(F format, P place, int64_t micros) {
        fb().logAdmobData(S::AdPaid, format, place, "sub", AdmobPaidValue{micros, "USD", 0}, false, true);
    }
    // Takes whole dollars, as MAX reports them, so 0.02 here equals 20000 in AdmobPaid. Unit and
    // network can be emptied to test the fallback names.
    void MaxPaid(F format, P place, double revenue, std::string unit = "max-unit",
                 std::string network = "Mintegral") {
        fb().logMaxAdData(S::AdPaid, format, place, "sub",
                          MaxAdInfo{unit, "REWARDED", network, "", "exact", revenue});
    }
    // Reads the newest event of that name, so in a series of paid ads it gives the latest counts.
    // A missing parameter comes back as the text "<no param>", not as an empty string.
    std::string Param(const std::string& event, const std::string& key) const {
        return ByteBrewParam(event, key);
    }
    std::vector<std::string> Names() const { return ByteBrewNames(); }
    // One ad revenue record, kept apart from the custom events that Names lists.
    struct Track {
        std::string type, provider, unit, location;
        double revenue;
    };
    // Copies the records in the order they were sent, so the first entry belongs to the first paid
    // call.
    std::vector<Track> Tracks() const {
        std::vector<Track> out;
        for (const auto& e : analyticsLog().events("bytebrew", "trackAdEvent"))
            out.push_back(
                {e.param("adType")->value.get<std::string>(), e.param("adProvider")->value.get<std::string>(),
                 e.param("adUnitName")->value.get<std::string>(),
                 e.param("adLocation")->value.get<std::string>(), e.param("revenue")->value.get<double>()});
        return out;
    }
    // A reference to the client's own log: clearing it between rows wipes earlier events without
    // touching the stored counters.
    services::sim::AnalyticsLog& analyticsLog() const { return sims->analyticsLog(); }
    ByteBrewHelper* helper = nullptr;
};

// Sends six paid ads and checks three counters after each: all ads, ads of the same format, and
// ads at the same placeholder. The two networks share these counters, and a restart must not reset
// them.
TEST_F(ByteBrewBridge, PaidAdsCountInTotalPerFormatAndPerPlaceholderAcrossRestarts) {
    // The counters have to outlive the restart further down, so they are kept in the disk store.
    UseDiskStore();
    // This local type hides the fixture's Step() inside the test body.
    struct Step {
        bool max;
        F format;
        P place;
        // Text and not numbers, because event parameters are sent as text.
        const char *count, *typeCount, *placeCount;
    };
    // Each row moves the total by one and only its own format and placeholder. Row three is the
    // second rewarded ad and the second at Reward, hence 3, 2, 2. Row five is the first at Revive,
    // hence 5, 4, 1. Row six is the first banner but the fourth ad at Reward, hence 6, 1, 4.
    const std::vector<Step> steps = {
        {false, F::Interestitial, P::LevelComplete, "1", "1", "1"},
        {false, F::RewardedVideo, P::Reward, "2", "1", "1"},
        {true, F::RewardedVideo, P::Reward, "3", "2", "2"},
        {false, F::RewardedVideo, P::Reward, "4", "3", "3"},
        {true, F::RewardedVideo, P::Revive, "5", "4", "1"},
        {false, F::Banner, P::Reward, "6", "1", "4"},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("paid ad " + std::to_string(i + 1));
        const Step& s = steps[i];
        if (s.max)
            MaxPaid(s.format, s.place, 0.01);
        else
            AdmobPaid(s.format, s.place, 10000);
        EXPECT_EQ(Param("AdPaid", "AdFormat"), AdFormatName(s.format));
        EXPECT_EQ(Param("AdPaid", "AdPlacement"), PlaceholderName(s.place));
        EXPECT_EQ(Param("AdPaid", "AdCount"), s.count);
        EXPECT_EQ(Param("AdPaid", "AdTypeCount"), s.typeCount);
        EXPECT_EQ(Param("AdPaid", "AdPlacementCount"), s.placeCount);
    }
    // Failures read the counters of their format and placeholder without moving them.
    fb().logAdmobData(S::AdFailedToShowIsNull, F::RewardedVideo, P::Reward, "sub", {}, true, false);
    // Same values as after the last paid ad: six in total, four rewarded and four at Reward. A
    // failure that counted itself would give 7, 5 and 5.
    EXPECT_EQ(Param("AdFailedToShowIsNull", "AdCount"), "6");
    EXPECT_EQ(Param("AdFailedToShowIsNull", "AdTypeCount"), "4");
    EXPECT_EQ(Param("AdFailedToShowIsNull", "AdPlacementCount"), "4");
    EXPECT_EQ(Param("AdFailedToShowIsNull", "AdFailedReason"), "AdIsNull");

    Restart();
    // Read straight from the store, to show that the values were saved and not just held by the
    // old bridge.
    EXPECT_EQ(E().store().GetInt("m_AdCount"), 6);
    EXPECT_EQ(E().store().GetInt("m_AdTypeCount_RewardedVideo"), 4);
    // The key is built from the format name exactly as it is spelled. Correcting the spelling
    // would start the count again from zero for players who already have one.
    EXPECT_EQ(E().store().GetInt("m_AdTypeCount_Interestitial"), 1);
    EXPECT_EQ(E().store().GetInt("m_AdPlacementCount_Reward"), 4);
    EXPECT_EQ(E().store().GetInt("m_AdPlacementCount_Revive"), 1);
    MaxPaid(F::RewardedVideo, P::Revive, 0.01);
    // Counting goes on from the stored six, and Revive from its stored one.
    EXPECT_EQ(Param("AdPaid", "AdCount"), "7");
    EXPECT_EQ(Param("AdPaid", "AdPlacementCount"), "2");
}

// Compares the full parameter list of one paid event, so an added, lost or renamed parameter fails
// here.
TEST_F(ByteBrewBridge, PaidEventCarriesRunningTotalsAndFormattedRevenue) {
    v->SDKsessionNumber = 7;
    v->UserDayPlayingTheGame = 2;
    // Playing time from earlier sessions. The event adds the running session to it.
    v->_baseTotalSeconds = 100;
    v->logLevelProgression(FirebaseManager::LevelStatus::LevelStart, FirebaseManager::LevelType::Challenge, 3,
                           FirebaseManager::LevelFailReason::None);
    // Half a second is included to pin the rounding: 12.5 seconds are reported as 13, and 100 plus
    // 12.5 as 113.
    RunFor(12.5);
    // 12500 millionths are 0.0125 USD. Revenue has six decimals, "0.012500", and the eCPM is a
    // thousand times that with four decimals, "12.5000".
    AdmobPaid(F::RewardedVideo, P::Reward, 12500);
    EXPECT_EQ(LastByteBrew("AdPaid"), (Pairs{{"AdPlacement", "Reward"},
                                             {"SubAdPlacement", "sub"},
                                             {"AdFormat", "RewardedVideo"},
                                             {"AdCount", "1"},
                                             {"AdTypeCount", "1"},
                                             {"AdPlacementCount", "1"},
                                             {"LevelNumber", "3"},
                                             {"LevelType", "Challenge"},
                                             {"SessionCount", "7"},
                                             {"SessionTime", "13"},
                                             {"UserPlaytime", "113"},
                                             {"Currency", ""},
                                             {"CurrencyBalance", "0"},
                                             {"CurrentDay", "2"},
                                             {"eCPM", "12.5000"},
                                             {"Revenue", "0.012500"},
                                             {"Network", "Admob"}}));
}

// Passes -1 as revenue and leaves unit and network empty. The ad still counts as paid, but with
// zero revenue, so a negative value cannot lower the totals.
TEST_F(ByteBrewBridge, NegativeMaxRevenueIsReportedAsZero) {
    MaxPaid(F::Interestitial, P::Menu, -1, "", "");
    EXPECT_EQ(Param("AdPaid", "Revenue"), "0.000000");
    EXPECT_EQ(Param("AdPaid", "eCPM"), "0.0000");
    // The two fallbacks are spelled differently: the network in the event is "unknown", the unit
    // in the revenue record "Unknown".
    EXPECT_EQ(Param("AdPaid", "Network"), "unknown");
    ASSERT_EQ(Tracks().size(), 1u);
    EXPECT_EQ(Tracks()[0].unit, "Unknown");
    EXPECT_EQ(Tracks()[0].revenue, 0.0);
}

TEST_F(ByteBrewBridge, RevenueTrackingTypeByFormatAndNetwork) {
    struct Row {
        F format;
        // No value means that no revenue record may be sent for this format.
        std::optional<std::string> type;
    };
    // ByteBrew gets three ad types only, so medium rectangles are filed with banners and app-open
    // ads with interstitials. Rewarded interstitials and native ads have no type and are left out.
    const std::vector<Row> rows = {{F::Banner, "Banner"},        {F::MedRect, "Banner"},
                                   {F::OpenAd, "Interstitial"},  {F::Interestitial, "Interstitial"},
                                   {F::RewardedVideo, "Reward"}, {F::RewardedInterestitial, std::nullopt},
                                   {F::NativeAds, std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(AdFormatName(row.format));
        // Drops the records of the previous row, so the count of two below belongs to this row.
        analyticsLog().clear();
        MaxPaid(row.format, P::Shop, 0.02, "max-unit-7");
        // 20000 millionths equal the 0.02 dollars of the MAX call before it, which lets both
        // records be checked against the same amount.
        AdmobPaid(row.format, P::Shop, 20000);
        const std::vector<Track> tracks = Tracks();
        if (!row.type) {
            EXPECT_TRUE(tracks.empty());
            continue;
        }
        // Stops the test if one is missing, because the next lines index both.
        ASSERT_EQ(tracks.size(), 2u);
        // MAX comes first since its paid call was made first.
        const Track& m = tracks[0];
        const Track& a = tracks[1];
        EXPECT_EQ(m.type, *row.type);
        EXPECT_EQ(m.provider, "AppLovinMax");
        EXPECT_EQ(m.unit, "max-unit-7");
        EXPECT_EQ(m.location, "Shop");
        EXPECT_DOUBLE_EQ(m.revenue, 0.02);
        EXPECT_EQ(a.type, *row.type);
        EXPECT_EQ(a.provider, "Admob");
        // An AdMob paid report carries no unit ID, so a fixed text stands in its place.
        EXPECT_EQ(a.unit, "N.A");
        EXPECT_DOUBLE_EQ(a.revenue, 0.02);
    }
}

// Firebase and ByteBrew do not get the same ad events. A MAX request goes to ByteBrew alone, while
// clicks, show requests made through the ad data calls and paid reports without a value add
// nothing there.
TEST_F(ByteBrewBridge, MaxRequestIsMirroredThoughFirebaseSkipsIt) {
    fb().logMaxAdData(S::AdRequest, F::Interestitial, P::Menu, "Play", MaxAdInfo{});
    EXPECT_TRUE(FirebaseEvents().empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"AdRequest"}));
    // Clicks and show requests are no ad events on ByteBrew.
    fb().logMaxAdData(S::AdClick, F::Interestitial, P::Menu, "Play", MaxAdInfo{});
    fb().logAdmobData(S::ShowAdRequested, F::Interestitial, P::Menu, "Play", {}, false, true);
    // Still the one request from above; neither of the two calls added an event.
    EXPECT_EQ(Names().size(), 1u);
    // An AdMob paid report without a value carries no revenue to report.
    fb().logAdmobData(S::AdPaid, F::Interestitial, P::Menu, "Play", {}, false, true);
    EXPECT_EQ(Names().size(), 1u);
}

// LogAdShowRequestedData has its own path to ByteBrew, which depends on Firebase being ready
// although the event goes to another service.
TEST_F(ByteBrewBridge, ShowRequestOnlyWhenFirebaseIsReady) {
    v->logLevelProgression(FirebaseManager::LevelStatus::LevelStart, FirebaseManager::LevelType::Challenge, 6,
                           FirebaseManager::LevelFailReason::None);
    fb().LogAdShowRequestedData(F::Banner, P::Menu, "Main", "Admob");
    // The level number and type come from the level started above. The sub-placeholder "Main" does
    // not appear in this event.
    EXPECT_EQ(LastByteBrew("ShowAdRequested"), (Pairs{{"Placeholder", "Menu"},
                                                      {"LevelNo", "6"},
                                                      {"AdPlatform", "Admob"},
                                                      {"LevelType", "Challenge"},
                                                      {"CurrentDay", "0"},
                                                      {"AdFormat", "Banner"}}));
    // Emptied so that the check after the second call sees that call alone.
    analyticsLog().clear();
    fb()._FirebaseOkToUse = false;
    fb().LogAdShowRequestedData(F::Banner, P::Menu, "Main", "Admob");
    EXPECT_TRUE(Names().empty());
}

// The revenue switch covers paid ads, their revenue records and show requests. Level and currency
// events do not depend on it and must still arrive.
TEST_F(ByteBrewBridge, RevenueSwitchOffKeepsAdEventsAwayButNotLevelsOrCurrency) {
    fb().SendRevDataToBB = false;
    AdmobPaid(F::RewardedVideo, P::Reward, 10000);
    MaxPaid(F::RewardedVideo, P::Reward, 0.01);
    fb().LogAdShowRequestedData(F::Banner, P::Menu, "Main", "Admob");
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(Tracks().empty());
    // HasKey and not a comparison with zero: the counter must never have been written, so turning
    // the switch on later starts a clean count.
    EXPECT_FALSE(E().store().HasKey("m_AdCount"));
    // True and False in the text are the states of the two switches, first the layer's and then
    // the one for revenue.
    EXPECT_TRUE(log().ContainsSubstring(
        "Cannot Log AdmobData to BB Either BB is Disabled True or Rev Data to BB is Disabled False"));
    EXPECT_TRUE(log().ContainsSubstring(
        "Cannot Log MaxData to BB Either BB is Disabled True or Rev Data to BB is Disabled False"));

    v->logLevelProgression(FirebaseManager::LevelStatus::LevelStart, FirebaseManager::LevelType::Challenge, 1,
                           FirebaseManager::LevelFailReason::None);
    v->logCurrencySink("Coins", 100, 50, Vardenix::SinkType::Unlock);
    // Level 1 is no milestone, so the start and the sink are the only two names.
    EXPECT_EQ(Names(), (std::vector<std::string>{"LevelStart", "CurrencySink"}));
}

// Sends start, complete and failed and expects the level count to stay at 1. The full lists also
// show which parameters belong to which status.
TEST_F(ByteBrewBridge, LevelCountRisesOnlyOnLevelStart) {
    v->_baseTotalSeconds = 50;
    v->logLevelProgression(FirebaseManager::LevelStatus::LevelStart, FirebaseManager::LevelType::Challenge, 2,
                           FirebaseManager::LevelFailReason::OutOfHealth);
    // Neither the booster parameters nor the fail reason are listed, although OutOfHealth was
    // passed: a start does not carry them.
    EXPECT_EQ(LastByteBrew("LevelStart"), (Pairs{{"LevelName", "Challenge"},
                                                 {"LevelNumber", "2"},
                                                 {"SessionCount", "0"},
                                                 {"SessionTime", "0"},
                                                 {"UserPlaytime", "50"},
                                                 {"CurrencyBalance", "0"},
                                                 {"CurrencyName", ""},
                                                 {"CurrentDay", "0"},
                                                 {"LevelCount", "1"}}));
    // The fraction separates two ways of rounding in the next event: the session time 42.6 becomes
    // 43 and the playing time 92.6 becomes 93, while the level time is cut to 42.
    RunFor(42.6);
    v->logLevelProgression(FirebaseManager::LevelStatus::LevelComplete, FirebaseManager::LevelType::Challenge,
                           2, FirebaseManager::LevelFailReason::OutOfHealth, true, "Shield", 2, 5, 1, 80,
                           "Coins", 250, 9);
    // A completed level adds the booster, health and move details and the level time. It still has
    // no fail reason, though one was passed.
    EXPECT_EQ(LastByteBrew("LevelComplete"), (Pairs{{"LevelName", "Challenge"},
                                                    {"LevelNumber", "2"},
                                                    {"SessionCount", "0"},
                                                    {"SessionTime", "43"},
                                                    {"UserPlaytime", "93"},
                                                    {"CurrencyBalance", "250"},
                                                    {"CurrencyName", "Coins"},
                                                    {"CurrentDay", "0"},
                                                    {"LevelCount", "1"},
                                                    {"BoosterUsed", "True"},
                                                    {"BoosterName", "Shield"},
                                                    {"BoosterUsedCount", "2"},
                                                    {"BoosterBalance", "5"},
                                                    {"WrongMoveCount", "1"},
                                                    {"RemainingHealth", "80"},
                                                    {"MoveCount", "9"},
                                                    {"LevelTime", "42"}}));
    v->logLevelProgression(FirebaseManager::LevelStatus::LevelFailed, FirebaseManager::LevelType::Challenge,
                           3, FirebaseManager::LevelFailReason::OutOfHealth);
    // Of the three statuses sent here, only the failed one carries the reason.
    EXPECT_EQ(Param("LevelFailed", "LevelFailReason"), "OutOfHealth");
    // A different level number does not raise the count either; only another LevelStart would.
    EXPECT_EQ(Param("LevelFailed", "LevelCount"), "1");
    EXPECT_EQ(E().store().GetInt("m_LevelCount"), 1);
}

// The game sends no quit event itself. The level reported on quitting is the one remembered from
// the last progression call.
TEST_F(ByteBrewBridge, QuitReportsTheRememberedLevel) {
    v->logLevelProgression(FirebaseManager::LevelStatus::LevelStart, FirebaseManager::LevelType::Boss, 8,
                           FirebaseManager::LevelFailReason::None);
    E().Quit();
    EXPECT_EQ(Param("LevelQuit", "LevelName"), "Boss");
    EXPECT_EQ(Param("LevelQuit", "LevelNumber"), "8");
    EXPECT_EQ(Param("LevelQuit", "BoosterUsed"), "False");
    // The reader's text for a missing parameter: a quit level has no fail reason.
    EXPECT_EQ(Param("LevelQuit", "LevelFailReason"), "<no param>");
}

// The milestone depends on the level number alone. It must be positive and divisible by five;
// whether the level was started, failed or quit makes no difference.
TEST_F(ByteBrewBridge, MilestoneAtEveryPositiveFifthLevelWhateverTheStatus) {
    using LS = FirebaseManager::LevelStatus;
    struct Row {
        int level;
        LS status;
        bool milestone;
    };
    // 0 and -5 are divisible by five as well, and they are in the list to show that the number
    // must also be above zero.
    const std::vector<Row> rows = {{5, LS::LevelStart, true},     {10, LS::LevelStart, true},
                                   {15, LS::LevelFailed, true},   {20, LS::LevelQuit, true},
                                   {7, LS::LevelComplete, false}, {0, LS::LevelStart, false},
                                   {-5, LS::LevelStart, false},   {1, LS::LevelSkip, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        analyticsLog().clear();
        v->logLevelProgression(row.status, FirebaseManager::LevelType::Challenge, row.level,
                               FirebaseManager::LevelFailReason::OutOfHealth);
        // The name ends in "Completed" even for a level that was just started or failed, for
        // example Level15Completed.
        const std::string name = "Level" + std::to_string(row.level) + "Completed";
        // A milestone is sent in addition to the progression event, never in place of it. Firebase
        // and ByteBrew are expected to get the same names in the same order.
        const std::vector<std::string> fbWant =
            row.milestone ? std::vector<std::string>{LevelStatusName(row.status), name}
                          : std::vector<std::string>{LevelStatusName(row.status)};
        EXPECT_EQ(FirebaseNames(), fbWant);
        EXPECT_EQ(Names(), fbWant) << "ByteBrew gets the progression first, then the milestone";
        if (row.milestone) {
            // The level number is already in the name, so the event has no parameters.
            EXPECT_TRUE(ByteBrewEvents().back().params.empty());
        }
    }
}

// Currency income counts offers in total, per offer type and per offer ID; spending counts per
// sink type. Two sources and three sinks are enough to pull these counters apart.
TEST_F(ByteBrewBridge, CurrencyEventsIncrementTheirCounters) {
    v->logCurrencySource("Coins", 600, 500, Vardenix::CurrencySourceType::RewardedVideo, "LevelComplete",
                         "offer-1", Vardenix::OfferType::Currency);
    v->logCurrencySource("Coins", 700, 100, Vardenix::CurrencySourceType::Offer, "Shop", "offer-2",
                         Vardenix::OfferType::Currency);
    // Both offers are of type Currency, so the total and the type count are 2, while offer-2 is
    // seen for the first time and has 1. No level was started, which gives level number -1, type
    // Default and count 0.
    EXPECT_EQ(LastByteBrew("CurrencySource"), (Pairs{{"LevelCount", "0"},
                                                     {"LevelType", "Default"},
                                                     {"SessionCount", "0"},
                                                     {"SessionTime", "0"},
                                                     {"UserPlaytime", "0"},
                                                     {"Currency", "Coins"},
                                                     {"CurrencyBalance", "700"},
                                                     {"Amount", "100"},
                                                     {"SourceType", "Offer"},
                                                     {"Source", "Shop"},
                                                     {"OfferID", "offer-2"},
                                                     {"OfferType", "Currency"},
                                                     {"OfferInteractionCount", "2"},
                                                     {"OfferTypeInteractionCount", "2"},
                                                     {"OfferIDInteractionCount", "1"},
                                                     {"LevelNo", "-1"},
                                                     {"CurrentDay", "0"}}));
    v->logCurrencySink("Coins", 200, 500, Vardenix::SinkType::Unlock);
    v->logCurrencySink("Coins", 100, 100, Vardenix::SinkType::Unlock);
    v->logCurrencySink("Coins", 50, 50, Vardenix::SinkType::Revive);
    EXPECT_EQ(Param("CurrencySink", "Sink"), "Revive");
    // Revive was used once. The two Unlock sinks before it have their own counter, read from the
    // store below.
    EXPECT_EQ(Param("CurrencySink", "SinkInteractionCount"), "1");
    EXPECT_EQ(E().store().GetInt("m_SinkInteractionCount_Unlock"), 2);
    // The earlier offer keeps its own count of 1; the second offer did not move it.
    EXPECT_EQ(E().store().GetInt("m_OfferIdInteractionCount_offer-1"), 1);
    EXPECT_EQ(E().store().GetInt("m_OfferTypeInteractionCount_Currency"), 2);
    EXPECT_EQ(E().store().GetInt("m_OfferInteractionCount"), 2);
}

// The layer is on, but the client never becomes ready. Events are dropped with a log line, and the
// attempt to send asks the client to initialise again.
TEST_F(ByteBrewBridge, NotInitialisedDropsEventsAndProdsTheClient) {
    // Must be set before the restart, because the bridge initialises the client when it starts.
    byteBrewInit = InitOutcome::Never();
    Restart();
    // Taken after the restart, so calls made during the start are not mistaken for those caused by
    // the events.
    const int before = sims->byteBrew().initializeCalls();
    v->logLevelProgression(FirebaseManager::LevelStatus::LevelStart, FirebaseManager::LevelType::Challenge, 1,
                           FirebaseManager::LevelFailReason::None);
    AdmobPaid(F::RewardedVideo, P::Reward, 10000);
    v->logCurrencySink("Coins", 1, 1, Vardenix::SinkType::Other);
    EXPECT_TRUE(Names().empty());
    EXPECT_GT(sims->byteBrew().initializeCalls(), before);
    EXPECT_TRUE(log().ContainsSubstring("ByteBrew has issues cannot log Event logLevelProgression."));
    EXPECT_TRUE(log().ContainsSubstring("Bytebrew has issues cannot log Event logAdmobData."));
    EXPECT_TRUE(log().ContainsSubstring("ByteBrew not ready, cannot log CurrencySink."));
    // Level and ad counters stay untouched when nothing can be sent, so they do not run ahead of
    // what ByteBrew has received.
    EXPECT_FALSE(E().store().HasKey("m_LevelCount"));
    EXPECT_FALSE(E().store().HasKey("m_AdCount"));
    // Currency counters behave differently from the two above: the sink is counted first and then
    // refused.
    EXPECT_EQ(E().store().GetInt("m_SinkInteractionCount_Other"), 1)
        << "currency counters move before the send";
}

// Here the client is ready and only the layer's switch is off. Each refusal is logged with the
// name of the event, and the currency counter still moves.
TEST_F(ByteBrewBridge, LayerSwitchOffRefusesEverythingButCurrencyCounters) {
    v->EnableByteBrew = false;
    // Level 5 is chosen because it also triggers the milestone, whose refusal is checked in the
    // log below.
    v->logLevelProgression(FirebaseManager::LevelStatus::LevelStart, FirebaseManager::LevelType::Challenge, 5,
                           FirebaseManager::LevelFailReason::None);
    AdmobPaid(F::RewardedVideo, P::Reward, 10000);
    v->logCurrencySource("Coins", 1, 1, Vardenix::CurrencySourceType::Gift, "Daily", "d1",
                         Vardenix::OfferType::Bundle);
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(log().ContainsSubstring("Bytebrew is DISABLED. CurrencySource"));
    EXPECT_TRUE(log().ContainsSubstring("Bytebrew is DISABLED. Level5Completed"));
    // Raised although the CurrencySource event itself was refused.
    EXPECT_EQ(E().store().GetInt("m_OfferInteractionCount"), 1);
    EXPECT_FALSE(E().store().HasKey("m_LevelCount"));
}

// ---------------------------------------------------------------- start and remote values

class ByteBrewStart : public AnalyticsFixture {
  protected:
    // Starts the bridge inside the test body and not in SetUp, so each test can first decide how
    // the client initialises and how it delivers remote values.
    ByteBrewHelper* Start() {
        v->EnableByteBrew = true;
        auto* h = Make("ByteBrewHelperObj", &v->gameObject())->AddComponent<ByteBrewHelper>();
        Step();
        return h;
    }
    // Counts how often the bridge asked the client for remote values, whether or not an answer
    // came.
    size_t RemoteRequests() const { return sims->calls().count("bytebrew", "remoteConfigsUpdated"); }
};

// The client answers from a worker thread, yet the game's action must run on the main thread and
// exactly once.
TEST_F(ByteBrewStart, RemoteValuesReachTheGameOnTheMainThread) {
    // The 0.2 second delay also leaves time to set the action after the start and before the
    // answer arrives.
    sims->byteBrew().setRemoteConfigDelivery(Delivery::OnThread(0.2));
    sims->byteBrew().setRemoteValue("LevelsToUnlock", "4");
    // Taken in the test body, which runs the frames and is therefore the main thread.
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> seen;
    bool onMain = false;
    ByteBrewHelper* h = Start();
    h->setRemoteConfigOnSuccess([&] {
        onMain = std::this_thread::get_id() == mainThread;
        // The second argument is the fallback. Seeing "4" and not "1" shows that the remote value
        // was there when the action ran.
        seen.push_back(sims->byteBrew().getRemoteConfigForKey("LevelsToUnlock", "1"));
    });
    RunFor(1);
    EXPECT_EQ(sims->byteBrew().initializeCalls(), 1);
    EXPECT_EQ(RemoteRequests(), 1u);
    EXPECT_EQ(seen, (std::vector<std::string>{"4"}));
    EXPECT_TRUE(onMain);

    // With no action set, a successful fetch must end in a log line and not in a call through an
    // empty function.
    h->customRemoteValuesMethod = nullptr;
    h->fetchByteBrewRemoteConfig();
    RunFor(1);
    EXPECT_TRUE(log().Contains("Vardenix: ByteBrewHelper : Bytebrew Remote Values are not set."));
}

// The game hands its action to the facade without knowing the bridge. The facade passes it on, and
// it must let go of its hook when the bridge is destroyed.
TEST_F(ByteBrewStart, GameActionReachesTheBridgeThroughTheFacade) {
    int calls = 0;
    ByteBrewHelper* h = Start();
    v->setByteFuntionsForGameLogic([&] { ++calls; });
    // Records that the action has been handed over.
    EXPECT_TRUE(v->byteBrewRemoteValuesPassed);
    RunFor(1);
    EXPECT_EQ(calls, 1);
    E().Destroy(&h->gameObject());
    // A frame has to pass before the destruction and its clean-up take effect.
    Step();
    EXPECT_FALSE(v->byteBrewSetRemoteConfigOnSuccess) << "no hook into a destroyed bridge";
}

// The client never finishes initialising, so each fetch fails and plans the next one until the
// limit is reached.
TEST_F(ByteBrewStart, FetchRetriesElevenTimesThreeSecondsApartWhileInitialising) {
    sims->byteBrew().setInit(InitOutcome::Never());
    ByteBrewHelper* h = Start();
    RunFor(2.9);
    // The counter rises when a retry is planned, not when it runs: the first fetch has failed, and
    // its retry is due at three seconds.
    EXPECT_EQ(h->retryCounter, 1);
    // Eleven retries three seconds apart end after 33 seconds, so a twelfth would have shown up
    // within this time.
    RunFor(60);
    EXPECT_EQ(h->retryCounter, 11);
    // The first fetch and its eleven retries each log once, which makes twelve.
    EXPECT_EQ(log().Count("Vardenix: ByteBrewHelper : Remote fetch failed. Retrying..."), 12u);
    EXPECT_EQ(RemoteRequests(), 0u);
}

// The client is ready after four seconds. The fetches at 0 and 3 seconds fail, the one at 6
// seconds succeeds, so the counter stands at 2 and a single request has gone out.
TEST_F(ByteBrewStart, FetchSucceedsOnARetryOnceInitialised) {
    sims->byteBrew().setInit(InitOutcome::Success(Delivery::AfterSeconds(4)));
    ByteBrewHelper* h = Start();
    RunFor(7);
    EXPECT_EQ(h->retryCounter, 2);
    EXPECT_EQ(RemoteRequests(), 1u);
    // Covers three more retry intervals, in which a leftover timer would send a second request.
    RunFor(10);
    EXPECT_EQ(RemoteRequests(), 1u) << "no retry after success";
}

// Offline, the first failure is logged and no retry is planned, so the counter stays at 0 even
// after ten seconds.
TEST_F(ByteBrewStart, NoRetryWithoutANetwork) {
    sims->byteBrew().setInit(InitOutcome::Never());
    // Switched off before the start, because the first fetch already checks the network.
    sims->platform().setOnline(false);
    ByteBrewHelper* h = Start();
    RunFor(10);
    EXPECT_EQ(h->retryCounter, 0);
    EXPECT_EQ(log().Count("Vardenix: ByteBrewHelper : Remote fetch failed. Retrying..."), 1u);
}

// Start() is not used here because it would turn the layer's switch on. The bridge still registers
// as the instance while switched off, and it does so without touching the client.
TEST_F(ByteBrewStart, SwitchedOffInTheLayerTheClientIsNeverStarted) {
    auto* h = Make("ByteBrewHelperObj", &v->gameObject())->AddComponent<ByteBrewHelper>();
    Step();
    EXPECT_EQ(sims->byteBrew().initializeCalls(), 0);
    EXPECT_EQ(RemoteRequests(), 0u);
    EXPECT_EQ(ByteBrewHelper::Instance(), h);
    Make("Second")->AddComponent<ByteBrewHelper>();
    // The second helper removes itself during this frame, together with its whole object, so the
    // lookup by name finds nothing afterwards.
    Step();
    EXPECT_EQ(ByteBrewHelper::Instance(), h) << "a second helper removes itself";
    EXPECT_EQ(E().Find("Second"), nullptr);
}

}  // namespace
