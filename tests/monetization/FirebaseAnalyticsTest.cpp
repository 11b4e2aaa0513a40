// Firebase events: exact names, parameters and parameter types under each gate; the revenue caches.
#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/store.h"
#include "monetization/FirebaseManager.h"
#include "monetization/QualityAdjuster.h"
#include "monetization/VardenixLog.h"
#include "tests/monetization/analytics_fixture.h"

using namespace analytics_test;
using S = FirebaseManager::AdStatus;
using F = FirebaseManager::AdFormats;
using P = VardenixPlaceholders;

namespace {

// One combination of switches that Apply writes before a table row runs. The defaults describe the
// fully open state, so a row that closes a gate changes only that one.
struct Gates {
    // Written to _FirebaseOkToUse. With it false, every row in the table expects nothing to be
    // sent, quality events included.
    bool ready = true;
    // Written to enableFirebaseLogs. It holds back progression, power-up, show-request and
    // detailed ad events, while the plain format event of a paid ad still goes out.
    bool custom = true;
    // Turns on both the adjuster's switch and DisableSDKOnLowMemory. The device itself is rated
    // Poor in SetUp for all rows, so this flag decides only whether that rating has an effect.
    bool poor = false;
};
constexpr Gates kOpen{};
// Aggregate initialization goes by position: ready, custom, poor. Reordering the fields of Gates
// would silently change what these constants mean.
constexpr Gates kNotReady{false, true, false};
constexpr Gates kCustomOff{true, false, false};
constexpr Gates kPoor{true, true, true};

// One case: open or close the gates, run the call, compare everything that was sent. The expected
// list is matched whole and in order, so an empty list asserts silence and an additional event
// fails the row.
struct Row {
    const char* label;
    Gates gates;
    std::function<void(FirebaseManager&)> call;
    std::vector<Sent> expected;
};

// Amounts are in millionths of a dollar: 30000 stands for 0.03, which is the value the paid row
// expects in its revenue event.
AdmobPaidValue Micros(int64_t m) {
    return {m, "USD", 0};
}
// The default of 0.004 dollars is under the 0.02 threshold, so a paid event built from it raises
// the cached revenue without sending a revenue event.
MaxAdInfo Info(double revenue = 0.004) {
    return {"max-inter-unit", "INTER", "AppLovin", "", "exact", revenue};
}

// Ad events at level 4 of type Challenge on day 3.
Params AdmobBase(const char* source, const char* format) {
    // Order and type both count, since the parameters are compared as a sequence: the level is an
    // integer, but the day is text although Apply sets it as a number.
    // ProgressionSetsTheLevelOfLaterAdEventsEvenWhenNotReady also reads positions 2 and 5 of this
    // layout.
    return {{"Placeholder", Text("LevelComplete")},
            {"SubPlaceholder", Text("NextBtn")},
            {"LevelNo", Int(4)},
            {"AdSource", Text(source)},
            {"AdPlatform", Text("Admob")},
            {"LevelType", Text("Challenge")},
            {"AdFormat", Text(format)},
            {"CurrentDay", Text("3")}};
}
Params MaxBase(const char* place, const char* sub, const char* source, const char* unit) {
    // Unlike the Admob layout, this one carries AdUnitName between the platform and the level
    // type, which shifts the later positions by one. The format is fixed, so the helper serves
    // interstitial rows only.
    return {{"Placeholder", Text(place)},     {"SubPlaceholder", Text(sub)},       {"LevelNo", Int(4)},
            {"AdSource", Text(source)},       {"AdPlatform", Text("Max")},         {"AdUnitName", Text(unit)},
            {"LevelType", Text("Challenge")}, {"AdFormat", Text("Interestitial")}, {"CurrentDay", Text("3")}};
}
// Takes the base list by value, so the caller's list stays as it was, and appends the additions
// after it. That matches events whose status-specific parameters follow the common ones.
Params Plus(Params p, const Params& more) {
    p.insert(p.end(), more.begin(), more.end());
    return p;
}
// The float parameter is deliberate: the expected amount is rounded to single precision before it
// becomes a double, as the reported sums are. Passing 0.03 through a double would give a slightly
// different number and fail the exact comparison.
Sent Revenue(const char* name, float value) {
    return {name, {{"value", Dbl(value)}, {"currency", Text("USD")}}};
}

const std::vector<Row>& Table() {
    // Built once, on the first call. The lambdas capture nothing and receive the manager as an
    // argument, so rows hold no reference to a fixture that may be gone.
    static const std::vector<Row> rows = {
        {"plain event",
         kOpen,
         [](FirebaseManager& f) { f.logEvent("NoInternetConnection"); },
         {{"NoInternetConnection", {}}}},
        {"plain event, not ready",
         kNotReady,
         [](FirebaseManager& f) { f.logEvent("NoInternetConnection"); },
         {}},
        {"plain event, poor device",
         kPoor,
         [](FirebaseManager& f) { f.logEvent("NoInternetConnection"); },
         {}},
        {"int parameter",
         kOpen,
         [](FirebaseManager& f) { f.logEventWithIntValueParameter("SDKStartTime", "Seconds", 12); },
         {{"SDKStartTime", {{"Seconds", Int(12)}}}}},
        {"int parameter without a name",
         kOpen,
         [](FirebaseManager& f) { f.logEventWithIntValueParameter("SDKStartTime", "", 12); },
         {{"SDKStartTime", {}}}},
        {"text parameter",
         kOpen,
         [](FirebaseManager& f) {
             f.LogEventWithStringValueParameter("SDKInfo", "Version", "Vardenix_7.20");
         },
         {{"SDKInfo", {{"Version", Text("Vardenix_7.20")}}}}},
        {"text parameter without a value",
         kOpen,
         [](FirebaseManager& f) { f.LogEventWithStringValueParameter("SDKInfo", "Version", ""); },
         {{"SDKInfo", {}}}},
        {"dictionary of every kind",
         kOpen,
         [](FirebaseManager& f) {
             // Covers how each kind is converted: both integer widths and the bool arrive as
             // integers, float and double as doubles, an empty value as the text "null", and an
             // unsupported value as its own text. 1 << 40 does not fit in 32 bits, so narrowing
             // would show, and 0.5f is exact in binary, so it equals the double 0.5.
             f.logEventWithParameter("Shop", {{"item", std::string("rifle")},
                                              {"coins", int32_t{500}},
                                              {"total", int64_t{1} << 40},
                                              {"first", true},
                                              {"price", 0.99},
                                              {"ratio", 0.5f},
                                              {"none", std::monostate{}},
                                              {"id", FirebaseManager::UnsupportedValue{"Guid", "ab-12"}}});
         },
         {{"Shop",
           {{"item", Text("rifle")},
            {"coins", Int(500)},
            {"total", Int(int64_t{1} << 40)},
            {"first", Int(1)},
            {"price", Dbl(0.99)},
            {"ratio", Dbl(0.5)},
            {"none", Text("null")},
            {"id", Text("ab-12")}}}}},
        {"dictionary, not ready",
         kNotReady,
         [](FirebaseManager& f) {
             f.logEventWithParameter("Shop", {{"a", 1}});
         },
         {}},
        {"progression",
         kOpen,
         [](FirebaseManager& f) {
             // The status supplies the event name and the remaining arguments become parameters.
             // The day comes from the value set in Apply, not from the call.
             f.logLevelProgression(FirebaseManager::LevelStatus::LevelFailed,
                                   FirebaseManager::LevelType::Challenge, 4,
                                   FirebaseManager::LevelFailReason::OutOfHealth);
         },
         {{"LevelFailed",
           {{"LevelType", Text("Challenge")},
            {"LevelNo", Int(4)},
            {"LevelFailReason", Text("OutOfHealth")},
            {"CurrentDay", Text("3")}}}}},
        {"progression, custom events off",
         kCustomOff,
         [](FirebaseManager& f) {
             f.logLevelProgression(FirebaseManager::LevelStatus::LevelStart,
                                   FirebaseManager::LevelType::Challenge, 4,
                                   FirebaseManager::LevelFailReason::None);
         },
         {}},
        {"power-up",
         kOpen,
         [](FirebaseManager& f) { f.logPowerUpUsage(FirebaseManager::PowerUpNames::PowerUp3, "Medkit"); },
         {{"PowerUpUsed",
           {{"LevelType", Text("Challenge")},
            {"LevelNo", Int(4)},
            {"StandardPowerUpName", Text("PowerUp3")},
            {"GamePowerUpName", Text("Medkit")}}}}},
        {"power-up, custom events off",
         kCustomOff,
         [](FirebaseManager& f) { f.logPowerUpUsage(FirebaseManager::PowerUpNames::PowerUp3, "Medkit"); },
         {}},
        {"power-up, not ready",
         kNotReady,
         [](FirebaseManager& f) { f.logPowerUpUsage(FirebaseManager::PowerUpNames::PowerUp3, "Medkit"); },
         {}},
        {"admob request",
         kOpen,
         [](FirebaseManager& f) {
             // With no paid value the ad source is expected as "N.A". The two trailing booleans
             // have no trace in a request; they surface only in the event for a null ad.
             f.logAdmobData(S::AdRequest, F::Interestitial, P::LevelComplete, "NextBtn", {}, false, true);
         },
         {{"AdRequest", AdmobBase("N.A", "Interestitial")}}},
        {"admob failed to show",
         kOpen,
         [](FirebaseManager& f) {
             // The failure reason is not an argument: "NoFill" is the text Apply stored in
             // AdFailedReason. Here the reason precedes the internet flag, while the Max event has
             // them the other way round.
             f.logAdmobData(S::AdFailedToShow, F::Interestitial, P::LevelComplete, "NextBtn", {}, false,
                            true);
         },
         {{"AdFailedToShow",
           Plus(AdmobBase("N.A", "Interestitial"),
                {{"AdFailedReason", Text("NoFill")}, {"InternetAvailable", Text("true")}})}}},
        {"admob ad was null",
         kOpen,
         [](FirebaseManager& f) {
             // The booleans are swapped compared with the other rows, and the expected texts show
             // which is which: the first says the ad was null, the second whether it could be
             // shown.
             f.logAdmobData(S::AdFailedToShowIsNull, F::Interestitial, P::LevelComplete, "NextBtn", {}, true,
                            false);
         },
         {{"AdFailedToShowIsNull",
           Plus(AdmobBase("N.A", "Interestitial"), {{"AdmobInterestitialAdIsNull", Text("true")},
                                                    {"AdmobInterestitialAdCanShowAd", Text("false")},
                                                    {"InternetAvailable", Text("true")}})}}},
        {"admob paid above the threshold",
         kOpen,
         [](FirebaseManager& f) {
             // 30000 millionths is 0.03 dollars, over the threshold in a single step because Apply
             // emptied the store. The order is fixed: revenue event, then format event, then the
             // detailed AdPaid.
             f.logAdmobData(S::AdPaid, F::Interestitial, P::LevelComplete, "NextBtn", Micros(30000), false,
                            true);
         },
         {Revenue("Total_Ads_Revenue_001", 0.03f),
          {"InterestitialShown", {}},
          {"AdPaid", AdmobBase("Admob", "Interestitial")}}},
        {"admob paid, custom events off",
         kCustomOff,
         [](FirebaseManager& f) {
             // 10000 millionths is 0.01 dollars, below the threshold, so no revenue event is due.
             // What remains shows that the format event does not depend on the custom-event
             // switch, while AdPaid does.
             f.logAdmobData(S::AdPaid, F::RewardedVideo, P::Reward, "Coins", Micros(10000), false, true);
         },
         {{"RewardedVideoShown", {}}}},
        {"admob paid, not ready",
         kNotReady,
         [](FirebaseManager& f) {
             // The same amount as in the open row, so the empty result comes from the gate and not
             // from the threshold.
             f.logAdmobData(S::AdPaid, F::Interestitial, P::LevelComplete, "NextBtn", Micros(30000), false,
                            true);
         },
         {}},
        {"admob paid, poor device",
         kPoor,
         [](FirebaseManager& f) {
             f.logAdmobData(S::AdPaid, F::Interestitial, P::LevelComplete, "NextBtn", Micros(30000), false,
                            true);
         },
         {}},
        {"max request is never sent",
         kOpen,
         [](FirebaseManager& f) {
             // All gates are open here; the silence belongs to the request status itself on the
             // Max path. The Admob path does send its requests.
             f.logMaxAdData(S::AdRequest, F::Interestitial, P::LevelComplete, "NextBtn", Info());
         },
         {}},
        {"max click",
         kOpen,
         [](FirebaseManager& f) {
             f.logMaxAdData(S::AdClick, F::Interestitial, P::LevelComplete, "NextBtn", Info());
         },
         {{"AdClick", MaxBase("LevelComplete", "NextBtn", "AppLovin", "max-inter-unit")}}},
        {"max click without information",
         kOpen,
         [](FirebaseManager& f) {
             // Empty ad information yields "N.A" for both the source and the unit name, and the
             // event is still sent.
             f.logMaxAdData(S::AdClick, F::Interestitial, P::LevelComplete, "NextBtn", {});
         },
         {{"AdClick", MaxBase("LevelComplete", "NextBtn", "N.A", "N.A")}}},
        {"max failed to show hides the placement",
         kOpen,
         [](FirebaseManager& f) {
             // The placement is passed in but expected as "N.A" in both placement fields, whereas
             // source and unit are kept. Only this status does so among the Max rows.
             f.logMaxAdData(S::AdFailedToShow, F::Interestitial, P::LevelComplete, "NextBtn", Info());
         },
         {{"AdFailedToShow",
           Plus(MaxBase("N.A", "N.A", "AppLovin", "max-inter-unit"),
                {{"InternetAvailable", Text("true")}, {"AdFailedReason", Text("NoFill")}})}}},
        {"max ad was null",
         kOpen,
         [](FirebaseManager& f) {
             f.logMaxAdData(S::AdFailedToShowIsNull, F::Interestitial, P::LevelComplete, "NextBtn", Info());
         },
         {{"AdFailedToShowIsNull", Plus(MaxBase("LevelComplete", "NextBtn", "AppLovin", "max-inter-unit"),
                                        {{"InternetAvailable", Text("true")}})}}},
        {"max paid below the threshold",
         kOpen,
         [](FirebaseManager& f) {
             // 0.004 stays under the threshold, so only the format event and AdPaid appear, in
             // that order.
             f.logMaxAdData(S::AdPaid, F::Interestitial, P::LevelComplete, "NextBtn", Info(0.004));
         },
         {{"InterestitialShown", {}},
          {"AdPaid", MaxBase("LevelComplete", "NextBtn", "AppLovin", "max-inter-unit")}}},
        {"max click, custom events off",
         kCustomOff,
         [](FirebaseManager& f) {
             f.logMaxAdData(S::AdClick, F::Interestitial, P::LevelComplete, "NextBtn", Info());
         },
         {}},
        {"show request",
         kOpen,
         [](FirebaseManager& f) { f.LogAdShowRequestedData(F::Banner, P::Menu, "Main", "Max"); },
         {{"ShowAdRequested",
           {{"Placeholder", Text("Menu")},
            {"SubPlaceholder", Text("Main")},
            {"LevelNo", Int(4)},
            {"LevelType", Text("Challenge")},
            {"AdFormat", Text("Banner")},
            {"CurrentDay", Text("3")},
            {"AdPlatform", Text("Max")}}}}},
        {"show request, custom events off",
         kCustomOff,
         [](FirebaseManager& f) { f.LogAdShowRequestedData(F::Banner, P::Menu, "Main", "Max"); },
         {}},
        {"show request, not ready",
         kNotReady,
         [](FirebaseManager& f) { f.LogAdShowRequestedData(F::Banner, P::Menu, "Main", "Max"); },
         {}},
        {"format event",
         kOpen,
         [](FirebaseManager& f) { f.logStandAloneFormatEvents(F::RewardedInterestitial); },
         {{"RewardedInterestitialShown", {}}}},
        {"campaign event",
         kOpen,
         [](FirebaseManager& f) { f.LogToFirebase("FifteenAdsShown", 0.25f); },
         {Revenue("FifteenAdsShown", 0.25f)}},
        {"campaign event, not ready",
         kNotReady,
         [](FirebaseManager& f) { f.LogToFirebase("FifteenAdsShown", 0.25f); },
         {}},
        // The quality events announce the quality stop; they must get through it.
        {"quality event on a poor device",
         kPoor,
         [](FirebaseManager& f) { f.logQualityEvent("PoorQuality", 400); },
         {{"PoorQuality", {{"AvaileableMemory", Int(400)}}}}},
        {"quality event, not ready",
         kNotReady,
         [](FirebaseManager& f) { f.logQualityEvent("PoorQuality", 400); },
         {}},
    };
    return rows;
}

// Adds to the shared fixture a device that is already rated Poor, so that a single switch per row
// can make the quality stop take effect or not.
class FirebaseReports : public AnalyticsFixture {
  protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        // A device with 400 MB free: the adjuster rates it Poor; its switch decides the stop.
        sims->platform().setFreeMemoryBytes(int64_t{400} << 20);
        // The free memory must be set before the rating is made, and the adjuster is enabled for
        // that call. Apply later flips the switch without rating the device again.
        quality = Make("QualityAdjuster")->AddComponent<QualityAdjuster>();
        quality->EnableQualityAdjuster = true;
        quality->AdjustQualitySettings("test");
    }
    // Resets whatever a previous row may have left, then sets the gates and the level, day and
    // failure reason that the expected events quote. Call it first in a test: it overwrites these
    // fields and clears both logs.
    void Apply(const Gates& g) {
        // Cached revenue and the ad count live in the store. Without this wipe, the 0.01 paid in
        // one row would add to the amounts of later rows and could push one of them over the
        // threshold.
        E().store().DeleteAll();
        analyticsLog().clear();
        log().Clear();
        fb()._FirebaseOkToUse = g.ready;
        v->enableFirebaseLogs = g.custom;
        quality->EnableQualityAdjuster = g.poor;
        fb().DisableSDKOnLowMemory = g.poor;
        fb().currentLevelNumber = 4;
        fb().currentLevelType = "Challenge";
        v->UserDayPlayingTheGame = 3;
        v->AdFailedReason = "NoFill";
    }
    QualityAdjuster* quality = nullptr;
};

