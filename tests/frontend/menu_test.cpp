// The main menu of the shipped game, reached through the real start-up and driven through its buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/animator.h"
#include "engine/application.h"
#include "engine/device.h"
#include "engine/ui.h"
#include "frontend/menu/MainMenu.h"
#include "gameplay/level/LevelManager.h"
#include "monetization/Vardenix.h"
#include "tests/frontend/shipped_game.h"

namespace {

using frontend_test::ShippedGame;

// Counted as a complete log line, so the text must match what is logged character for character.
constexpr const char* kSdkVersionLine = "Vardenix: Vardenix : SDK VERSION: Vardenix_7.20";
constexpr const char* kDeveloperPage = "https://play.google.com/store/apps/developer?id=Ironvale+Games";
constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=com.ironvale.game";
constexpr const char* kPrivacyPage = "https://ironvale.example/privacy-policy";

class MainMenuTest : public ShippedGame {
  protected:
    // Needs an object that is currently shown, as the result of Find() is used directly. The tests
    // read enabled() from it, because the intro waits by keeping its Animator switched off.
    engine::Animator* Animator(const char* object) { return Find(object)->GetComponent<engine::Animator>(); }
    // A daily reward claimed an hour before the run starts: nothing is due today.
    void ClaimedThisMorning() {
        // The stored hour is 11, so "an hour before" fits a run whose clock starts at 12. If the
        // simulated start time changes, these values have to change with it. Call this before the
        // boot.
        const std::pair<const char*, int> keys[] = {{"isFirstTime", 1},  {"olddateyear", 2026},
                                                    {"olddatemonth", 1}, {"olddateday", 5},
                                                    {"olddatehour", 11}, {"continuesDaysPlaying", 1}};
        for (const auto& [key, value] : keys) E().store().SetInt(key, value);
    }
    // Adds up both networks, since either may serve the ad; the tests care about how many were
    // shown, not by whom.
    size_t InterstitialShows() {
        return sims().calls().count("max", "showInterstitial") +
               sims().calls().count("admob", "showInterstitial");
    }
};

TEST_F(MainMenuTest, InitialisesTheLayerOnceAcrossMenuVisitsAndAcceptsShowRequestsAfter) {
    E().store().SetInt("SDKsessionNumber", 1);  // interstitials start in the second session
    BootToMenu();
    Vardenix* v = Vardenix::Instance();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isSDKInitialized());
    EXPECT_EQ(v->AdmobBannerPosition, AdPosition::Top);
    EXPECT_EQ(v->MaxBannerPosition, MaxAdViewPosition::TopCenter);

    // Makes three more visits to the menu after the first. If the ad layer were set up on each
    // visit, the version line would be logged four times instead of once.
    for (int visit = 0; visit < 3; ++visit) {
        ASSERT_TRUE(Click("PlayBtn"));
        ASSERT_TRUE(RunUntilScene(2));
        Enter(1);  // level select's Back
    }
    EXPECT_EQ(log->Count(kSdkVersionLine), 1u);
    EXPECT_EQ(sims().analyticsLog().count("firebase", "SDKInfo"), 1u);
    EXPECT_FALSE(log->ContainsSubstring("SDK is not Initialized")) << "every Play request was accepted";
    EXPECT_FALSE(E().quitRequested());
    EXPECT_EQ(InterstitialShows(), 1u) << "the first Play shows one; the ad timer holds back the others";
}

struct PlayCase {
    const char* name;
    // A stored 0 makes this run the first session, with no interstitial; a stored 1 makes it the
    // second, with one.
    int storedSessions;  // sessions before this one
    size_t adsShown;
};

void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayTest : public MainMenuTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayTest, AsksForTheInterstitialAndLoadsLevelSelectBehindTheBar) {
    E().store().SetInt("SDKsessionNumber", GetParam().storedSessions);
    BootToMenu();
    // The overlay starts inactive, so it is reached through its parent's transform, which also
    // yields inactive children. Holding the pointers from here lets the test read the state before
    // and after the tap.
    engine::GameObject* loading = &E().Find("Canvas")->transform().Find("Loading")->gameObject();
    auto* fill = loading->transform().Find("LoadingFill")->gameObject().GetComponent<engine::Image>();
    ASSERT_FALSE(loading->activeSelf());

    ASSERT_TRUE(Click("PlayBtn"));
    EXPECT_TRUE(loading->activeSelf());
    ASSERT_TRUE(Click("PlayBtn")) << "the button still takes a second tap";
    Vardenix* v = Vardenix::Instance();
    EXPECT_EQ(v->Placeholder_Inter, Vardenix::Placeholders::Menu);
    EXPECT_EQ(v->Inter_subPlaceholder, "PlayBtn");
    EXPECT_EQ(v->Placeholder_BigBanner, Vardenix::Placeholders::Selection) << "the loading overlay's banner";

    std::vector<float> fills;
    // Records the bar once per frame. The limit of 600 frames ends the loop if the load gets
    // stuck, and the ASSERT on the scene then fails.
    while (Active() == 1 && fills.size() < 600) {
        Step();
        if (Active() == 1) fills.push_back(fill->fillAmount());
    }
    ASSERT_EQ(Active(), 2) << "level select follows whether or not an ad shows";
    EXPECT_EQ(InterstitialShows(), GetParam().adsShown);
    // Start-up, menu and level select make three visits. A second load caused by the second tap
    // would add a fourth.
    EXPECT_EQ(session->visits().size(), 3u) << "one load for two taps";
    EXPECT_GT(fills.back(), 0.5f) << "the bar follows the load's progress";
    // Equal neighbours are accepted, so the bar may stand still for some frames but must never
    // move back.
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
}

