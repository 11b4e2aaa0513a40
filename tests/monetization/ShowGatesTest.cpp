// Every show request against the gates of the layer: what the request reaches and the exact message.
#include <functional>
#include <string>
#include <vector>

#include "tests/monetization/layer_fixture.h"

namespace layer_test {
namespace {

// Sends single ad requests through Vardenix and checks which manager they reach, whether the app
// is asked to quit, and which message is written. The table drives one parameterised test: Apply
// puts the layer into the state of a case, Send makes the request, runs a frame and sums up the
// outcome as a string, and the test compares it. The log is emptied between Apply and Send, so the
// log lines found belong to the request. The ShowRules tests cover what needs several requests or
// elapsed time: rewards completed on close, deferred hides, buffered reports, the ad break timer
// and the app-open pause.
enum class Request { Inter, RV, RVInter, Banner, BigBanner, SecondBanner, TimeCheck };

// Each value is one bit, so a case can combine them: kInit | kNoNet | kCheckOn is 1 + 2 + 4 = 7.
// The enum is unscoped so that the result of | converts to the unsigned state field. A new flag
// takes the next free power of two, 128.
enum State : unsigned {
    kNone = 0,
    kInit = 1,
    kNoNet = 2,
    kCheckOn = 4,  // the stored no-internet check
    kPoor = 8,     // device quality Poor with the stop switch on
    kNoConfig = 16,
    kNoRVManager = 32,
    kNotReady = 64,  // the asked manager has nothing to show
};

// The cases fill this with designated initialisers, which must follow the order of the fields, so
// moving a field breaks the table. The state defaults to kInit; a case that names its own state
// replaces that default and has to repeat kInit to run initialised. That is how kPoor alone means
// a poor device before initialisation.
struct GateCase {
    const char* name;
    unsigned state = kInit;
    Request request = Request::Inter;
    // What the request reached, in this order: "inter", "rv", "rvinter", "admob.<call>", "max.<call>",
    // "time check passes", "quit"; empty when refused.
    std::string reached = {};
    // A log line or a toast that must be written; empty: none in particular.
    std::string message = {};
    // A line that must not be written (a gate that comes later).
    std::string absent = {};
    // Changes the configuration record before the request, for example to switch a format off or
    // move it to another network.
    std::function<void(Root&)> config = nullptr;
    // Changes fields of the layer itself, such as the session number or the ad interval. It runs
    // after config and before the frame that Apply steps.
    std::function<void(Vardenix&)> tweak = nullptr;
    // With the default of 0 the last ad counts as shown at the moment of the request, so a case
    // that needs the interval to have passed must set this.
    double secondsSinceLastAd = 0;
};

// GoogleTest finds this overload by argument lookup and prints the name of a failing case instead
// of the raw bytes of the struct.
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

// The expected texts are compared as the layer writes them, spelling included, so correcting a
// word here alone makes the cases fail. These strings must stay above kCases, which copies them
// while the globals of this file are initialised in order of definition.
const std::string kNotInit = "!!!!SDK is not Initialized. Make sure you have called init funtion.!!!";
const std::string kPoorMsg = Line("FirebaseManager", "Device Quality Poor : SDK Working Stopped.");
// For messages the layer logs under its own name. Toast texts stand in the table without it.
std::string V(const std::string& msg) {
    return Line("Vardenix", msg);
}

class ShowGates : public LayerFixture, public ::testing::WithParamInterface<GateCase> {
  protected:
    // The order of the steps matters. Initialisation goes first, so that the network, the device
    // and the managers are still in order while the layer starts, and the fault of the case is
    // added afterwards. kNoRVManager and kNotReady cannot be combined, because the second writes
    // through the rv pointer that the first sets to null.
    void Apply(const GateCase& c) {
        if (c.state & kInit) Init();
        if (c.state & kNoNet) NoNetwork();
        if (c.state & kCheckOn) v->setEnableNoInternetCheck(true);
        if (c.state & kPoor) PoorDevice();
        if (c.state & kNoConfig) PlaceholderReader::Instance().root.reset();
        if (c.state & kNoRVManager) {
            E().Destroy(&rv->gameObject());
            // Send tests this pointer before it reads the show counter, so it must not keep
            // pointing to the destroyed manager.
            rv = nullptr;
        }
        // The managers are still asked and still count the request; they only answer that nothing
        // was shown. That is why rv_not_ready expects both "rv" and the message for the player.
        if (c.state & kNotReady) inter->answer = rv->answer = rvInter->answer = false;
        if (c.config) c.config(config());
        if (c.tweak) c.tweak(*v);
        Step();  // destroys land, the engine settles
        // Set after the frame above, so that the frame does not add to the elapsed time. Send
        // makes the time check before it steps, so a case with 30 seconds expects exactly 30/30 in
        // the message and is refused, while 31 passes.
        v->lastAdShownTime = E().wallClock().UtcNow().AddSeconds(-c.secondsSinceLastAd);
        // Drops what Init and the state changes have logged. Without this an expected line could
        // be found although the request did not write it, and a forbidden one could be left over
        // from the start.
        log().Clear();
    }