// Uses non-fatal checks so that one failing row does not hide the rest, and the trace label names
// the row in the failure output.
TEST_F(FirebaseReports, EachCallUnderEachGateSendsExactlyItsEvents) {
    for (const Row& row : Table()) {
        SCOPED_TRACE(row.label);
        Apply(row.gates);
        row.call(fb());
        EXPECT_EQ(FirebaseEvents(), row.expected);
        // A poor device must explain its silence in the log. The quality event row is left out by
        // the second condition, because its event passes the stop.
        if (row.gates.poor && row.expected.empty()) {
            EXPECT_TRUE(
                log().Contains("Vardenix: FirebaseManager : Device Quality Poor : SDK Working Stopped."));
        }
    }
}

// The level fields are updated before the readiness gate has its say: the progression event is
// dropped, yet a later ad event carries level 9 and Boss in place of the 4 and Challenge from
// Apply.
TEST_F(FirebaseReports, ProgressionSetsTheLevelOfLaterAdEventsEvenWhenNotReady) {
    Apply(kNotReady);
    fb().logLevelProgression(FirebaseManager::LevelStatus::LevelStart, FirebaseManager::LevelType::Boss, 9,
                             FirebaseManager::LevelFailReason::None);
    EXPECT_TRUE(FirebaseEvents().empty());
    EXPECT_TRUE(log().ContainsSubstring(
        "Firebase has issues cannot log Event, Cannot Log Progression Event to Firebase."));
    // The gate is opened by hand, since a second Apply would put level 4 and Challenge back and
    // erase what is being tested.
    fb()._FirebaseOkToUse = true;
    fb().logAdmobData(S::AdClick, F::Banner, P::Menu, "Main", {}, false, true);
    const std::vector<Sent> sent = FirebaseEvents();
    // Fatal on purpose: the next lines index into the first event and would read out of bounds if
    // nothing had been sent.
    ASSERT_EQ(sent.size(), 1u);
    const Params& p = sent[0].params;
    EXPECT_EQ(p[2], (std::pair<std::string, Value>{"LevelNo", Int(9)}));
    EXPECT_EQ(p[5], (std::pair<std::string, Value>{"LevelType", Text("Boss")}));
    EXPECT_EQ(fb().currentLevelStatus, "LevelStart");
}

