// The leaderboard of the shipped splash scene: its rows for stored scores, the climb, the follow scroll
// and the hand-over after a level won by playing it, the multiplier slider, and the menu's variant.
#include "frontend/leaderboard/Leaderboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/audio.h"
#include "engine/scenedata/loader.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "frontend/leaderboard/SliderRewardedVideo.h"
#include "frontend/leaderboard/TabData.h"
#include "gameplay/level/LevelManager.h"
#include "monetization/Vardenix.h"
#include "services/sim/script.h"
#include "tests/frontend/shipped_game.h"

namespace {

using frontend_test::ShippedGame;
using services::sim::AdKind;
using services::sim::ShowScript;

// This number is tied to two literals further down: the input file s10_tasks.json and the event
// name ending in Level__10. Moving the tests to another level means changing all three together.
constexpr int kTasksLevel = 10;  // won by its input file, and it opens the coin offer and then the board

// A test reaches the board in one of two ways, and both boot the game themselves: BootWithScore
// stops at the menu with a chosen score, WinTheTasksLevelToTheBoard goes on through a played
// level. A replaced scene, a stored key or an ad script therefore has to be set before either
// call.
class LeaderboardTest : public ShippedGame {
  protected:
    Leaderboard* B() { return Leaderboard::instance(); }
    // An object that exists but is switched off counts as not shown, which is why the tests can
    // use this for panels and buttons that open and close.
    bool Shows(const char* object) { return Find(object) != nullptr; }

    // The shipped splash scene with another board size and score range, read in its place.
    void UseBoard(int rows, int topScore) {
        // Only two fields of the shipped scene are changed and the rest is kept, so the board
        // still has its real row prefabs, texts and buttons. This must run before the boot, as the
        // scene is read then.
        const std::string shipped = std::string(IRONVALE_CONTENT_DIR) + "/scenes/0_splash.json";
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(shipped));
        // The loops take references, so the edits land in doc itself and are written out by dump()
        // below.
        for (auto& root : doc["objects"])
            if (root["id"] == "Leaderboard")
                for (auto& c : root["c"])
                    if (c["type"] == "Leaderboard") {
                        c["maxParticipents"] = rows;
                        c["initialScore"] = topScore;
                    }
        // The size and the score are part of the file name, so each board shape gets its own file:
        // 120 rows over 50 gives splash_board_120_50.json.
        const std::string file = ::testing::TempDir() + "splash_board_" + std::to_string(rows) + "_" +
                                 std::to_string(topScore) + ".json";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the content library is pointed at it.
        std::ofstream(file) << doc.dump();
        engine::ContentLibrary::Of(E())->Substitute("scenes/0_splash.json", file);
    }
    void BootWithScore(int score) {
        // The score goes into the store before the boot because the board picks the player's row
        // while the splash scene starts. Written later, it would leave the player where the old
        // value put him.
        E().store().SetInt(Leaderboard::kScoreKey, score);
        BootToMenuInView();
        ASSERT_NE(B(), nullptr);
    }
    std::vector<int> Scores() {
        std::vector<int> out;
        for (const TabData* row : B()->entries) out.push_back(row->currentScore);
        return out;
    }
    // The default of -1 tells a key that was never written from a stored 0, which is a real score
    // and a real place.
    int Stored(const char* key) { return E().store().GetInt(key, -1); }
    // The rows in the order the list holds them as children.
    bool SiblingsFollowEntries() {
        const auto& rows = B()->entries;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->transform().GetSiblingIndex() != static_cast<int>(i)) return false;
        // Matching indices alone do not rule out a row listed twice, so the set also has to come
        // out as long as the list.
        return std::set<const TabData*>(rows.begin(), rows.end()).size() == rows.size();
    }
    std::vector<std::string> Climbs() {
        std::vector<std::string> out;
        // The prefix is 30 characters long, so substr(30) leaves just the place. Places in the log
        // count from 1 while PlayerIndex counts from 0: arriving at index 118 is logged as 119.
        for (const std::string& t : log->Texts(engine::LogLevel::Debug))
            if (t.rfind("Leaderboard: climbed to place ", 0) == 0) out.push_back(t.substr(30));
        return out;
    }
    size_t Events(const std::string& name) { return sims().analyticsLog().count("firebase", name); }

    // Wins the tasks level by playing it from the menu, takes (or declines) the coin offer's video and
    // waits for the board that follows it.
    void WinTheTasksLevelToTheBoard(bool watch = true) {
        // Level and mode are set between the menu and Enter(4), so that the gameplay scene starts
        // on the tasks level. The helper returns void because the ASSERT macros need it.
        BootToMenuInView();
        auto& gm = GameManager::Instance();
        gm.gameMode = GameManager::GameModes::Survival;
        gm.CurrentLevel = kTasksLevel;
        gm.SessionStatus = 1;
        Enter(4);
        InputScript script =
            InputScript::FromFile(std::string(IRONVALE_CONTENT_DIR) + "/input/s10_tasks.json");
        // The clock starts once the scene has been entered, so the times in the input file count
        // from there and not from the boot.
        const double start = session->seconds();
        ASSERT_TRUE(session->RunUntil(
            [&] {
                // The condition does the playing too: each check first feeds the input due by now,
                // then looks for the offer. Without this call nobody would move or shoot and the
                // 30 seconds would run out.
                script.Apply(E(), session->seconds() - start);
                return Shows("RewardedPanel");
            },
            30));
        // Both answers lead to the board. Declining suits tests whose videos are scripted to fail,
        // since a failed video does not close the offer.
        ASSERT_TRUE(Click(watch ? "LevelRewardWatch" : "LevelRewardNoThanks"));
        ASSERT_TRUE(session->RunUntil([&] { return Shows("LeaderBoardPanel"); }, 15)) << "the board follows";
        ASSERT_TRUE(GameManager::Instance().isGamePlay);
    }
};

