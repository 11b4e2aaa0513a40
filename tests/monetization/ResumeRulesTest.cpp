// Coming back to the app: the app-open pause, then an app-open ad or an interstitial on resume.
#include <functional>
#include <string>

#include "tests/monetization/layer_fixture.h"

namespace layer_test {
namespace {

// One row of the resume table. The defaults stand for an initialised layer with nothing changed
// and nothing expected to show, so a row names just what differs. Designated initialisers have to
// follow the order of the fields, which matters when a field is added or moved.
struct ResumeCase {
    const char* name;
    bool initialised = true;
    std::function<void(Root&)> config = nullptr;
    // Runs after config, just before the return to the app.
    std::function<void(Vardenix&, FakeOpenAds&)> state = nullptr;
    // "open ad check" (the app-open manager asked), "inter" (an interstitial asked for), or empty.
    std::string outcome = {};
    // Left empty, the log is not checked at all.
    std::string message = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo(const ResumeCase& c, std::ostream* os) {
    *os << c.name;
}

std::string V(const std::string& msg) {
    return Line("Vardenix", msg);
}

class ResumeRules : public LayerFixture, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeRules, DecideWhatShowsOnReturn) {
    const ResumeCase& c = GetParam();
    if (c.initialised) Init();
    // The hooks come after Init(), so they change a layer that is already up. The record_missing
    // row ignores the reference it gets and drops the whole record, which is why config() is not
    // read again below.
    if (c.config) c.config(config());
    if (c.state) c.state(*v, *openAds);
    // Lines written during set-up must not satisfy the message check.
    log().Clear();
    v->HandleReturnToApp();
    RunFor(1);  // covers the delayed app-open check of MAX
    std::string outcome;
    if (openAds->resumeChecks == 1) outcome = "open ad check";
    // Should both kinds be asked for, the text becomes "open ad check,inter", which no row
    // expects.
    if (inter->shows == 1) outcome += outcome.empty() ? "inter" : ",inter";
    EXPECT_EQ(outcome, c.outcome);
    if (!c.message.empty()) {
        EXPECT_TRUE(log().Contains(c.message)) << c.message;
    }
    // Two checks would leave the outcome text empty and pass in a row that expects nothing, so the
    // upper limit is tested separately.
    EXPECT_LE(openAds->resumeChecks, 1);
    EXPECT_LE(inter->shows, 1);
}

// clang-format off
const ResumeCase kCases[] = {
    {.name = "admob_app_open", .outcome = "open ad check", .message = V("Show OpenAds on State Changed.")},
    {.name = "max_app_open_after_a_moment", .config = [](Root& r) { r.OpenAds.OpenAd.Network = kNetworkMax; },
     .outcome = "open ad check"},
    {.name = "paused", .state = [](Vardenix& v, FakeOpenAds&) { v.pauseOpenAds = true; }, .outcome = "",
     .message = V("Cannot Show Open Ads because they are Temporarily Disabled.")},
    {.name = "not_initialised", .initialised = false, .outcome = ""},
    {.name = "record_missing", .config = [](Root&) { PlaceholderReader::Instance().root.reset(); }, .outcome = "",
     .message = V("OpenAds OnResume Json Object is Null. Check JSON")},
    {.name = "resume_off", .config = [](Root& r) { r.OpenAds.OpenAd.ShowOnResume = false; }, .outcome = "",
     .message = V("OpenAds OnResume are Disabled from Json")},
    {.name = "interstitial_on_resume", .state = [](Vardenix&, FakeOpenAds& o) { o.ShowInterestitialOnResume = true; },
     .outcome = "inter", .message = V("Trying to Show Inter Ads onResume.")},
    {.name = "back_from_banner_click_without_app_open",
     .state = [](Vardenix& v, FakeOpenAds&) { v.isBannerClicked = true; }, .outcome = ""},
    {.name = "back_from_banner_click_with_app_open",
     .config = [](Root& r) { r.BannerAds.SimpleBanner.ShowOpenAdsAfterClick = true; },
     .state =
         [](Vardenix& v, FakeOpenAds& o) {
             v.isBannerClicked = true;
             o.ShowInterestitialOnResume = true;  // the click path skips the interstitial
         },
     .outcome = "open ad check"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Return, ResumeRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ResumeCase>& info) {
                             // Test names have to be unique and made of letters, digits and
                             // underscores, so each row's name must be too.
                             return std::string(info.param.name);
                         });

class ReturnToApp : public LayerFixture {};

TEST_F(ReturnToApp, InterstitialOnResumeUsesTheRevivePlaceholder) {
    Init();
    openAds->ShowInterestitialOnResume = true;
    // No time runs before the checks: the placeholder and its sub-placeholder are set inside the
    // call itself.
    v->HandleReturnToApp();
    EXPECT_EQ(v->Placeholder_Inter, Vardenix::Placeholders::Revive);
    EXPECT_EQ(v->Inter_subPlaceholder, "OnResume");
}

TEST_F(ReturnToApp, BannerClickIsClearedAndTheDelayResets) {
    Init();
    config().BannerAds.SimpleBanner.ShowOpenAdsAfterClick = true;
    v->isBannerClicked = true;
    // Any value but 0 will do, so that the reset can be seen.
    openAds->OpenAdsDelayTimer = 5;
    v->HandleReturnToApp();
    EXPECT_FALSE(v->isBannerClicked);
    EXPECT_EQ(openAds->OpenAdsDelayTimer, 0);
    // Second half: the flag is cleared even when no app-open ad may follow the click. Left set, it
    // would make a later, ordinary return look like one from a banner.
    v->isBannerClicked = true;
    config().BannerAds.SimpleBanner.ShowOpenAdsAfterClick = false;
    v->HandleReturnToApp();
    EXPECT_FALSE(v->isBannerClicked);
}

TEST_F(ReturnToApp, MaxWaitsHalfASecondAndRechecksThePause) {
    Init();
    config().OpenAds.OpenAd.Network = kNetworkMax;
    v->HandleReturnToApp();
    RunFor(0.4);
    EXPECT_EQ(openAds->resumeChecks, 0);
    // 0.4 + 0.2 = 0.6 s since the return, just past the half second.
    RunFor(0.2);
    EXPECT_EQ(openAds->resumeChecks, 1);
    v->HandleReturnToApp();
    // The pause begins after the return was accepted but before its wait ends. The count stays at
    // 1, so the pause has to be read again when the delayed check runs.
    v->pauseOpenAdsTemporarily();  // a full-screen ad started meanwhile
    RunFor(1);
    EXPECT_EQ(openAds->resumeChecks, 1);
}

TEST_F(ReturnToApp, ReturningWhilePausedEndsThePauseEightSecondsLater) {
    Init();
    v->pauseOpenAdsTemporarily();
    v->HandleReturnToApp();
    RunFor(7.9);
    EXPECT_TRUE(v->pauseOpenAds);
    // 7.9 s and 8.1 s bracket the eight seconds. The final count of 1 also shows that the first
    // return, made during the pause, asked for nothing.
    RunFor(0.2);
    EXPECT_FALSE(v->pauseOpenAds);
    v->HandleReturnToApp();
    EXPECT_EQ(openAds->resumeChecks, 1) << "the next return can show one";
}

}  // namespace
}  // namespace layer_test
