// Behaviour the interstitial and rewarded-video managers share, checked on both networks.
#include <ostream>
#include <string>
#include <vector>

#include "tests/monetization/formats_fixture.h"

namespace formats_test {
namespace {

constexpr auto kMenu = VardenixPlaceholders::Menu;

struct Format {
    const char* name;
    bool rewarded;
    bool onMax;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const Format& f, std::ostream* os) {
    *os << f.name;
}

// MaxFullScreen picks its rows by position, 1 and 3, so a reordering here has to be carried over
// there.
const Format kFormats[] = {
    {"InterAdmob", false, false},
    {"InterMax", false, true},
    {"RewardedAdmob", true, false},
    {"RewardedMax", true, true},
};

// Runs a test body once per row. The helpers hide which manager, network fake and show call a row
// uses, so that bodies branch just where the networks or formats differ.
class FullScreen : public FormatsFixture, public ::testing::WithParamInterface<Format> {
  protected:
    const Format& F() const { return GetParam(); }
    AdKind Kind() const { return F().rewarded ? AdKind::Rewarded : AdKind::Interstitial; }
    int Network() const { return F().onMax ? kNetworkMax : kNetworkAdmob; }
    // Function-local statics let this return a reference for either format. The spelling has to
    // match the logged text exactly.
    const std::string& Tag() const {
        static const std::string inter = "Vardenix: InterestialManager : ",
                                 rewarded = "Vardenix: RVManager : ";
        return F().rewarded ? rewarded : inter;
    }

    // Configure takes the interstitial network first and the rewarded one second; the format not
    // under test gets 0. RewardedMax thus becomes Configure(0, kNetworkMax).
    void ConfigureRow() { Configure(F().rewarded ? 0 : Network(), F().rewarded ? Network() : 0); }
    void Load() {
        if (F().rewarded)
            rv->loadRewardedVideoAds();
        else
            inter->loadInterestitials();
    }
    // Queues the events of a coming show, so call it before Show.
    void Script(const ShowScript& s) {
        if (F().onMax)
            max->shows().push(Kind(), s);
        else
            admob->shows().push(Kind(), s);
    }
    // A failed ASSERT_TRUE returns from this helper alone; the test that called it goes on,
    // already marked as failed.
    void Show() {
        if (F().rewarded)
            v->showRewardedVideoAds(kMenu, "Row", [] {});
        else
            ASSERT_TRUE(v->ShowInterestitial(kMenu, "Row"));
    }
    bool Ready() {
        return F().rewarded ? rv->isRewardedVideoAdAvailable(kMenu, false)
                            : inter->isInterestitialReadyToShow(kMenu, false);
    }
};

// ---------------------------------------------------------------- retries

TEST_P(FullScreen, FailedLoadsBackOffOnRealTimeAndStopAfterTenInARow) {
    ConfigureRow();
    const std::string service = F().onMax ? "max" : "admob";
    const std::string method =
        F().rewarded ? "loadRewardedAd" : (F().onMax ? "loadInterstitial" : "loadInterstitialAd");
    // setDefault makes the retries fail too, not just the next load, so they run to their limit.
    if (F().onMax)
        max->loads().setDefault(Kind(), LoadOutcome::Error(-5001, "No fill", 0));
    else
        admob->loads().setDefault(Kind(), LoadOutcome::Error(3, "No fill", 0));
    E().time().timeScale(0);  // a paused game does not hold the retries back

    Load();
    // The ten waits add up to 382 seconds: 2+4+8+16+32 is 62, and five waits of 64 add 320. A run
    // of 400 seconds leaves room for them.
    RunFor(400, 0.05);
    const std::vector<double> expected{2, 4, 8, 16, 32, 64, 64, 64, 64, 64};
    const auto gaps = Gaps(service, method);
    ASSERT_EQ(gaps.size(), expected.size()) << "ten retries after the first load, then none";
    for (size_t i = 0; i < gaps.size(); ++i) {
        // A retry may not come early, but it can be a little late because time moves in frames of
        // 0.05 seconds.
        EXPECT_GE(gaps[i], expected[i]) << i;
        EXPECT_LE(gaps[i], expected[i] + 0.2) << i;
    }
    const std::string giveUp =
        !F().onMax
            ? Tag() + (F().rewarded ? "Admob RV" : "Admob Inter") +
                  " failed 10 times in a row (load failed). Pausing retries until the next load request."
        : F().rewarded
            ? Tag() +
                  "Max Rewarded Ad permanently failed to load after 10 attempts. Will retry again on next "
                  "explicit load call (e.g. app foreground/session change)."
            : Tag() +
                  "Max Interestitial permanently failed to load after 10 attempts. Will retry again on next "
                  "explicit load call.";
    EXPECT_EQ(log().Count(giveUp), 1u);
    EXPECT_EQ(v->AdFailedReason, "No fill");

    // An explicit load still asks the network once.
    Load();
    // Eleven calls came before: the first load and ten retries. The explicit load is the twelfth.
    // Three seconds hold AdMob's 2 second retry, the thirteenth, but not the 4 second wait that
    // follows it.
    RunFor(3, 0.05);
    if (F().onMax) {
        EXPECT_EQ(Calls(service, method), 12u) << "no MAX retry until a MAX load succeeds";
        // The failure count is still at its limit, so this one failure gives up at once and logs
        // the message again.
        EXPECT_EQ(log().Count(giveUp), 2u);
        max->loads().setDefault(Kind(), LoadOutcome::Success(0));
        Load();
        ASSERT_TRUE(RunUntil([&] { return Ready(); }, 2));
        EXPECT_EQ(F().rewarded ? rv->retryAttempt : inter->retryAttempt, 0);
    } else {
        EXPECT_EQ(Calls(service, method), 13u)
            << "the AdMob count restarted: the next failure waits 2 s again";
    }
}

// ---------------------------------------------------------------- on screen

TEST_P(FullScreen, AdShowingFlagFollowsOpenAndCloseNotALatePaidEvent) {
    ConfigureRow();
    Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 5));
    Script(ShowScript().opened(0.1).closed(0.5).paid(0.003, "USD", 0.2));
    Show();
    // The flag is checked while the ad is open, after it closes, and once more after the paid
    // event, which is scripted last.
    RunFor(0.3);
    EXPECT_TRUE(v->AdShowingAtTheMoment);
    RunFor(0.4);
    EXPECT_FALSE(v->AdShowingAtTheMoment);
    RunFor(1);
    EXPECT_FALSE(v->AdShowingAtTheMoment) << "a paid event after the close must not raise the flag again";
    // Proves that the late paid event did arrive; without it the check above would hold for the
    // wrong reason.
    EXPECT_FALSE(reports->Of(F().onMax ? "logMaxAdData" : "logAdmobData", AdStatus::AdPaid).empty());
}

