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
    const char* name;
    int network;
    LoadOutcome load;
    ShowScript show;
    const char* menuReason;
    bool shown;
    bool startTimeSent;  // a show step ran or the wait limit ran out
};

class LaunchAd : public StartupFixture, public ::testing::WithParamInterface<LaunchCase> {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        LaunchAdInFirstSession(GetParam().network);
        if (GetParam().network == kNetworkMax) {
            sims->max().loads().setDefault(AdKind::AppOpen, GetParam().load);
            sims->max().shows().setDefault(AdKind::AppOpen, GetParam().show);
        } else {
            sims->admob().loads().setDefault(AdKind::AppOpen, GetParam().load);
            sims->admob().shows().setDefault(AdKind::AppOpen, GetParam().show);
        }
    }
    size_t Shows() {
        return GetParam().network == kNetworkMax ? Calls("max", "showAppOpenAd") : Calls("admob", "show");
    }
};

TEST_P(LaunchAd, BringsUpTheMainMenuOnceWhicheverWayItEnds) {
    Boot();
    ASSERT_TRUE(
        RunUntil([&] { return log().Contains("Vardenix: OpenAdsManager : StartOpenAdLogic Started."); }, 10));
    const double handOver = Now();
    ASSERT_TRUE(RunToMainMenu(20));
    EXPECT_EQ(MenuReason(), GetParam().menuReason);
    EXPECT_LE(Now() - handOver, 7 + 0.1) << "the built-in wait limit is 7 s";
    RunFor(6);
    EXPECT_TRUE(Ads()->mainMenuSet);
    EXPECT_EQ(Shows(), GetParam().shown ? 1u : 0u);
    EXPECT_EQ(sims->analyticsLog().count("firebase", "SDKStartTime"), GetParam().startTimeSent ? 1u : 0u);
    EXPECT_FALSE(V()->OpenAdBG->activeSelf());
}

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

TEST_F(StartupFixture, LateLaunchAdIsNotShownOverTheMenu) {
    LaunchAdInFirstSession();
    sims->admob().loads().setDefault(AdKind::AppOpen, LoadOutcome::Success(9));
    Boot();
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
    EXPECT_NEAR(Now() - handOver, 5, 0.1);
    EXPECT_EQ(MenuReason(), "Default");
    EXPECT_TRUE(log().Contains(
        "Vardenix: OpenAdsManager : No OpenAds are Enabled and Time Over for SDKs Init. Setting MainMenu."));
}

// ---------------------------------------------------------------- network starts per user

struct UserCase {
    const char* name;
    bool child;
    bool consentRefused;
    bool maxStarted;
    std::optional<bool> maxConsent;
    admob::TagForChildDirectedTreatment childDirected;
    admob::TagForUnderAgeOfConsent underAge;
    admob::MaxAdContentRating rating;
    bool nonPersonalised;
};

class NetworkStart : public StartupFixture, public ::testing::WithParamInterface<UserCase> {};

TEST_P(NetworkStart, FollowsTheUserAndTheConsent) {
    const UserCase& c = GetParam();
    LaunchAdInFirstSession();
    AgeAnswer(c.child);
    if (c.consentRefused) {
        sims->consent().setFormRequired(true);
        sims->consent().setForm(
            {std::nullopt, services::ump::ConsentStatus::Required, true, Delivery::AfterSeconds(0.3)});
    }
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    EXPECT_EQ(Calls("max", "initializeSdk"), c.maxStarted ? 1u : 0u);
    EXPECT_EQ(sims->max().hasUserConsent(), c.maxConsent);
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
    ASSERT_FALSE(openAds.empty());
    for (const auto& ad : openAds) EXPECT_EQ(ad->request().extras.count("npa"), c.nonPersonalised ? 1u : 0u);
    EXPECT_TRUE(Ads()->AdmobSDKInitted);
    EXPECT_EQ(Ads()->MaxSDKInitted, c.maxStarted);
}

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

TEST_F(StartupFixture, SecondMaxStartWhileOneIsOutstandingIsIgnored) {
    sims->max().setInit(InitOutcome::Never());
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    Ads()->InitMaxSDK("Test");
    EXPECT_TRUE(log().Contains(
        "Vardenix: OpenAdsManager : InitMaxSDK called again from Test while a Max init was already "
        "in flight -- ignoring to avoid double-subscribing SDK callbacks."));
    EXPECT_EQ(Calls("max", "initializeSdk"), 1u);
    EXPECT_EQ(sims->max().OnSdkInitializedEvent.subscriberCount(), 1u);
}