TEST_F(FirebaseReports, OfflineDeviceReportsInternetUnavailable) {
    Apply(kOpen);
    // Must differ from the default state, under which the table rows expect "true". Apply does not
    // touch reachability, so this setting holds for the call below.
    E().application().internetReachability(engine::NetworkReachability::NotReachable);
    fb().logAdmobData(S::AdFailedToShow, F::RewardedVideo, P::Reward, "Coins", {}, false, true);
    const std::vector<Sent> sent = FirebaseEvents();
    ASSERT_EQ(sent.size(), 1u);
    // Relies on the internet flag being the last parameter of the Admob failure event, after the
    // reason.
    EXPECT_EQ(sent[0].params.back(), (std::pair<std::string, Value>{"InternetAvailable", Text("false")}));
}

TEST_F(FirebaseReports, AnalyticsClientFailuresAreCaughtAndLogged) {
    Apply(kOpen);
    // From here each send throws with this text, which should then turn up in the log messages
    // checked below.
    sims->analytics().setLogEventThrows("quota");
    EXPECT_NO_THROW(fb().logEvent("X"));
    EXPECT_NO_THROW(fb().logAdmobData(S::AdClick, F::Banner, P::Menu, "Main", {}, false, true));
    EXPECT_NO_THROW(fb().logMaxAdData(S::AdClick, F::Banner, P::Menu, "Main", {}));
    EXPECT_NO_THROW(fb().LogAdShowRequestedData(F::Banner, P::Menu, "Main", "Max"));
    EXPECT_NO_THROW(fb().logQualityEvent("PoorQuality", 1));
    // Not throwing is half of the contract; each of the five calls must also leave its own
    // message. The show request shares the AdmobData wording, so only the status after the bar
    // tells the two apart.
    EXPECT_TRUE(log().ContainsSubstring("[Error] Exception while logging event 'X' to Firebase: quota"));
    EXPECT_TRUE(
        log().ContainsSubstring("Firebase Exception while logging AdmobData: quota | AdStatus: AdClick"));
    EXPECT_TRUE(log().ContainsSubstring("Firebase Exception while logging MaxData: quota"));
    EXPECT_TRUE(
        log().ContainsSubstring("Exception while logging AdmobData: quota | AdStatus: ShowAdRequested"));
    EXPECT_TRUE(log().ContainsSubstring("QualityAdjuster : Exeption Logging Quality event quota"));
}

