// Banners, rewarded interstitials and the chained app-open ads in the shipped game: the scenes and
// configuration from content/, the default simulator scenario, requests made the way the game makes
// them and the return to the app as the platform reports it.
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "monetization/Vardenix.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/MaxBanners.h"
#include "tests/frontend/shipped_game.h"

namespace {

using services::sim::AdKind;
using services::sim::ShowScript;
constexpr auto kReward = VardenixPlaceholders::Reward;

class ShippedAds : public frontend_test::ShippedGame {
  protected:
    void SetUp() override {
        ShippedGame::SetUp();
        BootToMenu();
        // The chained app-open ads play over the menu.
        RunFor(15);
        v = Vardenix::Instance();
        ASSERT_TRUE(v && v->isSDKInitialized());
    }

    // The banners the menu and the pause screen ask for: the simple banner on AdMob, the big one on MAX.
    void ShowBanners() {
        v->ShowBanner(VardenixPlaceholders::Menu, "Menu", AdSize::Banner(), AdPosition::Top,
                      MaxAdViewPosition::TopCenter, false);
        v->showBigBanner(VardenixPlaceholders::Default, "LeaderBoard", AdPosition::BottomRight,
                         MaxAdViewPosition::BottomRight);
    }
    bool BannersOnScreen() {
        auto view = sims().admob().lastBannerView();
        auto mrec = sims().max().adView(AdKind::MRec, v->MaxMrectUnitID);
        return AdmobBanners::Instance()->SimpleBannerStatus == BannerStatus::Shown &&
               MaxBanners::Instance()->BigBannerStatus == BannerStatus::Shown && view && view->visible() &&
               view->loaded() && mrec && mrec->visible && mrec->loaded && !mrec->destroyed;
    }
    bool BannersHiddenForTheAd() {
        auto view = sims().admob().lastBannerView();
        auto mrec = sims().max().adView(AdKind::MRec, v->MaxMrectUnitID);
        return AdmobBanners::Instance()->SimpleBannerStatus == BannerStatus::HiddenbyOpenAds &&
               MaxBanners::Instance()->BigBannerStatus == BannerStatus::HiddenbyOpenAds && view &&
               !view->visible() && (!mrec || !mrec->visible);
    }
    // The player leaves the app and comes back.
    void LeaveAndReturn() {
        E().SetApplicationFocus(false);
        Step();
        E().SetApplicationFocus(true);
    }
    std::vector<std::string> AppOpenShows() {
        std::vector<std::string> out;
        for (const auto& c : sims().calls().calls("admob", "show"))
            if (c.args.value("kind", "") == "appOpen") out.push_back(c.args.value("adUnitId", ""));
        return out;
    }
    // Firebase "AdPaid" events per ad format.
    std::map<std::string, int> PaidByFormat() {
        std::map<std::string, int> out;
        for (const auto& e : sims().analyticsLog().events("firebase", "AdPaid"))
            if (const auto* p = e.param("AdFormat")) ++out[p->value.get<std::string>()];
        return out;
    }

    Vardenix* v = nullptr;
};

TEST_F(ShippedAds, TwoAppOpenAdsFollowTheLaunchAdEachShownOnce) {
    EXPECT_EQ(AppOpenShows(), (std::vector<std::string>{"ironvale-admob-appopen", "ironvale-admob-appopen-1",
                                                        "ironvale-admob-appopen-2"}));
    for (const auto& a : sims().admob().ads(AdKind::AppOpen)) EXPECT_LE(a->showCalls(), 1) << a->adUnitId();
    EXPECT_EQ(PaidByFormat()["OpenAd"], 3);
}

TEST_F(ShippedAds, RevenueOfBannersAndRewardedInterstitialsReachesTheAnalyticsLog) {
    ShowBanners();
    int rewarded = 0;
    v->showRVInter(kReward, "DailyReward", [&] { ++rewarded; });
    RunFor(10);
    EXPECT_EQ(rewarded, 1);
    const auto paid = PaidByFormat();
    EXPECT_EQ(paid.count("Banner") ? paid.at("Banner") : 0, 1) << "the AdMob simple banner";
    EXPECT_EQ(paid.count("MedRect") ? paid.at("MedRect") : 0, 1) << "the MAX big banner";
    EXPECT_EQ(paid.count("RewardedInterestitial") ? paid.at("RewardedInterestitial") : 0, 1);
    EXPECT_EQ(sims().analyticsLog().count("firebase", "ad_impression"), 1u) << "MAX impressions only";
    // Launch ad, two chained ads, two banners and the rewarded interstitial.
    EXPECT_EQ(sims().analyticsLog().count("solarengine", "trackAdImpression"), 6u);
}

struct ReturnCase {
    const char* name;
    ShowScript show;
    bool staysUp;       // the ad is on screen for a while (it does not fail at once)
    bool stillLoading;  // the banners were asked for right before leaving the app
};
void PrintTo(const ReturnCase& c, std::ostream* os) {
    *os << c.name;
}

class ReturnAd : public ShippedAds, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnAd, BannersHiddenForItComeBackWhenItEnds) {
    const ReturnCase& c = GetParam();
    ShowBanners();
    if (!c.stillLoading) {
        ASSERT_TRUE(session->RunUntil([&] { return BannersOnScreen(); }, 3));
    }
    const size_t shows = AppOpenShows().size();
    sims().admob().shows().push(AdKind::AppOpen, c.show);
    LeaveAndReturn();
    ASSERT_TRUE(session->RunUntil([&] { return BannersHiddenForTheAd(); }, 2));
    ASSERT_TRUE(session->RunUntil([&] { return AppOpenShows().size() > shows; }, 2)) << "the return ad shows";
    if (c.staysUp) {
        RunFor(0.3);
        EXPECT_TRUE(BannersHiddenForTheAd()) << "nothing comes back while the ad is up";
    }
    ASSERT_TRUE(session->RunUntil([&] { return BannersOnScreen(); }, 6));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ReturnAd,
    ::testing::Values(ReturnCase{"Closes", ShowScript::Standard(0.001, 1), true, false},
                      ReturnCase{"FailsToPresent", ShowScript::FailToShow(), false, false},
                      ReturnCase{"ClosesWhileBannersLoad", ShowScript::Standard(0.001, 1), true, true},
                      ReturnCase{"FailsWhileBannersLoad", ShowScript::FailToShow(), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
