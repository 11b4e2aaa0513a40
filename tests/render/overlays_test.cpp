// What the simulated services put in front of the game, as the window gathers it: the launch ad of the
// shipped start-up, banner views where their size and position put them, and toasts and dialogs.
#include "render/Overlays.h"

#include <gtest/gtest.h>

#include "engine/application.h"
#include "monetization/Vardenix.h"
#include "tests/render/session_fixture.h"

namespace {

using render::AdsView;
using render::ScreenRect;

// Checks two routes from the simulated services to the window: GatherAds takes a fresh snapshot of
// the ads, while Notices is kept and gathered into repeatedly. The session tests boot the shipped
// game, advance its simulated time, gather, and compare the result with what the services were
// told to show. The banner placement test needs no session, since BannerRect works from plain
// numbers.
class OverlaysTest : public render_test::SessionFixture {};

// The anchor shares out the space left over in the view: x = view.x + anchorX * (view.w - w), and
// likewise for y, with anchorY 0 at the top. For the MREC, y = 40 + 0.5 * (720 - 250 * perDp) =
// 400 - 125 * perDp.
TEST(BannerRectTest, AStripSitsAtItsAnchorWithItsSize) {
    const ScreenRect view{0, 40, 1280, 720};
    const float ppu = 720.0f / 1080.0f, perDp = ppu * render::kUnitsPerDp;
    struct Case {
        const char* name;
        AdsView::Banner banner;
        ScreenRect want;
    };
    // A width of -1 stands for the whole width of the view, so that strip is 1280 wide and only
    // its height scales with perDp.
    const Case cases[] = {
        {"bottom centre",
         {"", 320, 50, 0.5f, 1},
         {640 - 160 * perDp, 760 - 50 * perDp, 320 * perDp, 50 * perDp}},
        {"top left", {"", 320, 50, 0, 0}, {0, 40, 320 * perDp, 50 * perDp}},
        {"full width at the top", {"", -1, 50, 0.5f, 0}, {0, 40, 1280, 50 * perDp}},
        {"MREC on the right, centred",
         {"", 300, 250, 1, 0.5f},
         {1280 - 300 * perDp, 400 - 125 * perDp, 300 * perDp, 250 * perDp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect r = render::BannerRect(c.banner, view, ppu);
        EXPECT_NEAR(r.x, c.want.x, 0.01f);
        EXPECT_NEAR(r.y, c.want.y, 0.01f);
        EXPECT_NEAR(r.w, c.want.w, 0.01f);
        EXPECT_NEAR(r.h, c.want.h, 0.01f);
    }
}

TEST_F(OverlaysTest, TheLaunchAdShowsItsFormatNetworkPlacementAndWhenItCloses) {
    session->Boot();
    ASSERT_TRUE(session->RunUntil([&] { return sims().adOnScreen().has_value(); }, 30));
    const AdsView ads = render::GatherAds(E(), sims());
    ASSERT_TRUE(ads.fullScreen);
    EXPECT_EQ(ads.format, "App open");
    // The service's short network id becomes a display name, and either network may win the
    // launch, so the expected name follows the ad that is actually up.
    EXPECT_EQ(ads.network, ads.fullScreen->network == "max" ? "AppLovin MAX" : "AdMob");
    const Vardenix* v = E().FindObjectOfType<Vardenix>(true);
    ASSERT_TRUE(v);
    EXPECT_EQ(ads.placement, PlaceholderName(v->Placeholder_OpenAd));
    ASSERT_TRUE(ads.fullScreen->closesAt);
    EXPECT_GT(*ads.fullScreen->closesAt, ads.now);
    // Once its script closes it, it is gone (a chained app-open ad may follow it).
    const auto launchCloses = *ads.fullScreen->closesAt;
    // Runs just past the closing time; the extra 0.05 keeps the check off the exact moment of
    // closing.
    session->RunFor(launchCloses - ads.now + 0.05);
    const AdsView after = render::GatherAds(E(), sims());
    // Finding some full-screen ad here is no failure, so the closing time is used to tell the
    // launch ad from a successor.
    EXPECT_TRUE(!after.fullScreen || after.fullScreen->closesAt != launchCloses);
}

TEST_F(OverlaysTest, BannerViewsShowWhileLoadedAndVisible) {
    session->Boot();
    session->RunFor(0.1);
    auto& admob = sims().admob();
    auto view = admob.createBannerView("banner-unit", services::admob::AdSize::Banner(),
                                       services::admob::AdPosition::TopRight);
    view->loadAd({});
    sims().max().initializeSdk();
    // The SDK gets simulated time to start before the MREC is created on it.
    session->RunFor(1);
    sims().max().createMRec("mrec-unit", {services::max::AdViewPosition::CenterLeft, false});
    sims().max().showMRec("mrec-unit");
    session->RunFor(1);
    AdsView ads = render::GatherAds(E(), sims());
    // Captures ads by reference, so after the reassignment below it searches the new snapshot. The
    // pointers it returned earlier point into the old banners and must not be used after that.
    auto find = [&](const std::string& unit) -> const AdsView::Banner* {
        for (const auto& b : ads.banners)
            if (b.label.find(unit) != std::string::npos) return &b;
        return nullptr;
    };
    const auto* banner = find("banner-unit");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->label, "AdMob Banner banner-unit");
    EXPECT_EQ(banner->width, 320);
    EXPECT_EQ(banner->height, 50);
    EXPECT_EQ(banner->anchorX, 1);
    EXPECT_EQ(banner->anchorY, 0);
    const auto* mrec = find("mrec-unit");
    ASSERT_TRUE(mrec);
    EXPECT_EQ(mrec->width, 300);
    EXPECT_EQ(mrec->height, 250);
    EXPECT_EQ(mrec->anchorX, 0);
    EXPECT_EQ(mrec->anchorY, 0.5f);
    // One view is hidden and the other destroyed; both must be gone from the next snapshot without
    // another frame being run.
    view->hide();
    sims().max().destroyMRec("mrec-unit");
    ads = render::GatherAds(E(), sims());
    EXPECT_FALSE(find("banner-unit"));
    EXPECT_FALSE(find("mrec-unit"));
}

TEST_F(OverlaysTest, ToastsPagesAndNativeDialogsPopUpForAFewSeconds) {
    session->Boot();
    render::Notices notices;
    notices.Gather(E(), &sims());
    // Booting may already have raised notices, so the checks count from here instead of from zero.
    const size_t atStart = notices.shown().size();
    E().application().ShowToast("Saved");
    E().application().OpenURL("https://example.com/privacy");
    sims().review().launchReviewFlow(nullptr, [](auto) {});
    notices.Gather(E(), &sims());
    // Stops the test before the indexing below could run past the end of the list.
    ASSERT_EQ(notices.shown().size(), atStart + 3);
    const auto& shown = notices.shown();
    EXPECT_EQ(shown[atStart].title, "");
    EXPECT_EQ(shown[atStart].text, "Saved");
    EXPECT_EQ(shown[atStart + 1].text, "https://example.com/privacy");
    EXPECT_EQ(shown[atStart + 2].title, "Store review");
    notices.Gather(E(), &sims());  // nothing new: nothing added
    EXPECT_EQ(notices.shown().size(), atStart + 3);
    // Notices expire in simulated time, and it takes another Gather for the toast to drop out.
    session->RunFor(3.1);
    notices.Gather(E(), &sims());
    for (const auto& n : notices.shown()) EXPECT_NE(n.text, "Saved");
}

}  // namespace