INSTANTIATE_TEST_SUITE_P(Sessions, PlayTest,
                         ::testing::Values(PlayCase{"FirstSessionNoInterstitial", 0, 0},
                                           PlayCase{"SecondSessionShowsOne", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, ReturnsFromAPausedLevelAtNormalSpeedWithSound) {
    BootToMenu();
    auto& gm = GameManager::Instance();
    gm.gameMode = GameManager::GameModes::Survival;
    gm.CurrentLevel = 2;
    gm.SessionStatus = 1;
    Enter(4);
    RunFor(1);
    ASSERT_TRUE(Click("PauseBtn"));
    // Confirms that the level really stopped time and sound. Otherwise the checks in the menu
    // would pass even if nothing had been restored there.
    ASSERT_EQ(E().time().timeScale(), 0);
    ASSERT_TRUE(E().device().audioPaused());
    ASSERT_TRUE(Click("PauseMenuBtn"));
    ASSERT_TRUE(RunUntilScene(1));
    Step();
    EXPECT_EQ(E().time().timeScale(), 1);
    EXPECT_FALSE(E().device().audioPaused());
    const double before = E().time().timeAsDouble();
    RunFor(1);
    // This clock follows the time scale: it would stand still at 0, and must advance by about 1
    // second at normal speed. The tolerance of 0.02 leaves room for the frame length.
    EXPECT_NEAR(E().time().timeAsDouble() - before, 1.0, 0.02);
}

// Until the daily reward's flow ends the intro animations wait, and the buttons work in their rest pose.
TEST_F(MainMenuTest, ButtonsWorkBeforeTheIntroAndTheIntroWaitsForTheDailyReward) {
    // Boots by hand and stops once scene 1 is active, so the daily reward stays unclaimed and the
    // waiting state can be examined.
    session->Boot();
    ASSERT_TRUE(session->RunUntil([&] { return Active() == 1; }, 30));
    RunFor(2);
    EXPECT_FALSE(Animator("Buttons")->enabled());
    EXPECT_FALSE(Animator("Title")->enabled());

    struct Link {
        const char* button;
        const char* url;
    };
    for (const Link& link : {Link{"MoreGamesBtn", kDeveloperPage}, Link{"RateBtn", kStorePage},
                             Link{"PrivacyBtn", kPrivacyPage}}) {
        ASSERT_TRUE(Click(link.button)) << link.button;
        // An ASSERT, because back() on an empty list in the next line would be undefined
        // behaviour.
        ASSERT_FALSE(sims().platform().openedUrls().empty()) << link.button;
        EXPECT_EQ(sims().platform().openedUrls().back(), link.url) << link.button;
        EXPECT_TRUE(log->Contains(std::string("Platform: opened URL ") + link.url));
    }
    // One opened page per button; a tap that opened its page twice would raise this above three.
    EXPECT_EQ(sims().calls().count("platform", "openURL"), 3u);
    ASSERT_TRUE(Click("SettingsBtn"));
    EXPECT_TRUE(Find("SettingPanel"));
    ASSERT_TRUE(Click("ExitBtn"));
    EXPECT_TRUE(Find("ExitDialog"));
    ASSERT_TRUE(Click("ExitNo"));

    ASSERT_FALSE(Animator("Buttons")->enabled());
    ASSERT_TRUE(Click("PlayBtn"));
    ASSERT_TRUE(RunUntilScene(2)) << "Play works in the rest pose too";

    Enter(1);
    RunFor(1);
    EXPECT_FALSE(Animator("Buttons")->enabled()) << "the reward is still open";
    ASSERT_TRUE(Click("Day1"));
    RunFor(2.1);
    EXPECT_FALSE(Animator("Buttons")->enabled()) << "the double-reward offer is up";
    ASSERT_TRUE(Click("DoubleClose"));  // the daily reward's flow ends
    // The animators are checked one frame after the reward's flow ends, giving the menu a chance
    // to notice it.
    Step();
    EXPECT_TRUE(Animator("Buttons")->enabled());
    EXPECT_TRUE(Animator("Title")->enabled());

    // The flag stays set: a later visit animates from its first frame.
    Enter(2);
    Enter(1);
    // No step runs between entering the menu and this check, so the animation must be on as soon
    // as the scene is entered.
    EXPECT_TRUE(Animator("Buttons")->enabled());
}

TEST_F(MainMenuTest, NothingDueStartsTheIntroAtOnce) {
    // Has to run before the boot, since the decision whether a reward is due is made from these
    // stored values.
    ClaimedThisMorning();
    BootToMenu();
    Step();
    EXPECT_TRUE(MainMenu::IsMainMenuShow);
    EXPECT_TRUE(Animator("Buttons")->enabled());
    EXPECT_TRUE(Animator("Title")->enabled());
}

TEST_F(MainMenuTest, BackKeyShowsTheExitDialogWithARandomPromotionEachTime) {
    BootToMenu();
    const std::vector<std::pair<std::string, std::string>> promos{
        {"promo1", "https://play.google.com/store/apps/details?id=com.ironvale.convoy"},
        {"promo2", "https://play.google.com/store/apps/details?id=com.ironvale.skyraid"},
        {"promo3", "https://play.google.com/store/apps/details?id=com.ironvale.outpost"}};
    std::set<std::string> seen;
    // One round presses the key, reads the picture, follows its link and closes the dialog. If the
    // three pictures were equally likely, twelve equal draws would happen about once in 177147
    // runs, so the check for two different ones hardly ever fails by chance.
    for (int opening = 0; opening < 12; ++opening) {
        E().input().SetKey("Escape", true);
        Step();
        Step();
        engine::GameObject* dialog = Find("ExitDialog");
        ASSERT_NE(dialog, nullptr) << "opening " << opening;
        // The key goes up and a frame passes before the next round, so that each opening comes
        // from a press of its own.
        E().input().SetKey("Escape", false);
        Step();
        const std::string shown =
            dialog->transform().Find("PromoImage")->gameObject().GetComponent<engine::Image>()->spriteName();
        seen.insert(shown);
        ASSERT_TRUE(Click("PromoImage"));
        // Becomes true only if one and the same pair holds both the picture shown and the page
        // just opened. A known picture with another picture's page does not count.
        bool matches = false;
        for (const auto& [sprite, url] : promos)
            matches = matches || (sprite == shown && sims().platform().openedUrls().back() == url);
        EXPECT_TRUE(matches) << shown << " opened " << sims().platform().openedUrls().back();
        ASSERT_TRUE(Click("ExitNo"));
        ASSERT_EQ(Find("ExitDialog"), nullptr);
    }
    EXPECT_GE(seen.size(), 2u) << "each opening draws again";

    E().application().platform(engine::RuntimePlatform::Editor);
    E().input().SetKey("Escape", true);
    Step();
    Step();
    EXPECT_EQ(Find("ExitDialog"), nullptr) << "the back key is Android's";
}

TEST_F(MainMenuTest, ExitDialogYesQuits) {
    BootToMenu();
    ASSERT_TRUE(Click("ExitBtn"));
    ASSERT_TRUE(Click("ExitYes"));
    // Quitting is recorded as a request, so the test process goes on and can check it.
    EXPECT_TRUE(E().quitRequested());
}

TEST_F(MainMenuTest, SettingsPickTheControlAndHintAtTheFirstLevel) {
    BootToMenu();
    EXPECT_TRUE(Find("FirstLevelHint")) << "level 1 is the current one";
    ASSERT_TRUE(Click("SettingsBtn"));
    ASSERT_TRUE(Click("RunBtn"));
    EXPECT_FALSE(Find("SettingPanel"));
    EXPECT_TRUE(Find("RunIcon"));
    EXPECT_FALSE(Find("JoystickIcon"));
    ASSERT_TRUE(Click("SettingsBtn"));
    ASSERT_TRUE(Click("JoystickBtn"));
    EXPECT_FALSE(Find("SettingPanel"));
    EXPECT_TRUE(Find("JoystickIcon"));
    EXPECT_FALSE(Find("RunIcon"));

    // The level is changed while the menu is open, and the scene is then entered again so that the
    // hint is decided from the new value.
    GameManager::Instance().CurrentLevel = 2;
    Enter(1);
    EXPECT_FALSE(Find("FirstLevelHint"));
}

TEST_F(MainMenuTest, LeaderboardIsWarnedAboutAndSkippedWhileThereIsNone) {
    BootToMenu();
    // Set to true first, so the check below proves that the button clears it.
    GameManager::Instance().isGamePlay = true;
    ASSERT_TRUE(Click("LeaderboardBtn"));
    EXPECT_FALSE(GameManager::Instance().isGamePlay) << "the board opens in its main-menu variant";
    EXPECT_TRUE(log->Contains("OnShowLeaderBoard: there is no leaderboard to open"));
    EXPECT_EQ(Active(), 1);
}

TEST_F(MainMenuTest, CoinsShowTheBalanceAndTheClosedInterstitialIsLogged) {
    BootToMenu();
    Preferences::Instance().Coins(1250);
    // The balance was changed while the menu was already open; entering it again makes the label
    // start from the new value.
    Enter(1);
    EXPECT_EQ(Find("Coins")->GetComponent<engine::Text>()->text, "1250");
    MainMenu::Instance()->interAdClosed();
    EXPECT_TRUE(log->Contains("Vardenix:  : InterAdf has been Cloased.........."));
}

}  // namespace
