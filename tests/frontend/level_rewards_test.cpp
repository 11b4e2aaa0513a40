// The reward panels of the shipped gameplay scene, over levels won by playing them: the level-complete
// coin offer, the gun pickup's offer and the rewarded cutscene skip, with the videos served by the
// simulated networks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/application.h"
#include "engine/scenedata/loader.h"
#include "engine/ui.h"
#include "frontend/rewards/RewardCOinsONlevelComplete.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/weapons/weaponselector.h"
#include "monetization/Vardenix.h"
#include "services/sim/script.h"
#include "tests/frontend/shipped_game.h"

namespace {

using frontend_test::ShippedGame;
using GameModes = GameManager::GameModes;
using services::sim::AdKind;
using services::sim::LoadOutcome;
using services::sim::ShowScript;

// The tasks level pays 150 coins for each of its four soldiers and is not the highest unlocked level.
constexpr int kTasksLevel = 10;
// 600 coins. WinTheTasksLevel compares the whole balance with this, so the tests rely on starting
// with no coins; a paid offer brings it to 1100.
constexpr int kTasksCoins = 4 * 150;

// The helpers build on each other: EnterLevel boots and opens a level, Play feeds it an input
// file, and WinTheTasksLevel joins the two and stops at the coin offer. Ad scripts and content
// replacements go in ahead of them.
class LevelRewardsTest : public ShippedGame {
  protected:
    // Hidden objects count as missing, so the result of a Find for something on a closed panel
    // must not be used unchecked.
    bool Shows(const char* object) { return Find(object) != nullptr; }
    int Coins() { return Preferences::Instance().Coins(); }
    LevelManager* M() { return LevelManager::Instance(); }
    // The sum covers both networks, so the count does not depend on which of them served the
    // video.
    size_t RewardedShows() {
        return sims().calls().count("max", "showRewardedAd") +
               sims().calls().count("admob", "showRewardedAd");
    }
    // Both rewarded formats go the same way.
    void EveryRewardedShow(const ShowScript& script) {
        for (AdKind kind : {AdKind::Rewarded, AdKind::RewardedInterstitial}) {
            sims().max().shows().setDefault(kind, script);
            sims().admob().shows().setDefault(kind, script);
        }
    }
    // The callers use this before the boot, so no rewarded ad can have been loaded by the time an
    // offer opens.
    void NoRewardedFill() {
        for (AdKind kind : {AdKind::Rewarded, AdKind::RewardedInterstitial}) {
            sims().max().loads().setDefault(kind, LoadOutcome::NoFill(0.2));
            sims().admob().loads().setDefault(kind, LoadOutcome::NoFill(0.2));
        }
    }
    // Enters Survival level `level` from the menu, as level select leaves it.
    void EnterLevel(int level) {
        BootToMenuInView();
        auto& gm = GameManager::Instance();
        // These fields have to be in place before Enter(4), because the gameplay scene starts from
        // them.
        gm.gameMode = GameModes::Survival;
        gm.CurrentLevel = level;
        gm.SessionStatus = 1;
        Enter(4);
    }
    // Plays the level with the shipped input file until `done` holds.
    bool Play(const char* input, const std::function<bool()>& done, double maxSeconds) {
        InputScript script = InputScript::FromFile(std::string(IRONVALE_CONTENT_DIR) + "/input/" + input);
        const double start = session->seconds();
        return session->RunUntil(
            [&] {
                // Input is applied before the condition is checked, so each check of `done` comes
                // after the input due at that time.
                script.Apply(E(), session->seconds() - start);
                return done();
            },
            maxSeconds);
    }
    // Wins the tasks level by playing it; the coin offer comes up over the complete panel.
    void WinTheTasksLevel() {
        EnterLevel(kTasksLevel);
        ASSERT_TRUE(Play(
            "s10_tasks.json", [&] { return Shows("RewardedPanel"); }, 30));
        ASSERT_TRUE(Shows("LevelComplete"));
        // The balance also shows that the offer on screen has not paid anything yet.
        ASSERT_EQ(Coins(), kTasksCoins);
    }
    // The offer can be found with its panel closed as well, which the decline test needs to read
    // onCallUi() afterwards.
    RewardCOinsONlevelComplete* Offer() { return E().FindObjectOfType<RewardCOinsONlevelComplete>(true); }
    std::string OfferTimer() { return Find("LevelRewardTimer")->GetComponent<engine::Text>()->text; }
};

// ---------------------------------------------------------------- the level-complete offer

TEST_F(LevelRewardsTest, TheCountdownRunsInRealTimeAndStartsTheVideoByItself) {
    WinTheTasksLevel();
    EXPECT_EQ(OfferTimer(), "5");
    // With the time scale at 0 a countdown on game time would stay at 5. It has to show 4, 3, 2
    // and 1 after one real second each.
    E().time().timeScale(0);  // the countdown goes on over a stopped game
    for (int left = 4; left >= 1; --left) {
        RunFor(1);
        EXPECT_EQ(OfferTimer(), std::to_string(left));
    }
    E().time().timeScale(1);
    EXPECT_EQ(RewardedShows(), 0u);
    // onCallUi() stays true while the countdown has not run out and turns false when the countdown
    // itself asks for the video. A tap on Watch or No thanks leaves it true.
    EXPECT_TRUE(Offer()->onCallUi());
    // The extra 0.05 s carries the run past the end of the fifth second.
    RunFor(1.05);
    EXPECT_EQ(OfferTimer(), "0");
    EXPECT_FALSE(Offer()->onCallUi());
    EXPECT_EQ(RewardedShows(), 1u);
    EXPECT_EQ(Vardenix::Instance()->RV_subPlaceholder, "RewardLevelComplete");
    ASSERT_TRUE(session->RunUntil([&] { return !Shows("RewardedPanel"); }, 10));
    EXPECT_EQ(Coins(), kTasksCoins + 500);
    EXPECT_TRUE(GameManager::Instance().isGamePlay) << "the leaderboard is opened after a level";
    EXPECT_TRUE(log->Contains("OnShowLeaderBoardLC: there is no leaderboard to open"));
    EXPECT_TRUE(Shows("LevelComplete")) << "Next, Retry and Menu stay";
}

// However the video ends, the panel closes: by the reward, or by No thanks.
enum class Video { Watched, ClosedBeforeTheReward, FailsToShow, NoFill };

struct OfferCase {
    const char* name;
    Video video;
    bool noInternet;  // the facade refuses the request
    bool tapWatch;    // otherwise the countdown asks for the video
    bool paid;
};

void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.name;
}