TEST_F(FirebaseReports, UnsupportedDictionaryValuesAreNamedInAWarning) {
    Apply(kOpen);
    // An empty value is treated like an unsupported one and reported with the type name "null".
    // The table above checks the texts that are sent; this test checks only the warnings.
    fb().logEventWithParameter("Shop",
                               {{"id", FirebaseManager::UnsupportedValue{"Guid", "ab-12"}}, {"none", {}}});
    EXPECT_TRUE(log().ContainsSubstring(
        "[FirebaseHelper] Parameter 'id' has unsupported type: Guid. Converting to string."));
    EXPECT_TRUE(log().ContainsSubstring(
        "[FirebaseHelper] Parameter 'none' has unsupported type: null. Converting to string."));
}

// ---------------------------------------------------------------- revenue caches

class RevenueCaches : public AnalyticsFixture {
  protected:
    // Reports one paid ad through the Max path, whose revenue is given in dollars, so tests can
    // state amounts directly.
    void Paid(double dollars) {
        fb().logMaxAdData(S::AdPaid, F::RewardedVideo, P::Reward, "Coins", Info(dollars));
    }
    // A paid ad also produces events that are not about the caches, such as the format event.
    // Keeping only the two campaign names lets a test compare the whole list; it accumulates over
    // the test, as nothing here clears it.
    std::vector<Sent> Campaign() const {
        std::vector<Sent> out;
        for (const Sent& s : FirebaseEvents())
            if (s.name == "Total_Ads_Revenue_001" || s.name == "FifteenAdsShown") out.push_back(s);
        return out;
    }
    engine::KeyValueStore& store() { return E().store(); }
};

