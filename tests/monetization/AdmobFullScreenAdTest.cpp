// The AdMob ad events the interstitial and rewarded managers share, each in its own words.
#include <ostream>
#include <string>

#include "tests/monetization/formats_fixture.h"

namespace formats_test {
namespace {

// Holds everything that differs between the two managers, so one test body can serve both. tag is
// the prefix that Line() joins to each of the other texts, and canShowFailed ends in a space
// because the exception's own text is appended straight after it.
struct Words {
    const char* name;
    bool rewarded;
    const char* tag;
    const char* opened;
    const char* impression;
    const char* clicked;
    const char* canShowFailed;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name, so it
// has to stay in the same namespace as Words.
void PrintTo(const Words& w, std::ostream* os) {
    *os << w.name;
}

class AdmobEvents : public FormatsFixture, public ::testing::WithParamInterface<Words> {
  protected:
    const Words& W() const { return GetParam(); }
    AdKind Kind() const { return W().rewarded ? AdKind::Rewarded : AdKind::Interstitial; }
    std::string Line(const char* text) const { return std::string(W().tag) + text; }
    // Exactly one of the two Configure arguments is kNetworkAdmob: the second for the rewarded
    // case, the first for the interstitial one. The manager asked to load must match it.
    void Load() {
        Configure(W().rewarded ? 0 : kNetworkAdmob, W().rewarded ? kNetworkAdmob : 0);
        if (W().rewarded)
            rv->loadRewardedVideoAds();
        else
            inter->loadInterestitials();
    }
    bool Ready() {
        return W().rewarded ? rv->isRewardedVideoAdAvailable(VardenixPlaceholders::Menu, false)
                            : inter->isInterestitialReadyToShow(VardenixPlaceholders::Menu, false);
    }
};

TEST_P(AdmobEvents, OpeningImpressionAndClickAreLoggedAndTheClickIsReportedAtTheShownPlaceholder) {
    Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, 5));
    // Queued before the show that is to play it. The click is due after 0.4 s at the latest and
    // the close no earlier than 1 s, so the 0.6 s run below stops with the ad clicked but still
    // open.
    admob->shows().push(Kind(), ShowScript().opened(0.1).impression(0.1).click(0.2).closed(1));
    if (W().rewarded)
        v->showRewardedVideoAds(VardenixPlaceholders::Menu, "Row", [] {});
    else
        ASSERT_TRUE(v->ShowInterestitial(VardenixPlaceholders::Menu, "Row"));
    RunFor(0.6);
    EXPECT_TRUE(v->AdShowingAtTheMoment);
    EXPECT_EQ(log().Count(Line(W().opened)), 1u);
    EXPECT_EQ(log().Count(Line(W().impression)), 1u);
    EXPECT_EQ(log().Count(Line(W().clicked)), 1u);
    const auto clicks = reports->Of("logAdmobData", AdStatus::AdClick);
    // A fatal check, because clicks[0] is read next and must exist.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].format, W().rewarded ? AdFormats::RewardedVideo : AdFormats::Interestitial);
    EXPECT_EQ(clicks[0].placeholder, VardenixPlaceholders::Menu);
    EXPECT_EQ(clicks[0].subPlaceholder, "Row");
}

TEST_P(AdmobEvents, AnAdThatThrowsWhenAskedIsNotReady) {
    // Set before Load() so that no readiness question can be answered normally first.
    admob->setCanShow(Kind(), services::sim::Answer::Throw("bridge gone"));
    Load();
    // A fixed run instead of RunUntil, since Ready() is expected to stay false.
    RunFor(2);
    // The exception must not escape the readiness check: it counts as "no", and its text ends the
    // log line, as in "Admob RV CanShowAd failed bridge gone".
    EXPECT_FALSE(Ready());
    EXPECT_TRUE(log().Contains(Line(W().canShowFailed) + "bridge gone"));
}

// The event texts differ in more than the tag, so neither set can be derived from the other. The
// last argument turns name into the test suffix, which GoogleTest requires to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Managers, AdmobEvents,
    ::testing::Values(Words{"Inter", false,
                            "Vardenix: InterestialManager : ", "AdmobInterHandleAdOpening event received",
                            "AdmobInterHandleAdRecorded event received",
                            "AdmobInterHandleAdClicked event received", "Admob Inter CanShowAd failed "},
                      Words{"Rewarded", true,
                            "Vardenix: RVManager : ", "HandleRewardedAdOpening event received for Admob RV",
                            "HandleRewardedVideoAdImpressionRecorded event received",
                            "HandleRewardedVideoAdClicked event received", "Admob RV CanShowAd failed "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace formats_test