// In the row without internet, Watched only means that the networks keep their default script; the
// request is refused before it could matter.
const OfferCase kOffers[] = {
    {"Completed", Video::Watched, false, true, true},
    {"CompletedFromTheCountdown", Video::Watched, false, false, true},
    {"ClosedBeforeTheReward", Video::ClosedBeforeTheReward, false, true, false},
    {"FailedToShow", Video::FailsToShow, false, true, false},
    {"RefusedWithoutInternet", Video::Watched, true, true, false},
    {"AbsentAfterTheCountdown", Video::NoFill, false, false, false},
};

class OfferTest : public LevelRewardsTest, public ::testing::WithParamInterface<OfferCase> {};

// A paid video closes the panel by itself. After any other ending the panel stays, and the test
// taps No thanks and checks that this closes it without paying.
TEST_P(OfferTest, ThePanelAlwaysCloses) {
    const OfferCase& c = GetParam();
    // The networks are scripted before the level is won, as the boot and the level may already
    // load ads.
    switch (c.video) {
        case Video::Watched:
            break;
        case Video::ClosedBeforeTheReward:
            // The script goes from opened to closed with no reward in between, which is how a
            // video broken off early looks to the game.
            EveryRewardedShow(ShowScript().opened(0.1).closed(2));
            break;
        case Video::FailsToShow:
            EveryRewardedShow(ShowScript::FailToShow());
            break;
        case Video::NoFill:
            NoRewardedFill();
            break;
    }
    WinTheTasksLevel();
    // The connection is cut only after the win, so the level itself is played under normal
    // conditions. The check has to be switched on as well for the request to be refused.
    if (c.noInternet) {
        E().application().internetReachability(engine::NetworkReachability::NotReachable);
        Vardenix::Instance()->setEnableNoInternetCheck(true);
    }
    if (c.tapWatch) {
        ASSERT_TRUE(Click("LevelRewardWatch"));
    }
    // Twelve seconds cover the longest path: five for the countdown and the rest for the video or
    // its failure.
    RunFor(12);  // the video, or the countdown and its video, have had their answer
    if (c.paid) {
        EXPECT_FALSE(Shows("RewardedPanel"));
        EXPECT_EQ(Coins(), kTasksCoins + 500);
        EXPECT_EQ(Vardenix::Instance()->Placeholder_Inter, Vardenix::Placeholders::Default)
            << "no interstitial follows the reward";
        // The panel has gone, so there is no No thanks button left to tap.
        return;
    }
    ASSERT_TRUE(Shows("RewardedPanel")) << "nothing paid, nothing closes by itself";
    // The player's tap ends the countdown; otherwise it has run out and asked for the video itself.
    EXPECT_EQ(Offer()->onCallUi(), c.tapWatch);
    ASSERT_TRUE(Click("LevelRewardNoThanks"));
    EXPECT_FALSE(Shows("RewardedPanel")) << "declining after a failed video closes the panel";
    // Declining asks for an interstitial. Offline that request is refused too and leaves only a
    // log line; otherwise the recorded placeholders show it was made, whether or not an ad came
    // up.
    if (c.noInternet) {
        EXPECT_TRUE(log->ContainsSubstring("No Internet to Show Inter Ads"));
    } else {
        EXPECT_EQ(Vardenix::Instance()->Placeholder_Inter, Vardenix::Placeholders::LevelComplete);
        EXPECT_EQ(Vardenix::Instance()->Inter_subPlaceholder, "level_complete");
    }
    EXPECT_TRUE(GameManager::Instance().isGamePlay);
    EXPECT_TRUE(Shows("LevelComplete"));
    // Eight seconds are longer than the countdown, so a countdown still running behind the closed
    // panel would show itself here.
    RunFor(8);
    EXPECT_EQ(Coins(), kTasksCoins);
    EXPECT_FALSE(Shows("RewardedPanel"));
}