TEST_F(RevenueCaches, ThresholdFiresAtOnceOrOnlyRaisesTheCache) {
    Paid(0.03);
    EXPECT_EQ(Campaign(), (std::vector<Sent>{Revenue("Total_Ads_Revenue_001", 0.03f)}));
    // The fallback of -1 separates a cache that was written back as 0 from a key that was never
    // stored.
    EXPECT_EQ(store().GetFloat("TaichiTroasCache", -1), 0.0f);

    Paid(0.01);
    // Still one event, the earlier one: 0.01 starts a new sum from the emptied cache instead of
    // adding to the 0.03 already reported.
    EXPECT_EQ(Campaign().size(), 1u);
    EXPECT_EQ(store().GetFloat("TaichiTroasCache", -1), 0.01f);
}

TEST_F(RevenueCaches, SinglePrecisionSumOfTwoCentsStaysBelowTheDoubleThreshold) {
    // 0.01f + 0.01f is the float nearest 0.02, which lies just below the double 0.02.
    Paid(0.01);
    Paid(0.01);
    EXPECT_TRUE(Campaign().empty());
    // Lifts the sum to about 0.0201, clear of the threshold. The expected value repeats the
    // additions in the same order in float, because another order or precision could differ in the
    // last bit.
    Paid(0.0001);
    EXPECT_EQ(Campaign(), (std::vector<Sent>{Revenue("Total_Ads_Revenue_001", 0.01f + 0.01f + 0.0001f)}));
}