// ---------------------------------------------------------------- the rows

struct LayoutCase {
    const char* name;
    // The first two replace the scene's fields and the third is the player's score in the store
    // before the boot.
    int rows, top, stored;
    int place;  // the player's 0-based row
};

// GoogleTest finds this overload by its argument and prints the case name in failure messages in
// place of the raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// The shipped 120 rows over 60000 have bands of 504: row k's band is [60000 - 504 (k + 1), 60000 - 504 k).
const LayoutCase kLayouts[] = {
    {"NoScoreIsLast", 120, 60000, 0, 119},
    {"AboveTheTopIsFirst", 120, 60000, 70000, 0},
    {"OnABandsLowerEdgeGoesBelowIt", 120, 60000, 60000 - 504 * 6, 6},
    {"JustAboveABandsLowerEdgeTakesIt", 120, 60000, 60000 - 504 * 6 + 1, 5},
    {"SmallRangeNoScore", 120, 50, 0, 119},
    {"SmallRangeSmallScore", 120, 50, 30, 20},
    {"ZeroRange", 5, 0, 0, 4},
    {"OneRow", 1, 100, 40, 0},
};

class LayoutTest : public LeaderboardTest, public ::testing::WithParamInterface<LayoutCase> {};

// The same checks run for each board shape. For 120 rows over 60000 the edge case is 60000 - 3024
// = 56976, the lowest score of row 5's band: a player on it goes to row 6, and one point more
// takes row 5. With a top of 50 the division 50 / 119 gives 0, and the expected row 20 for 30
// points fits bands one point wide.
TEST_P(LayoutTest, ThePlayerIsPlacedOnceAndTheScoresFall) {
    const LayoutCase& c = GetParam();
    UseBoard(c.rows, c.top);
    // No board here has a row 499, so the place has to be worked out from the score and written
    // back, not taken from the store.
    E().store().SetInt(Leaderboard::kPositionKey, 499);  // left by an older, bigger board
    BootWithScore(c.stored);
    ASSERT_EQ(B()->entries.size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(B()->PlayerIndex(), c.place);
    EXPECT_EQ(Stored(Leaderboard::kPositionKey), c.place);
    EXPECT_EQ(B()->playerRow()->currentScore, c.stored);
    EXPECT_EQ(B()->playerRow()->playerName->text, Leaderboard::kDefaultName);
    const std::vector<int> scores = Scores();
    // Read backwards the scores must not fall, so equal neighbours are allowed. The small ranges
    // need that, having more rows than different scores.
    EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend())) << "no rival below the player ranks higher";
    EXPECT_GE(*std::min_element(scores.begin(), scores.end()), 0);
    // Only a score above the top leaves row 1 to the first rival. His band then is 59496 to 59999,
    // from 60000 - 60000 / 119. The test for more than one row keeps the division below from
    // dividing by zero.
    if (c.stored > c.top && c.rows > 1) {
        EXPECT_LT(scores[1], c.top) << "the first rival takes the top band";
        EXPECT_GE(scores[1], c.top - c.top / (c.rows - 1));
    }
    // Medal rows hide their rank; the others show it.
    for (int i = 0; i < c.rows; ++i)
        EXPECT_EQ(B()->entries[static_cast<size_t>(i)]->position->gameObject().activeSelf(), i >= 3) << i;
    // A score upgrade finds the row, wherever the stored place pointed.
    B()->UpgradeScore(0);
    EXPECT_EQ(Stored(Leaderboard::kScoreKey), c.stored);
}