INSTANTIATE_TEST_SUITE_P(Videos, OfferTest, ::testing::ValuesIn(kOffers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelRewardsTest, DecliningAtOnceShowsTheLevelCompleteInterstitial) {
    E().store().SetInt("SDKsessionNumber", 1);  // interstitials start in the second session
    WinTheTasksLevel();
    // Interstitials shown on the way to the offer are counted first, so the check below sees only
    // the one caused by declining.
    const size_t before =
        sims().calls().count("max", "showInterstitial") + sims().calls().count("admob", "showInterstitial");
    ASSERT_TRUE(Click("LevelRewardNoThanks"));
    EXPECT_FALSE(Shows("RewardedPanel"));
    EXPECT_TRUE(Offer()->onCallUi());
    ASSERT_TRUE(session->RunUntil(
        [&] { return log->Contains("Vardenix:  : InterAdf has been Cloased.........."); }, 10))
        << "the interstitial closed";
    EXPECT_EQ(
        sims().calls().count("max", "showInterstitial") + sims().calls().count("admob", "showInterstitial"),
        before + 1);
    // The countdown would have ended within these six seconds and asked for its video.
    RunFor(6);
    EXPECT_EQ(RewardedShows(), 0u) << "the countdown stopped with the panel";
    EXPECT_EQ(Coins(), kTasksCoins);
}

TEST_F(LevelRewardsTest, ARestartJustAfterTheVideoKeepsTheBonus) {
    // The store has to be on disk before the win, since the crash loses whatever is held only in
    // memory.
    UseStoreOnDisk();
    WinTheTasksLevel();
    ASSERT_TRUE(Click("LevelRewardWatch"));
    ASSERT_TRUE(session->RunUntil([&] { return sims().adOnScreen().has_value(); }, 5));
    // The wait ends as soon as the balance rises, while the panel is still open. Crashing in that
    // gap shows that the bonus is saved with the reward and not when the panel closes: 600 + 500 =
    // 1100 after the restart.
    ASSERT_TRUE(session->RunUntil([&] { return Coins() > kTasksCoins; }, 10));
    ASSERT_TRUE(Shows("RewardedPanel")) << "the panel closes a moment after the reward";
    CrashProcess();
    BootToMenu();
    EXPECT_EQ(Coins(), kTasksCoins + 500);
}

// ---------------------------------------------------------------- the gun pickup

class GunRewardTest : public LevelRewardsTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because the replacement needs the running engine, and the
        // level file must be replaced before EnterLevel(3) reads it.
        LevelRewardsTest::SetUp();
        engine::ContentLibrary::Of(E())->Substitute("levels/survival/s03.json",
                                                    "levels/test/gun_pickup_s03.json");
    }
    // Walks into the shotgun lying ahead until its offer comes up.
    void WalkIntoTheShotgun() {
        EnterLevel(3);
        // The scene lists each level's pickup under its gun number, as the shipped levels' pickups are.
        M()->AllGuns.assign(6, nullptr);
        // The slot number matters: weaponNo takes it when the player touches the pickup, and the
        // same number selects the gun after the video.
        M()->AllGuns[1] = Find("ShotgunPickup");
        ASSERT_NE(M()->AllGuns[1], nullptr);
        E().input().SetAxis("Vertical", 1);
        ASSERT_TRUE(session->RunUntil([&] { return Shows("GunsRewardPanel"); }, 10));
        // The stick is released once the offer is up, so the player does not walk on during the
        // rest of the test.
        E().input().SetAxis("Vertical", 0);
        EXPECT_EQ(M()->weaponNo, 1);
    }
    weaponselector* Guns() { return weaponselector::instance(); }
};

