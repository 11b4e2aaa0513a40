// The shipped splash scene on every shipped simulator scenario: the main menu comes, within its bound and
// for the reason the scenario leads to; a child never reaches MAX. Where every wait of the path is known
// the menu comes in the very frame the waits add up to.
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "tests/monetization/startup_fixture.h"

namespace {

using namespace startup_test;

constexpr int64_t kFrameMicros = 16667;  // the fixture's 1/60 s frames, as the engine rounds them

// Frames a wait of `seconds` takes: it ends in the first frame at or after its end.
int64_t Frames(double seconds) {
    const auto micros = static_cast<int64_t>(std::llround(seconds * 1e6));
    return (micros + kFrameMicros - 1) / kFrameMicros;
}

struct ScenarioCase {
    const char* file;
    const char* menuReason;
    // The frame the menu comes in (the boot's first frame is frame 1), or none where only a bound holds.
    std::optional<int64_t> menuFrame;
    double boundSeconds;
    bool child;
    std::function<void(StartupFixture&)> check;  // what else the scenario shows, after ten more seconds
};

class ShippedScenario : public StartupFixture, public ::testing::WithParamInterface<ScenarioCase> {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        sims->loadScenarioFile(std::string(IRONVALE_CONTENT_DIR) + "/sim/" + GetParam().file);
    }
};

TEST_P(ShippedScenario, ReachesTheMainMenuWithinItsBound) {
    const ScenarioCase& c = GetParam();
    Boot();
    ASSERT_TRUE(RunToMainMenu(c.boundSeconds)) << "not within " << c.boundSeconds << " s";
    if (c.menuFrame) {
        EXPECT_EQ(E().time().frameCount(), *c.menuFrame);
    }
    EXPECT_EQ(MenuReason(), c.menuReason);
    EXPECT_EQ(V()->UserTypeChild, c.child);
    RunFor(12);
    if (c.child) {
        EXPECT_EQ(Calls("max", ""), 0u) << "a child never reaches MAX";
        EXPECT_TRUE(sims->analyticsLog().events("firebase").empty());
        EXPECT_TRUE(sims->analyticsLog().events("bytebrew").empty());
    }
    if (c.check) c.check(*this);
}

// The waits of each path, in order: the age answer, the consent steps, 0.3 s before Firebase, its own
// steps, 0.5 s before the hand-over, then the networks and the launch ad. Besides the waits, only the
// frames the per-frame order itself takes: the session step runs at the end of the age answer's frame,
// so its Firebase request is handled in the next; AdMob starts in the frame after the hand-over (its
// start is the first step of the ad manager's frame, the launch flow the third).
const int64_t kDefaultMenuFrame = 1 + Frames(0.2)                                          // age answer
                                  + Frames(0.2) + 1                                        // consent, form
                                  + Frames(0.3)                                            // Firebase request
                                  + Frames(0.2) + Frames(0.1) + Frames(0.5) + Frames(0.1)  // Firebase
                                  + Frames(0.5) + 1                                        // hand-over, AdMob
                                  + Frames(0.3) + Frames(0.5)   // AdMob start, launch ad load
                                  + Frames(0.5) + Frames(2.2);  // the show's delay, the ad on screen
const int64_t kOfflineMenuFrame = 1 + Frames(0.2) + 1           // age answer, then the session step's request
                                  + Frames(0.3)                 // Firebase request
                                  + Frames(0.5);                // no connection: hand-over, menu
const int64_t kSilentMenuFrame = 1 + Frames(3)                  // the age check's limit
                                 + Frames(5)                    // the consent limit
                                 + Frames(0.3)                  // Firebase request
                                 + Frames(5)                    // Firebase's back-up timer
                                 + Frames(7);                   // the built-in launch-ad wait