    // Returns what was reached as a comma-separated list in the fixed order of the checks below,
    // not in the order of the calls. The interstitial and rewarded managers appear once however
    // often they were asked, but each banner call is listed, so an unexpected extra call changes
    // the string and fails the case.
    std::string Send(Request r) {
        const auto sub = "gate";
        bool timePassed = false;
        switch (r) {
            case Request::Inter:
                v->ShowInterestitial(Vardenix::Placeholders::LevelComplete, sub);
                break;
            case Request::RV:
                v->showRewardedVideoAds(Vardenix::Placeholders::Reward, sub, [] {});
                break;
            case Request::RVInter:
                v->showRVInter(Vardenix::Placeholders::Reward, sub, [] {});
                break;
            case Request::Banner:
                // Positions for both networks are passed with each banner request, since the
                // configuration record decides which network serves it. The same request therefore
                // gives "admob.ShowBanner" by default and "max.ShowBanner" when a case changes the
                // network.
                v->ShowBanner(Vardenix::Placeholders::Menu, sub, AdSize::Banner(), AdPosition::Top,
                              MaxAdViewPosition::TopCenter, false);
                break;
            case Request::BigBanner:
                v->showBigBanner(Vardenix::Placeholders::Menu, sub, AdPosition::Bottom,
                                 MaxAdViewPosition::BottomCenter);
                break;
            case Request::SecondBanner:
                v->showSecondBanner(AdSize::Banner(), AdPosition::Bottom, MaxAdViewPosition::BottomCenter);
                break;
            case Request::TimeCheck:
                // This request has no manager to reach, so its answer is kept and listed as "time
                // check passes"; a refusal leaves the string empty.
                timePassed = v->canShowInterBecauseOfTimeCheck();
                break;
        }
        Step();  // banner shows run from the dispatcher on the next frame
        std::vector<std::string> reached;
        if (inter->shows) reached.push_back("inter");
        // rv is null in the cases that remove the rewarded video manager.
        if (rv && rv->shows) reached.push_back("rv");
        if (rvInter->shows) reached.push_back("rvinter");
        for (const auto& c : admobBanners->calls) reached.push_back("admob." + c);
        for (const auto& c : maxBanners->calls) reached.push_back("max." + c);
        if (timePassed) reached.push_back("time check passes");
        // Listed last, so an expected "quit" on its own also proves that the request reached no
        // manager before the app was told to quit.
        if (E().quitRequested()) reached.push_back("quit");
        std::string joined;
        // The comma goes only before the second and later entries: one entry gives "inter", two
        // would give "inter,quit", and none leaves the string empty, which the table reads as
        // refused.
        for (const auto& s : reached) joined += (joined.empty() ? "" : ",") + s;
        return joined;
    }
};

// An empty message or absent text skips its check, so such a case is judged by what it reached.
// The absent text proves the order of the gates: when two would refuse, only the earlier one may
// speak, as in rv_quality_before_network, where the internet dialog line must be missing.
TEST_P(ShowGates, ReachesOrRefusesWithItsMessage) {
    const GateCase& c = GetParam();
    Apply(c);
    EXPECT_EQ(Send(c.request), c.reached);
    if (!c.message.empty()) {
        // The layer tells some refusals to the log and others to the player, so the text may turn
        // up in either place.
        EXPECT_TRUE(log().Contains(c.message) || Toasted(c.message)) << c.message;
    }
    if (!c.absent.empty()) {
        EXPECT_FALSE(log().Contains(c.absent) || Toasted(c.absent)) << c.absent;
    }
}

// clang-format off
const GateCase kCases[] = {
    // Interstitials: network, quality, initialisation, then the manager.
    {.name = "inter_shown", .request = Request::Inter, .reached = "inter", .message = V("Network Aavailable.")},
    {.name = "inter_not_initialised", .state = kNone, .request = Request::Inter, .reached = "quit", .message = kNotInit},
    {.name = "inter_quality_stop", .state = kInit | kPoor, .request = Request::Inter, .reached = "", .message = kPoorMsg},
    {.name = "inter_no_internet_check_on", .state = kInit | kNoNet | kCheckOn, .request = Request::Inter,
     .reached = "", .message = V("No Internet to Show Inter Ads")},
    {.name = "inter_no_internet_check_off", .state = kInit | kNoNet, .request = Request::Inter, .reached = "inter",
     .message = "", .absent = V("No Internet to Show Inter Ads")},
    {.name = "inter_no_internet_before_init", .state = kNoNet | kCheckOn, .request = Request::Inter, .reached = "",
     .message = V("No Internet to Show Inter Ads"), .absent = kNotInit},

    // Rewarded videos: initialisation, quality, network, then the manager.
    {.name = "rv_shown", .request = Request::RV, .reached = "rv", .message = V("Trying to show ad for Reward")},
    {.name = "rv_not_initialised_before_quality", .state = kPoor, .request = Request::RV, .reached = "quit",
     .message = kNotInit, .absent = kPoorMsg},
    {.name = "rv_quality_before_network", .state = kInit | kPoor | kNoNet | kCheckOn, .request = Request::RV,
     .reached = "", .message = kPoorMsg, .absent = V("Showing Internet Dialog.")},
    {.name = "rv_no_internet_check_on", .state = kInit | kNoNet | kCheckOn, .request = Request::RV, .reached = "",
     .message = "Rewarded Videos are Not Available. Check your Internet Connection."},
    {.name = "rv_no_internet_check_off", .state = kInit | kNoNet, .request = Request::RV, .reached = "rv"},
    {.name = "rv_not_ready", .state = kInit | kNotReady, .request = Request::RV, .reached = "rv",
     .message = "Rewarded Videos are Not Available. Check your internet connection."},
    {.name = "rv_manager_missing", .state = kInit | kNoRVManager, .request = Request::RV, .reached = "",
     .message = V("RV MANAGER IS NULL.")},
    {.name = "rv_served_as_inter_within_the_timer", .request = Request::RV, .reached = "inter",
     .message = V("Showing Interestitials Instead of Rewarded Videos."),
     .tweak =
         [](Vardenix& v) {
             // Only 5 of the 30 seconds have passed, so the interval alone would hold an
             // interstitial back. The case still expects "inter", since a rewarded request served
             // this way must not be lost to the timer.
             v.ShowInterInsteadOfRV = true;
             v.adTimerInter = 30;
         }, .secondsSinceLastAd = 5},

    // Rewarded interstitials.
    {.name = "rvinter_shown", .request = Request::RVInter, .reached = "rvinter", .message = ""},
    {.name = "rvinter_not_initialised", .state = kPoor, .request = Request::RVInter, .reached = "quit",
     .message = kNotInit, .absent = kPoorMsg},
    {.name = "rvinter_quality_stop", .state = kInit | kPoor, .request = Request::RVInter, .reached = "",
     .message = kPoorMsg},
    {.name = "rvinter_no_internet", .state = kInit | kNoNet | kCheckOn, .request = Request::RVInter, .reached = "",
     .message = "Rewarded Videos are Not Available. Check your internet connection."},
    {.name = "rvinter_disabled", .request = Request::RVInter, .reached = "",
     .message = V("Rewarded Inters are Nor Admob or They are Not Enabled."),
     .config = [](Root& r) { r.RVInters.RVInter.Enabled = false; }},
    {.name = "rvinter_on_max_served_as_rv", .request = Request::RVInter, .reached = "rv",
     .message = V("Trying to show ad for Reward"), .config = [](Root& r) { r.RVInters.RVInter.Network = kNetworkMax; }},
    {.name = "rvinter_on_no_network_served_as_rv", .request = Request::RVInter, .reached = "rv",
     .message = V("Trying to show ad for Reward"), .config = [](Root& r) { r.RVInters.RVInter.Network = 0; }},
    {.name = "rvinter_on_unknown_network_served_as_rv", .request = Request::RVInter, .reached = "rv",
     .message = V("Trying to show ad for Reward"), .config = [](Root& r) { r.RVInters.RVInter.Network = 3; }},
    {.name = "rvinter_not_ready", .state = kInit | kNotReady, .request = Request::RVInter, .reached = "rvinter",
     .message = "Rewarded Videos are Not Available. Check your Internet Connection."},

    // Simple banner: no initialisation check, the request reaches the manager before the networks are up.
    {.name = "banner_shown_admob", .request = Request::Banner, .reached = "admob.ShowBanner",
     .message = Line("Banner", "from ShowBanner Admob Banner Status is None and DoubleBanner Status is None")},
    {.name = "banner_shown_max", .request = Request::Banner, .reached = "max.ShowBanner",
     .message = Line("Banner", "from ShowBanner Max Banner Status is None and DoubleBanner Status is None"),
     .config = [](Root& r) { r.BannerAds.SimpleBanner.Network = kNetworkMax; }},
    {.name = "banner_before_init", .state = kNone, .request = Request::Banner, .reached = "admob.ShowBanner"},
    {.name = "banner_no_internet", .state = kInit | kNoNet, .request = Request::Banner, .reached = "",
     .message = V("No Internet to Show Banner Ads")},
    {.name = "banner_quality_stop", .state = kInit | kPoor, .request = Request::Banner, .reached = "", .message = kPoorMsg},
    {.name = "banner_record_missing", .state = kInit | kNoConfig, .request = Request::Banner, .reached = "",
     .message = V("Banners Json Object is Null. Check JSON")},
    {.name = "banner_disabled", .request = Request::Banner, .reached = "", .message = V("Banners are Disabled from Json"),
     .config = [](Root& r) { r.BannerAds.SimpleBanner.Enabled = false; }},
    {.name = "banner_session_below_threshold", .request = Request::Banner, .reached = "",
     .message = V("Banners Cannot be Shown Due to Session Number.3/2"),
     .config = [](Root& r) { r.BannerAds.SimpleBanner.StartFromSession = 3; },
     .tweak = [](Vardenix& v) { v.SDKsessionNumber = 2; }},
    {.name = "banner_session_at_threshold", .request = Request::Banner, .reached = "admob.ShowBanner", .message = "",
     .config = [](Root& r) { r.BannerAds.SimpleBanner.StartFromSession = 3; },
     .tweak = [](Vardenix& v) { v.SDKsessionNumber = 3; }},

    // Big banner: network, quality, initialisation, record.
    {.name = "bigbanner_shown_admob", .request = Request::BigBanner, .reached = "admob.showBigBanner"},
    {.name = "bigbanner_shown_max", .request = Request::BigBanner, .reached = "max.showBigBanner", .message = "",
     .config = [](Root& r) { r.BannerAds.MedRect.Network = kNetworkMax; }},
    {.name = "bigbanner_not_initialised", .state = kNone, .request = Request::BigBanner, .reached = "quit",
     .message = kNotInit},
    {.name = "bigbanner_no_internet_before_init", .state = kNoNet, .request = Request::BigBanner, .reached = "",
     .message = V("No Internet to Show MRect Banner Ads"), .absent = kNotInit},
    {.name = "bigbanner_quality_stop", .state = kInit | kPoor, .request = Request::BigBanner, .reached = "",
     .message = kPoorMsg},
    {.name = "bigbanner_record_missing", .state = kInit | kNoConfig, .request = Request::BigBanner, .reached = "",
     .message = V("MedRect Json Object is Null. Check JSON")},
    {.name = "bigbanner_disabled", .request = Request::BigBanner, .reached = "",
     .message = V("MedRect are Disabled from Json"), .config = [](Root& r) { r.BannerAds.MedRect.Enabled = false; }},
    {.name = "bigbanner_session_below_threshold", .request = Request::BigBanner, .reached = "",
     .message = V("MedRect Cannot be Shown Due to Session Number."),
     .config = [](Root& r) { r.BannerAds.MedRect.StartFromSession = 1; }},

    // Second banner.
    {.name = "secondbanner_shown_admob", .request = Request::SecondBanner, .reached = "admob.showDoubleBanner",
     .message = Line("Banner", "from ShowSecondBanner Admob Banner Status is None and DoubleBanner Status is None")},
    {.name = "secondbanner_shown_max", .request = Request::SecondBanner, .reached = "max.ShowDoubleBanner",
     .message = "", .config = [](Root& r) { r.BannerAds.DoubleBanners.Network = kNetworkMax; }},
    {.name = "secondbanner_no_internet", .state = kInit | kNoNet, .request = Request::SecondBanner, .reached = "",
     .message = V("No Internet to Show Double Banner Ads")},
    {.name = "secondbanner_quality_stop", .state = kInit | kPoor, .request = Request::SecondBanner, .reached = "",
     .message = kPoorMsg},
    {.name = "secondbanner_disabled", .request = Request::SecondBanner, .reached = "",
     .message = V("Double Banners Cant be Shown as they are Disabled."),
     .config = [](Root& r) { r.BannerAds.DoubleBanners.Enabled = false; }},
    {.name = "secondbanner_record_missing", .state = kInit | kNoConfig, .request = Request::SecondBanner,
     .reached = "", .message = V("Double Banners Json Object is Null. Check JSON")},
    {.name = "secondbanner_session_below_threshold", .request = Request::SecondBanner, .reached = "",
     .message = V("Double Banners Cannot be Shown Due to Session Number.2/1"),
     .config = [](Root& r) { r.BannerAds.DoubleBanners.StartFromSession = 2; },
     .tweak = [](Vardenix& v) { v.SDKsessionNumber = 1; }},

    // The ad timer is strictly greater than the interval.
    {.name = "timer_30_of_30_refused", .request = Request::TimeCheck, .reached = "",
     .message = V("LastAdShow Time: 30/30 So Returning: False"), .tweak = [](Vardenix& v) { v.adTimerInter = 30; },
     .secondsSinceLastAd = 30},
    {.name = "timer_31_of_30_passes", .request = Request::TimeCheck, .reached = "time check passes",
     .message = V("LastAdShow Time: 31/30 So Returning: True"), .tweak = [](Vardenix& v) { v.adTimerInter = 30; },
     .secondsSinceLastAd = 31},
    {.name = "timer_zero_compares_with_zero", .request = Request::TimeCheck, .reached = "time check passes",
     .message = V("LastAdShow Time: 0.25/0 So Returning: True"), .tweak = [](Vardenix& v) { v.adTimerInter = 0; },
     .secondsSinceLastAd = 0.25},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Gates, ShowGates, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GateCase>& info) {
                             // The name becomes part of the test name, so it must be unique in the
                             // table and use only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- around the table

class ShowRules : public LayerFixture {};

// Follows one rewarded request that is served by the interstitial manager. The placeholder and
// sub-placeholder of the request must move into the interstitial fields, the rewarded manager must
// stay untouched, and the reward callback must run once, after the ad is closed.
TEST_F(ShowRules, RewardedServedAsInterstitialPassesTheTimerAndCompletesOnClose) {
    Init();
    v->ShowInterInsteadOfRV = true;
    v->adTimerInter = 30;
    // With next to no time elapsed and an interval of 30 seconds the time check would refuse, so
    // timeCheckAtShow can be true only if the layer has moved this time back itself.
    v->lastAdShownTime = E().wallClock().UtcNow();  // an interstitial closed a frame ago
    Step();
    int completed = 0;
    v->showRewardedVideoAds(Vardenix::Placeholders::Reward, "coins", [&] { ++completed; });
    ASSERT_EQ(inter->shows, 1);
    EXPECT_TRUE(inter->timeCheckAtShow) << "the timer was moved back so the interstitial may show at once";
    EXPECT_EQ(v->Placeholder_Inter, Vardenix::Placeholders::Reward);
    EXPECT_EQ(v->Inter_subPlaceholder, "coins");
    EXPECT_EQ(rv->shows, 0);
    EXPECT_EQ(completed, 0);
    // Closing the ad is what completes the request, but the callback is put off to a frame, so the
    // counter is still 0 here and becomes 1 after the Step.
    inter->closed();
    EXPECT_EQ(completed, 0) << "the answer comes on a later frame";
    Step();
    EXPECT_EQ(completed, 1);
}

TEST_F(ShowRules, QualityStopNeedsTheAdjusterTheSwitchAndAPoorRating) {
    auto& fb = FirebaseManager::Instance();
    fb.DisableSDKOnLowMemory = true;
    EXPECT_FALSE(fb.isQualityPoor()) << "no quality adjuster in the scene";
    // Runs through the eight combinations of three conditions: bit 1 enables the adjuster, bit 2
    // sets the switch, bit 4 rates the device with 400 instead of 2500. Only 7 has them all. Mask
    // 5, for example, is an enabled adjuster on a weak device with the switch off, and the quality
    // must not count as poor.
    for (int mask = 0; mask < 8; ++mask) {
        SCOPED_TRACE(mask);
        QualityAdjuster* q = RateDevice(mask & 4 ? 400 : 2500);
        q->EnableQualityAdjuster = mask & 1;
        fb.DisableSDKOnLowMemory = mask & 2;
        EXPECT_EQ(fb.isQualityPoor(), mask == 7);
        // The adjuster is destroyed and a frame run before the next round, so that each round is
        // judged by its own adjuster alone.
        E().Destroy(&q->gameObject());
        Step();
    }
}

// Three requests are made without a network: one with the stored check off and two with it on,
// through two different formats. The event must still be counted once, so its guard is shared by
// the formats and does not depend on the check.
TEST_F(ShowRules, NoInternetEventIsSentOncePerRunWhateverTheDialogSwitch) {
    Init();
    NoNetwork();
    events.clear();
    v->ShowInterestitial(Vardenix::Placeholders::Menu, "a");
    v->setEnableNoInternetCheck(true);
    v->ShowInterestitial(Vardenix::Placeholders::Menu, "b");
    v->showRewardedVideoAds(Vardenix::Placeholders::Reward, "c", [] {});
    EXPECT_EQ(std::count(events.begin(), events.end(), "NoInternetConnection"), 1);
}

TEST_F(ShowRules, StoredNoInternetSwitchReadsTheKeyAndIsOffByDefault) {
    EXPECT_FALSE(v->getEnableNoInternetCheck());
    // Written straight to the store, past the setter, to show that the getter compares with 1 and
    // does not take every non-zero value as on.
    E().store().SetInt("EnableNoInternetCheck", 2);
    EXPECT_FALSE(v->getEnableNoInternetCheck()) << "only 1 means on";
    v->setEnableNoInternetCheck(true);
    EXPECT_EQ(E().store().GetInt("EnableNoInternetCheck", 0), 1);
    EXPECT_TRUE(v->getEnableNoInternetCheck());
}

// The show and both hides are queued and run on the next frame in the order of the calls, while
// their log lines are written at once. If a hide ran immediately, it would overtake the show
// queued before it and the banner would stay on screen.
TEST_F(ShowRules, HidesRunOnALaterFrameAfterTheShowAdmobFirst) {
    Init();
    v->ShowBanner(Vardenix::Placeholders::Menu, "m", AdSize::Banner(), AdPosition::Top,
                  MaxAdViewPosition::TopCenter, false);
    v->hideBanner(3);
    v->hideSecondBanner();
    EXPECT_TRUE(admobBanners->calls.empty());
    EXPECT_TRUE(log().Contains(
        Line("Banner", "from hideBanner Admob Banner Status is None and DoubleBanner Status is None")));
    EXPECT_TRUE(log().Contains(
        Line("Banner", "from hideSecondBanner Max Banner Status is None and DoubleBanner Status is None")));
    Step();
    // The show goes only to the network chosen in the configuration, here AdMob, but the hides go
    // to both managers. The MAX list therefore holds the two hides and no show.
    EXPECT_EQ(admobBanners->calls,
              (std::vector<std::string>{"ShowBanner", "hideBanner", "hideDoubleBanner"}));
    EXPECT_EQ(maxBanners->calls, (std::vector<std::string>{"hideBanner", "hideDoubleBanner"}));
}

// Until analytics is ready, the report of a banner show is kept in adDataList with its status,
// sub-placeholder and network. After the switch the second show must leave the size at 1, which
// means that it was not buffered.
TEST_F(ShowRules, BannerShowIsReportedOnceAnalyticsIsReadyOtherwiseBuffered) {
    Init();
    v->ShowBanner(Vardenix::Placeholders::Menu, "early", AdSize::Banner(), AdPosition::Top,
                  MaxAdViewPosition::TopCenter, false);
    Step();
    ASSERT_EQ(v->adDataList.size(), 1u);
    EXPECT_EQ(v->adDataList[0].AdStatus, FirebaseManager::AdStatus::ShowAdRequested);
    EXPECT_EQ(v->adDataList[0].SubPlaceholder, "early");
    EXPECT_EQ(v->adDataList[0].network, "Admob");
    v->SetSolarInitialized(true);
    v->ShowBanner(Vardenix::Placeholders::Menu, "late", AdSize::Banner(), AdPosition::Top,
                  MaxAdViewPosition::TopCenter, false);
    Step();
    EXPECT_EQ(v->adDataList.size(), 1u) << "reported directly once analytics is ready";
}

// The first call finds EnableBannerOnInit off and must only log. The second finds it on and
// repeats the request from the stored placeholder and sub-placeholder, which must still hold their
// values afterwards.
TEST_F(ShowRules, BannersAfterTheNetworksStartOnlyWhenAskedFor) {
    v->handleBannersAfterAdSDKsInit();
    EXPECT_TRUE(log().Contains(V("No Call sent to Show Auto Banners After SDK Inits.")));
    Step();
    EXPECT_TRUE(admobBanners->calls.empty());
    v->EnableBannerOnInit = true;
    v->Placeholder_Banner = Vardenix::Placeholders::Shop;
    v->banner_subPlaceholder = "stored";
    v->handleBannersAfterAdSDKsInit();
    EXPECT_TRUE(log().Contains(V("Show Banner Called Before Init.")));
    Step();
    EXPECT_EQ(admobBanners->calls, (std::vector<std::string>{"ShowBanner"}));
    EXPECT_EQ(v->banner_subPlaceholder, "stored");
}

TEST_F(ShowRules, PlainAccessorsReadAndWriteTheirField) {
    v->setAdBreakTimer(15);
    EXPECT_EQ(v->AdBreakTimer, 15);
    v->setPlaceholder_Inter(Vardenix::Placeholders::Shop);
    EXPECT_EQ(v->getPlaceholder_Inter(), Vardenix::Placeholders::Shop);
    v->SDKsessionNumber = 4;
    EXPECT_EQ(v->getSDKsessionNumber(), 4);
    // A 0 reads back as 1 through the getter only. The case timer_zero_compares_with_zero sets the
    // field to 0 and expects the time check to compare with that 0.
    v->setadTimerInter(0);
    EXPECT_EQ(v->getadTimerInter(), 1) << "the timer's getter never answers 0";
}

// ---------------------------------------------------------------- ad break and app-open pause

TEST_F(ShowRules, AdBreakKeepsASingleTimerWhateverRegistersIt) {
    // Registering a callback replaces the running timer. The second argument tells whether the
    // callback runs once or keeps repeating every AdBreakTimer seconds.
    v->EnableAdBreak = true;
    v->AdBreakTimer = 10;
    int first = 0, second = 0, once = 0;
    v->setAdBreakCallBack([&] { ++first; }, false);
    RunFor(5);
    v->setAdBreakCallBack([&] { ++second; }, false);
    // The second timer starts at 5 seconds and fires 10 and 20 seconds later, so 25.5 seconds give
    // two calls and two restarts. Had the first timer survived, it would have fired 5 seconds into
    // this run.
    RunFor(25.5);
    EXPECT_EQ(first, 0) << "the first timer was stopped";
    EXPECT_EQ(second, 2);
    EXPECT_EQ(log().Count(V("AdBreak Timer Restarted.")), 2u);
    // An action that registers again from inside the timer leaves one timer too.
    v->setAdBreakCallBack([&] { v->setAdBreakCallBack([&] { ++once; }, true); }, false);
    // The outer callback fires after 10 seconds and replaces its own timer; the inner one fires at
    // 20 seconds and, being once only, not again at 30. The restart count stays at 2 because the
    // outer timer must notice that it was replaced and not start over.
    RunFor(30.5);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(log().Count(V("AdBreak Timer Restarted.")), 2u) << "the replaced timer does not restart";
    v->stopAdBreakLogic();
    EXPECT_TRUE(log().Contains(V("AdBreak Coroutine Stopped.")));
    RunFor(30);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(once, 1);
}

// Neither path may leave a timer behind: stopping without a timer only logs, and registering while
// the ad break is off is refused, so the long run must bring no call.
TEST_F(ShowRules, AdBreakOffOrNeverStartedDoesNothing) {
    int calls = 0;
    v->stopAdBreakLogic();
    EXPECT_TRUE(log().Contains(V("AdBreak Coroutine is Null so there is nothing to Stop.")));
    v->setAdBreakCallBack([&] { ++calls; }, false);
    EXPECT_TRUE(log().Contains(V("AdBreak is Disabled..Make sure it is enabled.")));
    RunFor(130);
    EXPECT_EQ(calls, 0);
}

TEST_F(ShowRules, AdBreakTimerCountsRealTime) {
    v->EnableAdBreak = true;
    v->AdBreakTimer = 10;
    int calls = 0;
    v->setAdBreakCallBack([&] { ++calls; }, true);
    // A timer on scaled time would stand still at scale 0, so the call after 10.5 seconds proves
    // that real time is counted.
    E().time().timeScale(0);  // a paused level
    RunFor(10.5);
    EXPECT_EQ(calls, 1);
    RunFor(30);
    EXPECT_EQ(calls, 1) << "once only";
}

// The pause is due to end after 8 seconds, but the call with 0 at 4 seconds cancels that, and at
// 14 seconds the ads are still paused. So 0 does not mean "resume now". The new delay of 2 seconds
// is then checked from both sides, at 1.9 and at 2.1.
TEST_F(ShowRules, ReenableWithZeroOnlyCancelsAPendingReenable) {
    v->pauseOpenAdsTemporarily();
    v->enableOpenAdsWhichWereTemporarilyPaused(8);
    RunFor(4);
    v->enableOpenAdsWhichWereTemporarilyPaused(0);
    RunFor(10);
    EXPECT_TRUE(v->isOpenAdsPaused());
    v->enableOpenAdsWhichWereTemporarilyPaused(2);
    RunFor(1.9);
    EXPECT_TRUE(v->getIfOpenAdsArePaused());
    RunFor(0.2);
    EXPECT_FALSE(v->isOpenAdsPaused());
    EXPECT_TRUE(log().Contains(V("Temporary OpenAds Paused Disabled")));
}

}  // namespace
}  // namespace layer_test