TEST_F(GunRewardTest, TheVideoHandsOverTheGunForThisLevelOnly) {
    WalkIntoTheShotgun();
    EXPECT_EQ(Guns()->currentweapon, 0);
    ASSERT_TRUE(Click("GunRewardWatch"));
    ASSERT_TRUE(session->RunUntil([&] { return !Shows("GunsRewardPanel"); }, 10));
    EXPECT_EQ(Guns()->currentweapon, 1);
    // The gun is held in the selector's own list only; the stored key still reads 0. That is why
    // the retry below starts without it.
    EXPECT_TRUE(Guns()->HaveWeapons[1]);
    EXPECT_FALSE(Shows("ShotgunPickup")) << "the pickup is gone";
    EXPECT_EQ(E().store().GetInt("Gun2", 0), 0) << "nothing is stored";
    EXPECT_EQ(RewardedShows(), 1u) << "the tap stopped the countdown";

    // The count is taken before the retry so that the wait can tell the new load from earlier
    // ones. The extra step lets the new scene start, and Guns() then fetches its selector afresh.
    const size_t loads = session->sceneLoads();
    M()->RetryLevel();
    ASSERT_TRUE(session->RunUntil([&] { return session->sceneLoads() > loads; }, 10));
    Step();
    EXPECT_EQ(Guns()->currentweapon, 0) << "the level starts again with the gun chosen for it";
    EXPECT_FALSE(weaponselector::IsOwned(1));
}

TEST_F(GunRewardTest, TheCountdownStartsTheVideoByItself) {
    WalkIntoTheShotgun();
    // This stops just short of the five seconds, when no video may have been asked for yet.
    RunFor(4.9);
    EXPECT_EQ(RewardedShows(), 0u);
    ASSERT_TRUE(session->RunUntil([&] { return Guns()->currentweapon == 1; }, 12));
    EXPECT_EQ(Vardenix::Instance()->RV_subPlaceholder, "RewardLevelComplete");
}

TEST_F(GunRewardTest, NoThanksOrAFailedVideoHandsOverNothing) {
    NoRewardedFill();
    WalkIntoTheShotgun();
    EXPECT_FALSE(Shows("GunRewardWatch")) << "no rewarded ad to show";
    // Hiding the Watch button does not stop the countdown, so it still asks for a video that
    // cannot come. The panel has to survive that and wait for the player.
    RunFor(8);  // the countdown's video fails, and so does its fallback
    EXPECT_TRUE(Shows("GunsRewardPanel"));
    ASSERT_TRUE(Click("GunRewardNoThanks"));
    EXPECT_FALSE(Shows("GunsRewardPanel"));
    EXPECT_EQ(Guns()->currentweapon, 0);
    EXPECT_TRUE(Shows("ShotgunPickup"));
}

// ---------------------------------------------------------------- the cutscene skip