// The lambda turns the case name into the test name, so names have to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scores, LayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeaderboardTest, RivalsGetNamesDifferentFromTheOneBefore) {
    BootWithScore(0);
    // The last row is left out because a player without a score stands there, under the default
    // name.
    for (size_t i = 1; i + 1 < B()->entries.size(); ++i)
        EXPECT_NE(B()->entries[i]->playerName->text, B()->entries[i - 1]->playerName->text) << i;
}

TEST_F(LeaderboardTest, ASecondBoardDestroysItself) {
    BootWithScore(0);
    Leaderboard* kept = B();
    const std::vector<int> scores = Scores();
    engine::GameObject* copy = E().CreateGameObject("LeaderboardCopy");
    copy->AddComponent<Leaderboard>();
    // The copy gets a moment to run and be removed before the checks look for it.
    RunFor(0.1);
    EXPECT_EQ(B(), kept);
    EXPECT_EQ(Scores(), scores);
    EXPECT_EQ(Find("LeaderboardCopy"), nullptr);
    Enter(2);
    Enter(1);
    EXPECT_EQ(B(), kept) << "the board lives for the whole run";
    EXPECT_EQ(Scores(), scores);
}

// ---------------------------------------------------------------- the climb

TEST_F(LeaderboardTest, ReachingTheScoreAboveClimbsOnePlaceAStepWithAPop) {
    BootWithScore(0);
    const int target = 114;  // five places above the last row
    const int score = B()->entries[target]->currentScore;
    // UpgradeScore adds to the stored score, which is 0 here, so the player ends level with row
    // 114. The new place is stored at once, before the rows have moved; the climb only catches up
    // with it.
    B()->UpgradeScore(score);  // a tie passes the other row
    EXPECT_EQ(Stored(Leaderboard::kPositionKey), target);
    EXPECT_EQ(B()->playerRow()->score->text, std::to_string(score));
    // Five places take 0.75 s. After 0.65 s four steps are done and the player is at 115; at 0.8 s
    // the fifth has brought him to 114.
    RunFor(0.15 * 4 + 0.05);
    EXPECT_EQ(B()->PlayerIndex(), 115) << "four steps of 0.15 s";
    RunFor(0.15);
    EXPECT_EQ(B()->PlayerIndex(), target);
    EXPECT_EQ(Climbs(), (std::vector<std::string>{"119", "118", "117", "116", "115"}));
    EXPECT_TRUE(B()->pop->isPlaying());
    EXPECT_TRUE(SiblingsFollowEntries());
    EXPECT_EQ(B()->playerRow()->transform().localScale().x, 1.0f) << "the pulse ends with the climb";
    // A passed row moves down one and its rank text is rewritten: index 115 reads 116.
    EXPECT_EQ(B()->entries[target + 1]->position->text, std::to_string(target + 2));
}

TEST_F(LeaderboardTest, ClimbsOfTwoUpgradesRunOneAfterTheOther) {
    BootWithScore(0);
    const int first = B()->entries[116]->currentScore;
    // Both scores are read before anything moves. The second call gets the difference, since the
    // first amount is already in the stored score.
    const int second = B()->entries[110]->currentScore;
    B()->UpgradeScore(first);
    RunFor(0.2);  // one step into the first climb
    B()->UpgradeScore(second - first);
    ASSERT_TRUE(session->RunUntil([&] { return !B()->climbing(); }, 5));
    EXPECT_EQ(B()->PlayerIndex(), 110);
    std::vector<std::string> expected;
    // From index 119 to 110 there are nine steps, logged as 119 down to 111. A second climb
    // started beside the first would repeat or skip a place.
    for (int place = 119; place >= 111; --place) expected.push_back(std::to_string(place));
    EXPECT_EQ(Climbs(), expected) << "one place a step, never two rows moving at once";
    EXPECT_TRUE(SiblingsFollowEntries());
    const std::vector<int> scores = Scores();
    EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend()));
}