TEST_P(FullScreen, PaidImpressionIsReportedWithItsRevenueAndMovesTheTimerOfInterstitialsOnly) {
    ConfigureRow();
    v->isTestModeEnabled = true;
    Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 5));
    Script(ShowScript().opened(0.1).paid(0.0025, "USD", 0.1).closed(1));
    // Moved 100 seconds back so that a restart of the timer shows as a later time.
    v->lastAdShownTime = E().wallClock().UtcNow().AddSeconds(-100);
    const auto before = v->lastAdShownTime;
    Show();
    RunFor(0.5);
    // The ad is paid but still open here. An interstitial has already moved the time; a rewarded
    // ad must leave it alone until the close.
    EXPECT_EQ(v->lastAdShownTime > before, !F().rewarded) << "paid: interstitials restart the ad timer";
    RunFor(1);
    EXPECT_GT(v->lastAdShownTime, before) << "closed";
    const AdFormats format = F().rewarded ? AdFormats::RewardedVideo : AdFormats::Interestitial;

    if (!F().onMax) {
        const auto paid = reports->Of("logAdmobData", AdStatus::AdPaid);
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(paid[0].format, format);
        EXPECT_EQ(paid[0].placeholder, kMenu);
        EXPECT_EQ(paid[0].subPlaceholder, "Row");
        ASSERT_TRUE(paid[0].admob);
        // AdMob counts money in millionths: 0.0025 USD is 2500 micros. The MAX checks below expect
        // the plain 0.0025.
        EXPECT_EQ(paid[0].admob->valueMicros, 2500);
        EXPECT_EQ(paid[0].admob->currencyCode, "USD");
        const auto solar = reports->Of("trackAdmobRevenue");
        ASSERT_EQ(solar.size(), 1u);
        EXPECT_EQ(solar[0].format, format);
        EXPECT_EQ(solar[0].admob->valueMicros, 2500);
        EXPECT_TRUE(Sent("ad_impression").empty());
        return;
    }
    const std::string unit = F().rewarded ? kMaxRV : kMaxInter;
    const auto impressions = Sent("ad_impression");
    ASSERT_EQ(impressions.size(), 1u);
    // Vectors compare in order, so the position of each parameter is checked as well as its value.
    EXPECT_EQ(impressions[0].params,
              (std::vector<AnalyticsParam>{{"ad_platform", std::string("AppLovin")},
                                           {"ad_source", std::string("AppLovin")},
                                           {"ad_unit_name", unit},
                                           {"ad_format", std::string(F().rewarded ? "REWARDED" : "INTER")},
                                           {"value", 0.0025},
                                           {"currency", std::string("USD")}}));
    EXPECT_TRUE(
        log().Contains(Tag() + (F().rewarded ? "ad_impression Logged for Max Rewarded to Firebase"
                                             : "ad_impression Logged for Max Interestitial to Firebase")));
    EXPECT_TRUE(log().Contains(Tag() + "MAX ON PAID REV 0.0025"));
    const auto paid = reports->Of("logMaxAdData", AdStatus::AdPaid);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].format, format);
    ASSERT_TRUE(paid[0].max);
    EXPECT_DOUBLE_EQ(paid[0].max->revenue, 0.0025);
    EXPECT_EQ(paid[0].max->adUnitIdentifier, unit);
    ASSERT_EQ(reports->Of("trackMaxRevenue").size(), 1u);
    EXPECT_EQ(reports->Of("trackMaxRevenue")[0].format, format);
}