class CutsceneSkipTest : public LevelRewardsTest {
  protected:
    // The length comes from the level being played, so this can be used only after EnterLevel.
    float CutsceneSeconds() { return M()->currentLevel->StartCutsceneTime; }
    // The log line is written when the level starts, so a count of 1 means that neither the
    // cutscene's end nor a skip started it twice.
    size_t Activations() { return log->Count("GamePlay_ActiveLevel_Survival"); }
    // Opens the skip offer over the opening cutscene and asks for its video, which ends `videoSeconds`
    // later.
    void AskToSkip(double videoSeconds) {
        // The video's length decides whether the reward comes during the cutscene or after it, and
        // it must be set before the Watch button asks for the video.
        EveryRewardedShow(ShowScript::Rewarded(true, 0.002, videoSeconds));
        ASSERT_TRUE(M()->cutsceneRunning());
        ASSERT_TRUE(Click("SkipCutscene"));
        ASSERT_TRUE(Shows("SkipCutScenPanel"));
        ASSERT_TRUE(Click("SkipWatchBtn"));
    }
};

TEST_F(CutsceneSkipTest, TheVideoEndsTheCutsceneAtOnce) {
    EnterLevel(1);
    const double start = session->seconds();
    AskToSkip(1);
    ASSERT_TRUE(session->RunUntil([&] { return !M()->cutsceneRunning(); }, 10));
    // The video takes about a second, and the cutscene has to end more than a second before its
    // normal time, so this cannot be the normal end.
    EXPECT_LT(session->seconds() - start, CutsceneSeconds() - 1);
    EXPECT_EQ(Vardenix::Instance()->RV_subPlaceholder, "cutscene");
    EXPECT_EQ(Activations(), 1u);
    EXPECT_FALSE(Shows("SkipCutScenPanel"));
    EXPECT_FALSE(Shows("SkipCutscene"));
    EXPECT_TRUE(Shows("ControlsRoot"));
    // Waiting a full cutscene length passes the moment when it would have ended by itself; a timer
    // left running would start the level again here.
    RunFor(CutsceneSeconds());
    EXPECT_EQ(Activations(), 1u) << "the level started once";
}

TEST_F(CutsceneSkipTest, ASkipEarnedAfterTheCutsceneChangesNothing) {
    EnterLevel(1);
    // The video outlasts the cutscene by about a second, so the level starts normally while the
    // skip is still pending.
    AskToSkip(CutsceneSeconds() + 1);
    ASSERT_TRUE(session->RunUntil([&] { return !M()->cutsceneRunning(); }, 30));
    EXPECT_EQ(Activations(), 1u);
    E().input().SetAxis("Vertical", 1);
    RunFor(1);
    E().input().SetAxis("Vertical", 0);
    // The position is kept because starting the level again would put the player back at the
    // start. Without the walk such a move could not be seen.
    const engine::Vector3 walked = M()->PlayerMain->transform().position();
    ASSERT_GT(walked.z, 1) << "the player has walked on";
    RunFor(3);  // the video closes, and the skip is earned
    EXPECT_EQ(RewardedShows(), 1u);
    EXPECT_EQ(Activations(), 1u) << "the level is not started again";
    EXPECT_LT(glm::distance(M()->PlayerMain->transform().position(), walked), 0.01f)
        << "nor the player moved back";
    EXPECT_FALSE(Shows("SkipCutScenPanel"));
}

TEST_F(CutsceneSkipTest, ALateSkipLeavesTheEndOfTheLevelRunning) {
    // The replaced level puts a gunman in front of the player, so holding Fire is enough to win.
    // It must be in place before EnterLevel.
    engine::ContentLibrary::Of(E())->Substitute("levels/survival/s01.json",
                                                "levels/test/cutscene_gunman_s01.json");
    EnterLevel(1);
    ASSERT_TRUE(session->RunUntil([&] { return !M()->cutsceneRunning(); }, 10));
    E().input().SetButton("Fire1", true);
    ASSERT_TRUE(session->RunUntil([&] { return M()->outcomeDecided(); }, 20)) << "the gunman is shot";
    E().input().SetButton("Fire1", false);
    // The outcome is decided but the complete panel has not come up yet. A skip in this gap must
    // not cancel the ending already under way, which the 2.1 s give time to finish.
    M()->skipcutscene();  // what the skip video's reward does when it comes this late
    RunFor(2.1);
    EXPECT_TRUE(log->Contains("GamePlay_LevelComplete_Survival")) << "the end of the level ran";
    EXPECT_TRUE(Shows("LevelComplete"));
    EXPECT_EQ(Activations(), 1u);
}

}  // namespace