TEST_F(LeaderboardTest, TheTopThreeTradeMedals) {
    BootWithScore(0);
    B()->UpgradeScore(B()->entries[0]->currentScore);
    // The whole way up is 119 steps of 0.15 s, almost 18 s, hence the long limit.
    ASSERT_TRUE(session->RunUntil([&] { return !B()->climbing(); }, 30));
    EXPECT_EQ(B()->PlayerIndex(), 0);
    EXPECT_EQ(B()->entries[0]->posImage->spriteName(), "pos1");
    EXPECT_EQ(B()->entries[0]->bar()->spriteName(), "bar1");
    EXPECT_EQ(B()->entries[1]->posImage->spriteName(), "pos2");
    EXPECT_EQ(B()->entries[2]->posImage->spriteName(), "pos3");
    // The row pushed from third to fourth place has to give its medal back and show its rank
    // number again.
    EXPECT_EQ(B()->entries[3]->posImage->spriteName(), "default_pos");
    EXPECT_EQ(B()->entries[3]->bar()->spriteName(), "default_bar");
    EXPECT_TRUE(B()->entries[3]->position->gameObject().activeSelf());
    EXPECT_FALSE(B()->entries[0]->position->gameObject().activeSelf());
}

// ---------------------------------------------------------------- after a level

TEST_F(LeaderboardTest, TheFollowLineDependsOnTheScreenHeight) {
    EXPECT_EQ(Leaderboard::ReferenceLine(720), 460);
    EXPECT_EQ(Leaderboard::ReferenceLine(1080), 700);
}

TEST_F(LeaderboardTest, TheBoardAfterALevelPaysTheBurstAndOffersTheMultiplier) {
    WinTheTasksLevelToTheBoard();
    for (const char* shown : {"CoinBox", "RewardedMultiplier", "CompleteButton", "UpgradeWithAd"})
        EXPECT_TRUE(Shows(shown)) << shown;
    for (const char* hidden : {"CrossButton", "GetRewardBtn"}) EXPECT_FALSE(Shows(hidden)) << hidden;
    // The last coin starts about 0.8 s in and lands at about 1.2 s, so two seconds cover the
    // burst.
    RunFor(2);  // five coins, 0.2 s apart, 0.4 s each
    EXPECT_EQ(Stored(Leaderboard::kScoreKey), 250);
    EXPECT_EQ(B()->scrolBar->value(), 0) << "the player's last row is in view";
}

TEST_F(LeaderboardTest, ContinueHandsOverOnceWithoutRecordingTheWinAgain) {
    WinTheTasksLevelToTheBoard();
    // Level and coins are read after the win has been booked, so any difference after the
    // hand-over would mean it was booked a second time.
    const int level = Preferences::Instance().Level();
    const int coins = Preferences::Instance().Coins();
    ASSERT_EQ(Events("Level_Complete_Survival_Level__10"), 1u);
    ASSERT_TRUE(Click("CompleteButton"));
    EXPECT_FALSE(Shows("LeaderBoardPanel"));
    EXPECT_TRUE(Shows("LevelComplete"));
    RunFor(3);
    EXPECT_EQ(Events("Level_Complete_Survival_Level__10"), 1u) << "the win's analytics are sent once";
    EXPECT_EQ(sims().analyticsLog().count("firebase", "LevelComplete"), 1u);
    EXPECT_EQ(Preferences::Instance().Level(), level);
    EXPECT_EQ(Preferences::Instance().Coins(), coins);
    EXPECT_EQ(log->Count("Leaderboard: hand-over to the level-complete panel"), 1u);
}

TEST_F(LeaderboardTest, AMultiplierFrozenAtFourPaysTwelveHundredFiftyAndHandsOver) {
    WinTheTasksLevelToTheBoard();
    RunFor(2);  // the burst's 250 has landed
    ASSERT_EQ(Stored(Leaderboard::kScoreKey), 250);
    auto* slider = Find("RewardedMultiplier")->GetComponent<SliderRewardedVideo>();
    // 4.0 is the middle of the swing, where the multiplier peaks at 5. The burst's 250 times 5
    // gives the 1250 added below.
    slider->rewardSlider->value(4.0f);
    ASSERT_TRUE(Click("UpgradeWithAd"));  // stops the swing where it is
    Step();
    EXPECT_EQ(B()->scoreMultiplier, 5);
    EXPECT_EQ(Find("ClaimMultiplierText")->GetComponent<engine::Text>()->text, "5x");
    // The player is on the last row with the list at its bottom: the follow scroll cannot go further,
    // ends there, and the board hands over once the climb is through.
    ASSERT_TRUE(session->RunUntil([&] { return !Shows("LeaderBoardPanel"); }, 20)) << "the hand-over comes";
    EXPECT_EQ(Stored(Leaderboard::kScoreKey), 250 + 1250);
    EXPECT_FALSE(B()->climbing());
    // With 1500 points the player outranks the rivals of the two lowest bands, which end at 528
    // and 1032, so he must have left the last row.
    EXPECT_LT(B()->PlayerIndex(), 119);
    EXPECT_TRUE(Shows("LevelComplete"));
    EXPECT_EQ(Events("Level_Complete_Survival_Level__10"), 1u);
    EXPECT_EQ(log->Count("Leaderboard: hand-over to the level-complete panel"), 1u);
}