INSTANTIATE_TEST_SUITE_P(
    Files, ShippedScenario,
    ::testing::Values(
        ScenarioCase{"default.json", "OnAdFullScreenContentClosed", kDefaultMenuFrame, 7, false,
                     [](StartupFixture& f) {
                         EXPECT_EQ(f.sims->analyticsLog().count("firebase", "SDKStartTime"), 1u);
                         EXPECT_EQ(f.sims->calls().count("bytebrew", "initializeByteBrew"), 1u)
                             << "ByteBrew runs in the shipped game";
                     }},
        ScenarioCase{"offline.json", "FailSafeAppOpenAd", kOfflineMenuFrame, 2, false,
                     [](StartupFixture& f) {
                         // The networks still start; without a network their loads fail.
                         EXPECT_GT(f.sims->calls().count("admob", "loadInterstitialAd"), 0u);
                         EXPECT_TRUE(f.sims->admob().ads(services::sim::AdKind::Interstitial).empty());
                     }},
        ScenarioCase{"silent.json", "MaxWaitToSwitchScenes", kSilentMenuFrame, 21, false, nullptr},
        ScenarioCase{"child.json", "OnAdFullScreenContentClosed", std::nullopt, 7, true,
                     [](StartupFixture& f) {
                         // Non-personalised AdMob only, and nothing collected.
                         for (const auto& ad : f.sims->admob().ads(services::sim::AdKind::AppOpen))
                             EXPECT_EQ(ad->request().extras.count("npa"), 1u);
                         EXPECT_FALSE(f.sims->analytics().collectionEnabled());
                         EXPECT_FALSE(f.sims->crashlytics().isCrashlyticsCollectionEnabled());
                     }},
        ScenarioCase{"consent_form_open.json", "OnAdFullScreenContentClosed", std::nullopt, 37, false,
                     [](StartupFixture& f) {
                         EXPECT_FALSE(f.V()->consentValue) << "nothing was agreed to";
                         EXPECT_EQ(f.sims->max().hasUserConsent(), false);
                         EXPECT_EQ(f.sims->solarEngine().consent()->adPersonalization, false);
                     }},
        ScenarioCase{"firebase_late.json", "OnAdFullScreenContentClosed", std::nullopt, 10, false,
                     [](StartupFixture& f) {
                         // Firebase came up after the back-up timer had handed over; what happened before
                         // reaches it all the same.
                         EXPECT_TRUE(f.log().Contains(
                             "Vardenix: Vardenix : Calling Start Logic From FirebaseFailed."));
                         EXPECT_EQ(f.sims->analyticsLog().count("firebase", "SDKStartTime"), 1u);
                         size_t openAdRequests = 0;
                         for (const auto& e : f.sims->analyticsLog().events("firebase", "ShowAdRequested"))
                             if (const auto* p = e.param("AdFormat"); p && p->value == "OpenAd")
                                 ++openAdRequests;
                         EXPECT_EQ(openAdRequests, 1u);
                     }},
        ScenarioCase{"admob_down.json", "MaxWaitToSwitchScenes", std::nullopt, 10, false,
                     [](StartupFixture& f) {
                         EXPECT_FALSE(f.Ads()->AdmobSDKInitted);
                         EXPECT_GT(f.sims->calls().count("max", "loadInterstitial"), 0u);
                         EXPECT_GT(f.sims->calls().count("max", "loadRewardedAd"), 0u);
                     }},
        ScenarioCase{"max_start_fails.json", "OnAdFullScreenContentClosed", std::nullopt, 7, false,
                     [](StartupFixture& f) {
                         EXPECT_EQ(f.sims->calls().count("max", "initializeSdk"), 3u);
                         EXPECT_TRUE(f.Ads()->MaxSDKInitted);
                         EXPECT_GT(f.sims->calls().count("max", "loadInterstitial"), 0u);
                     }},
        ScenarioCase{"test.json", "MaxWaitToSwitchScenes", std::nullopt, 20, false, nullptr}),
    [](const ::testing::TestParamInfo<ScenarioCase>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        std::erase(name, '_');
        return name;
    });

}  // namespace