// ---------------------------------------------------------------- restart after the no-internet dialog

struct RestartCase {
    const char* name;
    bool maxNeverAnswers;  // keeps the MAX start outstanding, which InitMaxSDK then refuses to repeat
    bool firstAdmobStartFails;
    size_t admobStarts;
};

class NetworkRestart : public StartupFixture, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(NetworkRestart, KeepsAnAdmobThatIsUpAndRetriesOneThatFailed) {
    const RestartCase& c = GetParam();
    NoLaunchAdInFirstSession();
    if (c.maxNeverAnswers) sims->max().setInit(InitOutcome::Never());
    if (c.firstAdmobStartFails) sims->admob().queueInit(InitOutcome::Failure());
    Boot();
    ASSERT_TRUE(RunToMainMenu());
    RunFor(1);
    EXPECT_EQ(Ads()->AdmobSDKInitted, !c.firstAdmobStartFails);
    // What the dialog's retry does once the connection is back.
    FirebaseManager::Instance().InitializeFirebase(true);
    RunFor(3);
    EXPECT_TRUE(log().Contains("Vardenix: FirebaseManager : Internet Off Check Reached."));
    EXPECT_TRUE(Ads()->AdmobSDKInitted);
    EXPECT_EQ(Calls("admob", "initialize"), c.admobStarts);
    EXPECT_EQ(Calls("admob", "show"), 0u) << "no launch ad after the restart";
    EXPECT_TRUE(Ads()->AdLoadCallSentForAdmob);
}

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
    int network;
    ShowScript show;
};

class BannersAroundOpenAds : public StartupFixture, public ::testing::WithParamInterface<BannerCase> {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        LaunchAdInFirstSession(GetParam().network);
        if (GetParam().network == kNetworkMax)
            sims->max().shows().setDefault(AdKind::AppOpen, GetParam().show);
        else
            sims->admob().shows().setDefault(AdKind::AppOpen, GetParam().show);
        addToSplash = [](engine::Engine& e, engine::GameObject& root) {
            root.GetComponent<Vardenix>()->AdmobBannerID = "admob-banner";
            e.CreateGameObject("AdmobBanners", &root)->AddComponent<AdmobBanners>();
        };
    }
    BannerStatus Status() { return AdmobBanners::Instance()->SimpleBannerStatus; }
    bool Visible() {
        auto view = sims->admob().lastBannerView();
        return view && view->visible();
    }
};

TEST_P(BannersAroundOpenAds, HiddenForTheAdAndShownAgainWhenItEnds) {
    Boot();
    // Asked for as soon as the session counts, before the launch ad is up.
    ASSERT_TRUE(RunUntil([&] { return V()->SDKsessionNumber >= 1; }, 5));
    V()->ShowBanner(VardenixPlaceholders::Menu, "Menu", AdSize::Banner(), AdPosition::Top,
                    MaxAdViewPosition::TopCenter, false);
    ASSERT_TRUE(RunUntil([&] { return Status() == BannerStatus::HiddenbyOpenAds; }, 10));
    EXPECT_FALSE(Visible());
    ASSERT_TRUE(RunUntil([&] { return Status() == BannerStatus::Shown; }, 10));
    EXPECT_TRUE(Visible());
    EXPECT_EQ(sims->admob().bannerViews().size(), 1u) << "the same banner came back";
}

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
    ASSERT_TRUE(Ads()->appOpenAd);
    V()->lastAdShownTime = E().wallClock().UtcNow();  // an ad has just closed
    RunFor(29);
    Ads()->checkForOpenAdsOnStateChanged(true);
    EXPECT_TRUE(log().Contains(
        "Vardenix: OpenAdsManager : Cannot Show AppOpenAd on State Changed.True : False : True"));
    RunFor(1);
    EXPECT_EQ(Calls("admob", "show"), 0u);

    // After an interstitial whose placeholder asks for an app-open ad on close, there is no delay.
    Ads()->setOpenAdsDelayTimer(0);
    Ads()->checkForOpenAdsOnStateChanged(true);
    EXPECT_EQ(V()->Placeholder_OpenAd, Vardenix::Placeholders::Revive);
    RunFor(1);
    EXPECT_EQ(Calls("admob", "show"), 1u);
    RunFor(3);
    EXPECT_FALSE(Ads()->isShowingOpenAd);
    EXPECT_TRUE(Ads()->appOpenAd) << "a closed ad is replaced by the next preload";
}

}  // namespace