TEST_F(LeaderboardTest, FailedMultiplierVideosHideTheOfferAndSayTheyFailed) {
    // Both formats on both networks fail, so that no fallback can pay after all.
    for (AdKind kind : {AdKind::Rewarded, AdKind::RewardedInterstitial}) {
        sims().max().shows().setDefault(kind, ShowScript::FailToShow());
        sims().admob().shows().setDefault(kind, ShowScript::FailToShow());
    }
    WinTheTasksLevelToTheBoard(false);
    RunFor(2);
    ASSERT_TRUE(Click("UpgradeWithAd"));
    ASSERT_TRUE(session->RunUntil([&] { return !Shows("UpgradeWithAd"); }, 10));
    EXPECT_TRUE(log->ContainsSubstring("Rewarded Video failed, User Shall not be Rewarded"));
    EXPECT_FALSE(log->ContainsSubstring("Rewarded Video complete, User Shall be Rewarded"));
    RunFor(3);
    EXPECT_EQ(Stored(Leaderboard::kScoreKey), 250) << "nothing paid";
    EXPECT_TRUE(Shows("LeaderBoardPanel")) << "Continue is still there";
}

struct SliderCase {
    float value;
    int multiplier;  // 0: unchanged
};

TEST_F(LeaderboardTest, TheSliderValueGivesTheMultiplier) {
    // The values rise to 5x around 4 and fall again. 1.55 lies in a gap between two ranges and
    // gives no multiplier, which value_or turns into 0.
    const SliderCase cases[] = {{1.0f, 2}, {1.5f, 2}, {1.55f, 0}, {1.6f, 3}, {2.5f, 3}, {2.6f, 4},
                                {3.5f, 4}, {3.6f, 5}, {4.0f, 5},  {4.5f, 5}, {4.6f, 4}, {5.5f, 4},
                                {5.6f, 3}, {6.5f, 3}, {6.51f, 2}, {7.0f, 2}};
    for (const SliderCase& c : cases) {
        const auto m = SliderRewardedVideo::MultiplierAt(c.value);
        EXPECT_EQ(m.value_or(0), c.multiplier) << c.value;
    }
}

// ---------------------------------------------------------------- from the menu

TEST_F(LeaderboardTest, TheMenuBoardShowsItsOwnControlsAndClimbsToTheTop) {
    BootWithScore(70000);  // first: the list goes to the top
    ASSERT_TRUE(Click("LeaderboardBtn"));
    EXPECT_FALSE(GameManager::Instance().isGamePlay);
    for (const char* shown : {"LeaderBoardPanel", "CrossButton", "GetRewardBtn"})
        EXPECT_TRUE(Shows(shown)) << shown;
    for (const char* hidden : {"CoinBox", "RewardedMultiplier", "CompleteButton", "UpgradeWithAd"})
        EXPECT_FALSE(Shows(hidden)) << hidden;
    // The list is moved to the middle and the board reopened, because opening it starts the
    // scroll. From 0.5 there are 50 steps to the top: too many for 0.3 s, but done within 1.8 s.
    B()->scrolBar->value(0.5f);
    ASSERT_TRUE(Click("CrossButton"));
    ASSERT_TRUE(Click("LeaderboardBtn"));
    RunFor(0.3);
    EXPECT_LT(B()->scrolBar->value(), 1.0f) << "in steps of 0.01";
    RunFor(1.5);
    EXPECT_EQ(B()->scrolBar->value(), 1.0f);
    ASSERT_TRUE(Click("CrossButton"));
    EXPECT_FALSE(Shows("LeaderBoardPanel"));
}

TEST_F(LeaderboardTest, TheMenuVideoPaysFiveHundredAndClosesTheBoard) {
    BootWithScore(0);
    ASSERT_TRUE(Click("LeaderboardBtn"));
    ASSERT_TRUE(Click("GetRewardBtn"));
    EXPECT_EQ(Vardenix::Instance()->RV_subPlaceholder, "LeaderBoard");
    // The stored score starts at 0, so exactly 500 means one payment. The board closes only after
    // it, hence the second wait.
    ASSERT_TRUE(session->RunUntil([&] { return Stored(Leaderboard::kScoreKey) == 500; }, 15));
    ASSERT_TRUE(session->RunUntil([&] { return !Shows("LeaderBoardPanel"); }, 5));
}

}  // namespace
