// The ad networks' start and the app-open ads over the simulated networks: the launch ad and the single
// main-menu switch, the child and adult starts, the no-internet restart, banners around app-open ads and
// the return ad.
#include "monetization/formats/AdmobBanners.h"
#include "tests/monetization/startup_fixture.h"

namespace {

using namespace startup_test;
using services::sim::AdKind;
using services::sim::Delivery;
using services::sim::InitOutcome;
using services::sim::LoadOutcome;
using services::sim::ShowScript;
namespace admob = services::admob;

// ---------------------------------------------------------------- the launch ad

struct LaunchCase {
    // Serves as the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    int network;
    LoadOutcome load;
    ShowScript show;
    const char* menuReason;
    // True when the network's show call was made, even if presenting then failed:
    // AdmobPresentFails has true here.
    bool shown;
    bool startTimeSent;  // a show step ran or the wait limit ran out
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, where it
// would otherwise print the struct's raw bytes. It must stay in the namespace of the type.
void PrintTo(const LaunchCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs one launch ad per table row, scripting load and show only on the network that serves it.
class LaunchAd : public StartupFixture, public ::testing::WithParamInterface<LaunchCase> {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // The scripts below and this configuration have to be in place before Boot, which each
        // test calls itself.
        LaunchAdInFirstSession(GetParam().network);
        if (GetParam().network == kNetworkMax) {
            sims->max().loads().setDefault(AdKind::AppOpen, GetParam().load);
            sims->max().shows().setDefault(AdKind::AppOpen, GetParam().show);
        } else {
            sims->admob().loads().setDefault(AdKind::AppOpen, GetParam().load);
            sims->admob().shows().setDefault(AdKind::AppOpen, GetParam().show);
        }
    }
    // The two simulated networks record their show call under different names.
    size_t Shows() {
        return GetParam().network == kNetworkMax ? Calls("max", "showAppOpenAd") : Calls("admob", "show");
    }
};

// Whatever happens to the launch ad, the menu must come up once, within the wait limit and for the
// expected reason. The checks on shows and events come later, so that a second switch or a late ad
// would still be caught.
TEST_P(LaunchAd, BringsUpTheMainMenuOnceWhicheverWayItEnds) {
    Boot();
    ASSERT_TRUE(
        RunUntil([&] { return log().Contains("Vardenix: OpenAdsManager : StartOpenAdLogic Started."); }, 10));
    // The limit is measured from the moment the open-ad logic starts, so the time the boot took
    // before that does not count.
    const double handOver = Now();
    ASSERT_TRUE(RunToMainMenu(20));
    EXPECT_EQ(MenuReason(), GetParam().menuReason);
    EXPECT_LE(Now() - handOver, 7 + 0.1) << "the built-in wait limit is 7 s";
    // Gives an ad that loads after 9 s time to arrive: the menu came at about 7 s in that case,
    // and 7 + 6 = 13 is past 9. Without the extra run a late show would go unseen.
    RunFor(6);
    EXPECT_TRUE(Ads()->mainMenuSet);
    EXPECT_EQ(Shows(), GetParam().shown ? 1u : 0u);
    EXPECT_EQ(sims->analyticsLog().count("firebase", "SDKStartTime"), GetParam().startTimeSent ? 1u : 0u);
    // A background left active would cover the menu.
    EXPECT_FALSE(V()->OpenAdBG->activeSelf());
}

// Rows differ in what ends the wait. A failed load brings the menu at once and sends no start
// time, while a load that never answers or needs 9 s runs into the 7 s limit, which sends the
// start time without a show. A failed presentation still counts as shown. Where the load fails,
// the show script is not reached, so Standard is just a filler.
INSTANTIATE_TEST_SUITE_P(
    Endings, LaunchAd,
    ::testing::Values(LaunchCase{"AdmobCloses", kNetworkAdmob, LoadOutcome::Success(), ShowScript::Standard(),
                                 "OnAdFullScreenContentClosed", true, true},
                      LaunchCase{"AdmobLoadFails", kNetworkAdmob, LoadOutcome::NoFill(),
                                 ShowScript::Standard(), "openAdLoadCallbackFailed", false, false},
                      LaunchCase{"AdmobPresentFails", kNetworkAdmob, LoadOutcome::Success(),
                                 ShowScript::FailToShow(), "OnAdFullScreenContentFailed", true, true},
                      LaunchCase{"AdmobNeverLoads", kNetworkAdmob, LoadOutcome::Never(),
                                 ShowScript::Standard(), "MaxWaitToSwitchScenes", false, true},
                      LaunchCase{"AdmobLoadsAfterTheLimit", kNetworkAdmob, LoadOutcome::Success(9),
                                 ShowScript::Standard(), "MaxWaitToSwitchScenes", false, true},
                      LaunchCase{"MaxCloses", kNetworkMax, LoadOutcome::Success(), ShowScript::Standard(),
                                 "HandleAdDidDismissFullScreenContent", true, true},
                      LaunchCase{"MaxLoadFails", kNetworkMax, LoadOutcome::Error(204, "No fill"),
                                 ShowScript::Standard(), "onOpenAdFailed", false, false},
                      LaunchCase{"MaxDisplayFails", kNetworkMax, LoadOutcome::Success(),
                                 ShowScript::FailToShow(-4205, "display"),
                                 "HandleAdFailedToPresentFullScreenContent", true, true},
                      LaunchCase{"MaxLoadsAfterTheLimit", kNetworkMax, LoadOutcome::Success(9),
                                 ShowScript::Standard(), "MaxWaitToSwitchScenes", false, true}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

// Complements the table rows with a 9 s load: the log line shows that the ad did arrive and was
// turned down, where a count of zero shows alone could also mean that it had not loaded.
TEST_F(StartupFixture, LateLaunchAdIsNotShownOverTheMenu) {
    LaunchAdInFirstSession();
    sims->admob().loads().setDefault(AdKind::AppOpen, LoadOutcome::Success(9));
    Boot();
    // 14 s leaves about 5 s for the boot before the request on top of the 9 s load.
    RunFor(14);
    EXPECT_TRUE(InMainMenu());
    EXPECT_TRUE(log().Contains("Vardenix: OpenAdsManager : Timer Over For AppOpenAd To Show"));
    EXPECT_EQ(Calls("admob", "show"), 0u);
}

TEST_F(StartupFixture, ClosedLaunchAdLeavesTheInterstitialTimerRunOut) {
    LaunchAdInFirstSession();
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_EQ(MenuReason(), "OnAdFullScreenContentClosed");
    // Far less than the 30 s interval has passed since the ad closed, so the time check below can
    // pass only if the close was not counted like that of an ordinary ad.
    RunFor(0.1);
    EXPECT_EQ(V()->adTimerInter, 30);
    EXPECT_TRUE(V()->canShowInterBecauseOfTimeCheck());
}

TEST_F(StartupFixture, WithoutALaunchAdTheMenuFollowsTheFirstNetworkOrFiveSeconds) {
    // AdMob, which serves app-open ads, never starts.
    NoLaunchAdInFirstSession();
    sims->admob().setInit(InitOutcome::Never());
    Boot();
    ASSERT_TRUE(
        RunUntil([&] { return log().Contains("Vardenix: OpenAdsManager : StartOpenAdLogic Started."); }, 10));
    const double handOver = Now();
    ASSERT_TRUE(RunToMainMenu());
    // A two-sided check: a menu that comes early is as wrong here as one that comes late.
    EXPECT_NEAR(Now() - handOver, 5, 0.1);
    EXPECT_EQ(MenuReason(), "Default");
    // The reason "Default" does not tell which route was taken; this line pins it to the time
    // limit rather than to a network's start.
    EXPECT_TRUE(log().Contains(
        "Vardenix: OpenAdsManager : No OpenAds are Enabled and Time Over for SDKs Init. Setting MainMenu."));
}

// ---------------------------------------------------------------- network starts per user

struct UserCase {
    const char* name;
    bool child;
    bool consentRefused;
    bool maxStarted;
    // Three states: true and false are values handed to MAX, and nullopt means that MAX was given
    // no consent value at all.
    std::optional<bool> maxConsent;
    admob::TagForChildDirectedTreatment childDirected;
    admob::TagForUnderAgeOfConsent underAge;
    admob::MaxAdContentRating rating;
    // Whether app-open requests must carry the "npa" extra.
    bool nonPersonalised;
};

void PrintTo(const UserCase& c, std::ostream* os) {
    *os << c.name;
}

// One boot per kind of user; the rows fix which networks start and with which privacy settings.
class NetworkStart : public StartupFixture, public ::testing::WithParamInterface<UserCase> {};

TEST_P(NetworkStart, FollowsTheUserAndTheConsent) {
    const UserCase& c = GetParam();
    // The launch ad is needed so that an app-open request exists whose extras can be read further
    // down.
    LaunchAdInFirstSession();
    AgeAnswer(c.child);
    if (c.consentRefused) {
        // The scripted form leaves the status at Required, so this adult ends up without consent.
        // The script must be set before Boot, since the consent step runs during start-up.
        sims->consent().setFormRequired(true);
        sims->consent().setForm(
            {std::nullopt, services::ump::ConsentStatus::Required, true, Delivery::AfterSeconds(0.3)});
    }
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_EQ(Calls("max", "initializeSdk"), c.maxStarted ? 1u : 0u);
    // Compares two optionals, so a row with nullopt passes only if no consent value was set; false
    // would not do.
    EXPECT_EQ(sims->max().hasUserConsent(), c.maxConsent);
    // The do-not-sell flag must be the opposite of the consent: consent true expects false. With
    // no consent value there is nothing to compare, so the check is skipped.
    if (c.maxConsent) {
        EXPECT_EQ(sims->max().doNotSell(), !*c.maxConsent);
    }
    EXPECT_EQ(Calls("admob", "initialize"), 1u);
    EXPECT_TRUE(sims->admob().raisesAdEventsOnMainThread());
    const admob::RequestConfiguration rc = sims->admob().getRequestConfiguration();
    EXPECT_EQ(rc.tagForChildDirectedTreatment, c.childDirected);
    EXPECT_EQ(rc.tagForUnderAgeOfConsent, c.underAge);
    EXPECT_EQ(rc.maxAdContentRating, c.rating);
    const auto openAds = sims->admob().ads(AdKind::AppOpen);
    // Without this guard the loop below would pass on an empty list without having checked a
    // request.
    ASSERT_FALSE(openAds.empty());
    for (const auto& ad : openAds) EXPECT_EQ(ad->request().extras.count("npa"), c.nonPersonalised ? 1u : 0u);
    EXPECT_TRUE(Ads()->AdmobSDKInitted);
    EXPECT_EQ(Ads()->MaxSDKInitted, c.maxStarted);
}

// An adult without consent still gets both networks, with MAX told false and the under-age tag
// left Unspecified, and no "npa" extra is expected. For a child MAX must stay off, while AdMob
// starts with the child-directed tag, the G rating and "npa" in the request.
INSTANTIATE_TEST_SUITE_P(
    Users, NetworkStart,
    ::testing::Values(
        UserCase{"AdultWithConsent", false, false, true, true, admob::TagForChildDirectedTreatment::False,
                 admob::TagForUnderAgeOfConsent::False, admob::MaxAdContentRating::MA, false},
        UserCase{"AdultWithoutConsent", false, true, true, false, admob::TagForChildDirectedTreatment::False,
                 admob::TagForUnderAgeOfConsent::Unspecified, admob::MaxAdContentRating::MA, false},
        UserCase{"Child", true, false, false, std::nullopt, admob::TagForChildDirectedTreatment::True,
                 admob::TagForUnderAgeOfConsent::Unspecified, admob::MaxAdContentRating::G, true}),
    [](const ::testing::TestParamInfo<UserCase>& info) { return std::string(info.param.name); });

// With Never, the first start stays in flight for the whole test, so the second call is sure to
// meet an outstanding one.
TEST_F(StartupFixture, SecondMaxStartWhileOneIsOutstandingIsIgnored) {
    sims->max().setInit(InitOutcome::Never());
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    Ads()->InitMaxSDK("Test");
    EXPECT_TRUE(log().Contains(
        "Vardenix: OpenAdsManager : InitMaxSDK called again from Test while a Max init was already "
        "in flight -- ignoring to avoid double-subscribing SDK callbacks."));
    EXPECT_EQ(Calls("max", "initializeSdk"), 1u);
    // One subscriber means the refused call returned before it subscribed; with two, a single
    // answer from the SDK would be handled twice.
    EXPECT_EQ(sims->max().OnSdkInitializedEvent.subscriberCount(), 1u);
}

// ---------------------------------------------------------------- restart after the no-internet dialog

struct RestartCase {
    const char* name;
    bool maxNeverAnswers;  // keeps the MAX start outstanding, which InitMaxSDK then refuses to repeat
    // Queued for one start only, so the retry falls back to the simulator's normal success.
    bool firstAdmobStartFails;
    // Total over the whole test, the first start included.
    size_t admobStarts;
};

void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << c.name;
}

// Each row boots once and then repeats the start through Firebase with the restart flag set.
class NetworkRestart : public StartupFixture, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(NetworkRestart, KeepsAnAdmobThatIsUpAndRetriesOneThatFailed) {
    const RestartCase& c = GetParam();
    NoLaunchAdInFirstSession();
    // setInit answers each start from here on, while queueInit below is used up by a single one.
    // Swapping them would change what the retry meets.
    if (c.maxNeverAnswers) sims->max().setInit(InitOutcome::Never());
    if (c.firstAdmobStartFails) sims->admob().queueInit(InitOutcome::Failure());
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(1);
    // Confirms the starting point: the restart must really find AdMob up or failed, as the row
    // says.
    EXPECT_EQ(Ads()->AdmobSDKInitted, !c.firstAdmobStartFails);
    // What the dialog's retry does once the connection is back.
    FirebaseManager::Instance().InitializeFirebase(true);
    RunFor(3);
    EXPECT_TRUE(log().Contains("Vardenix: FirebaseManager : Internet Off Check Reached."));
    EXPECT_TRUE(Ads()->AdmobSDKInitted);
    // An AdMob that was up keeps its single start (1), and a failed one is started once more (1 +
    // 1 = 2).
    EXPECT_EQ(Calls("admob", "initialize"), c.admobStarts);
    EXPECT_EQ(Calls("admob", "show"), 0u) << "no launch ad after the restart";
    EXPECT_TRUE(Ads()->AdLoadCallSentForAdmob);
}

// The last row combines both conditions: InitMaxSDK refuses to run again while MAX is outstanding,
// and that refusal must not keep AdMob from its retry.
INSTANTIATE_TEST_SUITE_P(Users, NetworkRestart,
                         ::testing::Values(RestartCase{"AdmobUp", false, false, 1u},
                                           RestartCase{"AdmobFailed", false, true, 2u},
                                           RestartCase{"MaxStillStartingAdmobFailed", true, true, 2u}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- banners around app-open ads

struct BannerCase {
    const char* name;
    // The network of the app-open ad. The banner itself is an AdMob one in each row.
    int network;
    ShowScript show;
};

void PrintTo(const BannerCase& c, std::ostream* os) {
    *os << c.name;
}

// Varies who serves the launch ad and whether it can be presented, while the banner stays the
// same, so the hide and the return are checked for both networks' callbacks.
class BannersAroundOpenAds : public StartupFixture, public ::testing::WithParamInterface<BannerCase> {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        LaunchAdInFirstSession(GetParam().network);
        if (GetParam().network == kNetworkMax)
            sims->max().shows().setDefault(AdKind::AppOpen, GetParam().show);
        else
            sims->admob().shows().setDefault(AdKind::AppOpen, GetParam().show);
    }
    BannerStatus Status() { return AdmobBanners::Instance()->SimpleBannerStatus; }
    // Reads the newest simulated view and answers false while none has been created.
    bool Visible() {
        auto view = sims->admob().lastBannerView();
        return view && view->visible();
    }
};

// Follows one banner through two states: hidden by the app-open ad, then shown again when the ad
// ends. Each state is checked twice, in the layer's own status and on the simulated view, because
// the status alone is just a record.
TEST_P(BannersAroundOpenAds, HiddenForTheAdAndShownAgainWhenItEnds) {
    Boot();
    // Asked for as soon as the session counts, before the launch ad is up, by a layer already
    // initialised: the menu's own initialisation would otherwise record the standard banner size over
    // the adaptive one in the frame the banner is asked back, and a new banner would replace it.
    ASSERT_TRUE(RunUntil([&] { return V()->SDKsessionNumber >= 1; }, 5));
    V()->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter);
    V()->ShowBanner(VardenixPlaceholders::Menu, "Menu", AdSize::Banner(), AdPosition::Top,
                    MaxAdViewPosition::TopCenter, false);
    ASSERT_TRUE(RunUntil([&] { return Status() == BannerStatus::HiddenbyOpenAds; }, 10));
    EXPECT_FALSE(Visible());
    // Must also be reached when presenting failed; a banner waiting for a close callback alone
    // would stay hidden.
    ASSERT_TRUE(RunUntil([&] { return Status() == BannerStatus::Shown; }, 10));
    EXPECT_TRUE(Visible());
    EXPECT_EQ(sims->admob().bannerViews().size(), 1u) << "the same banner came back";
}

// Both failing rows matter because the ad ends through a different callback there than when it is
// closed.
INSTANTIATE_TEST_SUITE_P(
    Endings, BannersAroundOpenAds,
    ::testing::Values(BannerCase{"AdmobCloses", kNetworkAdmob, ShowScript::Standard()},
                      BannerCase{"AdmobPresentFails", kNetworkAdmob, ShowScript::FailToShow()},
                      BannerCase{"MaxCloses", kNetworkMax, ShowScript::Standard()},
                      BannerCase{"MaxDisplayFails", kNetworkMax, ShowScript::FailToShow(-4205, "x")}),
    [](const ::testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the return ad

TEST_F(StartupFixture, ReturnAdWaitsForTheDelaySinceTheLastAd) {
    // The built-in configuration preloads an app-open ad for the return from session 1 on.
    NoLaunchAdInFirstSession();
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(1);
    // Without a preloaded ad, the missing show further down would prove nothing about the delay.
    ASSERT_TRUE(Ads()->appOpenAd);
    V()->lastAdShownTime = E().wallClock().UtcNow();  // an ad has just closed
    RunFor(29);
    // Simulates a return to the app 29 s after the last ad, which is still inside the delay.
    Ads()->checkForOpenAdsOnStateChanged(true);
    EXPECT_TRUE(log().Contains(
        "Vardenix: OpenAdsManager : Cannot Show AppOpenAd on State Changed.True : False : True"));
    // Lets a show that was merely postponed come out before the count is taken.
    RunFor(1);
    EXPECT_EQ(Calls("admob", "show"), 0u);

    // After an interstitial whose placeholder asks for an app-open ad on close, there is no delay.
    Ads()->setOpenAdsDelayTimer(0);
    // The same return, with the same ad still preloaded, is accepted once the delay is zero.
    Ads()->checkForOpenAdsOnStateChanged(true);
    EXPECT_EQ(V()->Placeholder_OpenAd, Vardenix::Placeholders::Revive);
    RunFor(1);
    EXPECT_EQ(Calls("admob", "show"), 1u);
    // Time for the ad to close and for its replacement to load; both checks below need that.
    RunFor(3);
    EXPECT_FALSE(Ads()->isShowingOpenAd);
    EXPECT_TRUE(Ads()->appOpenAd) << "a closed ad is replaced by the next preload";
}

// ---------------------------------------------------------------- each network's first loads

TEST_F(StartupFixture, MaxLoadsFollowMaxsOwnStartWhenAdmobFails) {
    NoLaunchAdInFirstSession();
    // AdMob's failure arrives as an answer, so MAX's first loads must be driven by MAX's own start
    // and not by AdMob coming up.
    sims->admob().setInit(InitOutcome::Failure());
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(2);
    EXPECT_FALSE(Ads()->AdmobSDKInitted);
    EXPECT_TRUE(Ads()->AdLoadCallSentForMax);
    EXPECT_GT(Calls("max", "loadInterstitial"), 0u);
    EXPECT_GT(Calls("max", "loadRewardedAd"), 0u);
}

TEST_F(StartupFixture, MaxOnlyConfigurationLoadsFromMaxsStart) {
    // Each placement named here uses network 1 and fail-over to AdMob is off, which the test
    // expects to leave AdMob disabled. Both app-open shows are off too, so no launch ad delays the
    // menu.
    config = nlohmann::json::parse(R"({
        "Configs": {"Config": {"ShowAdmobOnMaxFailOver": false}},
        "Menu": {"Inter": {"Enabled": true, "Network": 1}},
        "Reward": {"RV": {"Enabled": true, "Network": 1}},
        "OpenAds": {"OpenAd": {"Network": 1, "ShowOnLaunch": false, "ShowOnResume": false,
                               "LaunchOpenAdSessionNumber": 5, "ResumeOpenAdSessionNumber": 5}},
        "BannerAds": {"SimpleBanner": {"Network": 1}, "MedRect": {"Network": 1}, "DoubleBanners": {"Network": 1}}
    })");
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(1);
    EXPECT_FALSE(PlaceholderReader::Instance().isAdmobEnabled);
    EXPECT_EQ(Calls("admob", "initialize"), 0u);
    // With no AdMob start to trigger them, the first loads must come from the MAX start, and this
    // line names that path.
    EXPECT_TRUE(log().Contains("Vardenix: OpenAdsManager : Calling LoadInters and RVs MAX from InitMaxSDK"));
    EXPECT_GT(Calls("max", "loadInterstitial"), 0u);
    EXPECT_GT(Calls("max", "loadRewardedAd"), 0u);
}

// ---------------------------------------------------------------- a failed MAX start

struct MaxStartCase {
    const char* name;
    int failures;   // before a start succeeds; 99: never
    size_t starts;  // initializeSdk calls in the end
    bool up;
};

// Follows a failing MAX start through its retries, up to success or to giving up.
class MaxStart : public StartupFixture, public ::testing::WithParamInterface<MaxStartCase> {};

TEST_P(MaxStart, FailedStartIsRetriedWithTheLoadBackOff) {
    const MaxStartCase& c = GetParam();
    NoLaunchAdInFirstSession();
    // Answered from a background thread, as the real SDK may.
    for (int i = 0; i < std::min(c.failures, 12); ++i)
        sims->max().queueInit(InitOutcome::Failure(Delivery::OnThread(0.3)));
    // The 12 queued failures already outlast the expected 10 starts. This keeps later ones failing
    // as well, so a layer that went on trying could not succeed by chance and hide the missing
    // limit.
    if (c.failures > 12) sims->max().setInit(InitOutcome::Failure(Delivery::OnThread(0.3)));
    Boot();
    ASSERT_TRUE(RunUntil([&] { return Calls("max", "initializeSdk") == 1; }, 10));
    // A third start exists only after two failures, so the SecondTry row skips the timing.
    if (c.failures >= 2) {
        // The first retry 2 s after the first failure, the second 4 s after the second.
        RunFor(0.3 + 2 - 0.05);
        EXPECT_EQ(Calls("max", "initializeSdk"), 1u);
        RunFor(0.1);
        EXPECT_EQ(Calls("max", "initializeSdk"), 2u);
        // Counted from the first start: it fails at 0.3 s and is retried at 2.3, between the
        // checks at 2.25 and 2.35. The second start fails at 2.6 and is retried at 6.6, between
        // the checks at 6.55 and 6.65.
        RunFor(0.3 + 4 - 0.1);
        EXPECT_EQ(Calls("max", "initializeSdk"), 2u);
        RunFor(0.1);
        EXPECT_EQ(Calls("max", "initializeSdk"), 3u);
    }
    // 640 s covers ten waits of 64 s each. Waits doubling from 2 s without a ceiling would need
    // 1022 s for nine retries, so the ten starts of the last row fit only if the growth stops.
    RunFor(10 * 64);
    EXPECT_EQ(Calls("max", "initializeSdk"), c.starts);
    EXPECT_EQ(Ads()->MaxSDKInitted, c.up);
    EXPECT_EQ(Ads()->AdLoadCallSentForMax, c.up) << "MAX's first loads once MAX is up";
    // The give-up line must appear exactly when MAX stays down; a start that succeeded after
    // failures must not log it.
    EXPECT_EQ(
        log().Contains("Vardenix: OpenAdsManager : Max SDK initialization failed 10 times in a row. Not "
                       "trying again."),
        !c.up);
}

// Starts are failures plus one, so 1 gives 2 and 2 gives 3, until the limit of 10 cuts off the
// endless case.
INSTANTIATE_TEST_SUITE_P(Outcomes, MaxStart,
                         ::testing::Values(MaxStartCase{"SecondTry", 1, 2u, true},
                                           MaxStartCase{"ThirdTry", 2, 3u, true},
                                           MaxStartCase{"Never", 99, 10u, false}),
                         [](const ::testing::TestParamInfo<MaxStartCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- after the launch

TEST_F(StartupFixture, LaunchAdArrivingAfterTheNoInternetMenuIsDiscarded) {
    LaunchAdInFirstSession();
    sims->platform().setOnline(false);
    // Back online while AdMob starts: the launch ad loads after the menu is up.
    sims->platform().setReachabilityAt(1.05, engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    Boot();
    // The 2 s bound is well below the 7 s launch-ad limit, so the menu must come from the
    // no-internet path and not from the wait running out.
    ASSERT_TRUE(RunToMainMenu(2));
    EXPECT_EQ(MenuReason(), "FailSafeAppOpenAd");
    RunFor(5);
    // Rules out the trivial reason for zero shows: an ad was there and was dropped.
    EXPECT_FALSE(sims->admob().ads(AdKind::AppOpen).empty()) << "it did load";
    EXPECT_TRUE(log().Contains("Vardenix: OpenAdsManager : Timer Over For AppOpenAd To Show"));
    EXPECT_EQ(Calls("admob", "show"), 0u);
    EXPECT_FALSE(V()->OpenAdBG->activeSelf());
}

TEST_F(StartupFixture, ClosedMaxLaunchAdLeavesTheInterstitialTimerRunOut) {
    LaunchAdInFirstSession(kNetworkMax);
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_EQ(MenuReason(), "HandleAdDidDismissFullScreenContent");
    // The last-ad time is set back by at least the whole interval, which is what lets an
    // interstitial through straight after the launch ad.
    EXPECT_LE(V()->lastAdShownTime, E().wallClock().UtcNow().AddSeconds(-V()->adTimerInter));
    EXPECT_TRUE(V()->canShowInterBecauseOfTimeCheck());
}

// Failures here come after 0.2 s each, so 10 s is ample for a further automatic preload to show
// itself if the limit did not hold.
TEST_F(StartupFixture, AutomaticPreloadsStopAfterThreeFailuresOnMax) {
    NoLaunchAdInFirstSession();
    config["OpenAds"]["OpenAd"]["Network"] = kNetworkMax;
    config["OpenAds"]["OpenAd"]["PreLoadOpenAd"] = true;
    sims->max().loads().setDefault(AdKind::AppOpen, LoadOutcome::Error(204, "No fill", 0.2));
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(10);
    // The first load, then one preload after each of the first three failures.
    EXPECT_EQ(Calls("max", "loadAppOpenAd"), 4u);
    EXPECT_EQ(log().Count("Vardenix: OpenAdsManager : OpenAd Pre Loading is Enabled, Loading OpenAd"), 3u);
    // The next return still loads one (with nothing preloaded to show).
    Ads()->setOpenAdsDelayTimer(0);
    Ads()->checkForOpenAdsOnStateChanged(true);
    // One step is enough for the return's load to be sent, and the count rises by exactly one,
    // from 4 to 5.
    Step();
    EXPECT_EQ(Calls("max", "loadAppOpenAd"), 5u);
}

TEST_F(StartupFixture, MaxLaunchAdRevenueWaitsForFirebase) {
    LaunchAdInFirstSession(kNetworkMax);
    // Firebase is slower than its back-up timer.
    sims->remoteConfig().setFetch(services::sim::TaskOutcome::Ok(Delivery::AfterSeconds(6)));
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    // The launch ad has already closed, but the fetch takes 6 s, so its revenue event has to be
    // held back rather than sent or lost.
    EXPECT_EQ(sims->analyticsLog().count("firebase", "ad_impression"), 0u);
    EXPECT_TRUE(
        log().Contains("Vardenix: OpenAdsManager : ISSUES IN FIREBASE SDK While Logging ad_impression for "
                       "Max OpenAds. Needs Investigation."));
    RunFor(12);  // Firebase is up, and the buffer has been flushed
    const auto impressions = sims->analyticsLog().events("firebase", "ad_impression");
    // Exactly one: none would mean the held event was lost, two that it was sent again at the
    // flush.
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0].param("ad_unit_name")->value, "ironvale-max-appopen");
    // The start time and the paid event come from the same early phase and must also arrive once
    // each.
    EXPECT_EQ(sims->analyticsLog().count("firebase", "SDKStartTime"), 1u);
    EXPECT_EQ(sims->analyticsLog().count("firebase", "AdPaid"), 1u);
}

}  // namespace