// AdMob has no impression event of its own: MAX rows only.
using MaxFullScreen = FullScreen;

TEST_P(MaxFullScreen, ImpressionWhileFirebaseIsNotReadyIsBufferedAndSentOnceOnFlush) {
    ConfigureRow();
    Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 5));
    FirebaseManager::Instance()._FirebaseOkToUse = false;
    Script(ShowScript().opened(0.1).paid(0.004, "USD", 0.1).closed(0.5));
    Show();
    RunFor(1.5);
    EXPECT_TRUE(
        log().Contains(Tag() + (F().rewarded ? "ISSUES IN FIREBASE SDK While Logging ad_impression for Max "
                                               "RV. Needs Investigation."
                                             : "ISSUES IN FIREBASE SDK While Logging ad_impression for Max "
                                               "InterAds. Needs Investigation.")));
    EXPECT_TRUE(Sent("ad_impression").empty());
    ASSERT_EQ(v->adDataList.size(), 1u);
    EXPECT_TRUE(v->adDataList[0].MaxImpression);
    EXPECT_EQ(reports->Of("logMaxAdData", AdStatus::AdPaid).size(), 1u)
        << "the paid report itself goes out at once";

    FirebaseManager::Instance()._FirebaseOkToUse = true;
    // The flush sends within this call, without a frame in between.
    v->pushBufferData();
    const auto impressions = Sent("ad_impression");
    ASSERT_EQ(impressions.size(), 1u);
    // Index 4 is the value, after platform, source, unit name and format.
    EXPECT_EQ(impressions[0].params[4], (AnalyticsParam{"value", 0.004}));
    EXPECT_EQ(reports->Of("logMaxAdData", AdStatus::AdPaid).size(), 1u)
        << "the flush does not repeat the paid report";
    EXPECT_TRUE(v->adDataList.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, FullScreen, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });
// The alias gives the MAX-only test a suite name of its own, so it can be instantiated with just
// the two MAX rows while still using the FullScreen fixture.
INSTANTIATE_TEST_SUITE_P(Formats, MaxFullScreen, ::testing::Values(kFormats[1], kFormats[3]),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- failure reasons

struct Reason {
    const char* name;
    // An absent message and an empty one are separate inputs with the same result, N.A.
    std::optional<std::string> message;
    std::string stored;
};
void PrintTo(const Reason& r, std::ostream* os) {
    *os << r.name;
}

class FailureReasons : public ::testing::TestWithParam<Reason> {};

TEST_P(FailureReasons, AreCleanedBeforeTheyAreKept) {
    EXPECT_EQ(CleanAdError(GetParam().message), GetParam().stored);
}

// The limit is 100 characters, not bytes: 99 letters and one two-byte character are kept, 101
// bytes in all, and the second such character is dropped whole. Outer spaces go, and the carriage
// return, line feed and tab inside the text leave two spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, FailureReasons,
    ::testing::Values(Reason{"Missing", std::nullopt, "N.A"}, Reason{"Empty", std::string(""), "N.A"},
                      Reason{"LongWithTrailingBreak", std::string(250, 'x') + "\n", std::string(100, 'x')},
                      Reason{"BreaksAndTabs", std::string("  No fill:\r\n\tretry later  "),
                             "No fill:  retry later"},
                      Reason{"CutBetweenCharacters", std::string(99, 'a') + "\xC3\xA9\xC3\xA9",
                             std::string(99, 'a') + "\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that the manager stores the cleaned text, where the table calls CleanAdError directly.
// One failure is queued, and the half second ends before the first retry, due 2 seconds after a
// failure.
TEST_F(FormatsFixture, LoadFailureMessageIsStoredCleaned) {
    Configure(kNetworkAdmob, 0);
    admob->loads().push(AdKind::Interstitial, LoadOutcome::Error(0, std::string(250, 'e') + "\r\n", 0));
    inter->loadInterestitials();
    RunFor(0.5);
    EXPECT_EQ(v->AdFailedReason, std::string(100, 'e'));
}

}  // namespace
}  // namespace formats_test