// Follows two caches fed by the same ads: one is reported and emptied on every twentieth paid ad,
// the other waits for the revenue threshold. Twenty-one ads of 0.0005 come to about 0.0105, so the
// threshold never interferes.
TEST_F(RevenueCaches, BothCachesSurviveARestartAndTheTwentiethAdFires) {
    // Needed before the first payment, so that the values written are still there after Restart.
    UseDiskStore();
    float troas = 0;
    float taichi = 0;
    for (int i = 0; i < 19; ++i) {
        Paid(0.0005);
        // Added step by step in float, like the caches, since 19 * 0.0005f may round differently
        // and the comparisons are exact.
        troas += 0.0005f;
        taichi += 0.0005f;
    }
    EXPECT_TRUE(Campaign().empty()) << "19 ads of 0.0005 stay below both triggers";
    Restart();
    EXPECT_EQ(store().GetInt("AdCountforEvent", -1), 19);
    EXPECT_EQ(store().GetFloat("tRoasCache", -1), troas);
    EXPECT_EQ(store().GetFloat("TaichiTroasCache", -1), taichi);

    Paid(0.0005);
    troas += 0.0005f;
    taichi += 0.0005f;
    // The twentieth ad is included in the amount, and the threshold event must be absent from the
    // list.
    EXPECT_EQ(Campaign(), (std::vector<Sent>{Revenue("FifteenAdsShown", troas)}));
    Paid(0.0005);
    taichi += 0.0005f;
    Restart();
    EXPECT_EQ(store().GetInt("AdCountforEvent", -1), 1) << "the 21st paid ad starts a new count";
    // Only the 21st ad is in this cache, which shows that the report emptied it; the other one
    // holds all 21.
    EXPECT_EQ(store().GetFloat("tRoasCache", -1), 0.0005f);
    EXPECT_EQ(store().GetFloat("TaichiTroasCache", -1), taichi) << "the threshold cache keeps counting";
}

// 0.5 would pass the threshold at once, so a missing gate could not go unnoticed. HasKey is
// stricter than reading a value: even a stored zero would fail.
TEST_F(RevenueCaches, NotReadyReportsLeaveTheCachesAlone) {
    fb()._FirebaseOkToUse = false;
    Paid(0.5);
    EXPECT_FALSE(store().HasKey("AdCountforEvent"));
    EXPECT_FALSE(store().HasKey("TaichiTroasCache"));
}

TEST_F(RevenueCaches, RemoteThresholdIsUsed) {
    // 0.3 is far above the usual 0.02 but below 0.5, so the first payment stays silent only if
    // this field is honoured. The second brings the sum to 0.6 and the whole amount is reported.
    fb().DuzIdaz_threshold = 0.5;
    Paid(0.3);
    EXPECT_TRUE(Campaign().empty());
    Paid(0.3);
    EXPECT_EQ(Campaign(), (std::vector<Sent>{Revenue("Total_Ads_Revenue_001", 0.3f + 0.3f)}));
}

}  // namespace
