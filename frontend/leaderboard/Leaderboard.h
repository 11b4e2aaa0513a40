#pragma once
// The offline leaderboard, one board for the whole run. The other rows are generated once, when the
// board starts, with random names and scores in falling bands; the player's row sits where the stored
// score fits. The score grows by coin flights; the player's row then climbs one place at a time and the
// list follows it. After a level the board hands over to the level-complete or level-failed screen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/random.h"

namespace engine {
class AudioSource;
class GameObject;
class Scrollbar;
class Template;
class Transform;
}  // namespace engine

class TabData;

class Leaderboard : public engine::Component {
  public:
    static constexpr const char* kNameKey = "Name";
    static constexpr const char* kScoreKey = "playerSc";
    static constexpr const char* kPositionKey = "playerPos";
    static constexpr const char* kSliderKey = "sliderPos";
    static constexpr const char* kDefaultName = "Rockey";
    static constexpr int kBaseAmount = 250;
    // What a score video's failure handler logs.
    static constexpr const char* kRewardFailed = "Rewarded Video failed, User Shall not be Rewarded";

    // The current board, or null when the run has none.
    static Leaderboard* instance();

    // ---- scene-set fields
    int32_t maxParticipents = 120;
    int32_t initialScore = 60000;
    engine::Scrollbar* scrolBar = nullptr;
    // "Continue" after a level; the multiplier's video control.
    engine::GameObject* completeButton = nullptr;
    engine::GameObject* upgradeWithAd = nullptr;
    engine::AudioSource* pop = nullptr;
    engine::AudioSource* coinSound = nullptr;
    std::shared_ptr<const engine::Template> leaderBoardEntryPrefab;
    engine::Transform* leaderboardEntryParent = nullptr;
    engine::GameObject* leaderBoardPanel = nullptr;
    engine::GameObject* crossButton = nullptr;
    engine::GameObject* getRewardBtn = nullptr;
    engine::GameObject* coinBox = nullptr;
    engine::GameObject* rewardedMultiplier = nullptr;
    engine::Transform* endPosition = nullptr;
    std::shared_ptr<engine::Sprite> pos1, bar1, pos2, bar2, pos3, bar3;
    std::shared_ptr<engine::Sprite> defaultPos, defaultBar, greenBar;
    bool isMainMenu = false;
    // The list's geometry in canvas units (1080 high), which places a row on the screen for the follow
    // scroll: the rows' pitch, and the top and height of the visible part of the list.
    float rowSpacing = 100;
    float viewTop = 880;
    float viewHeight = 700;

    // ---- run-time fields
    std::vector<TabData*> entries;
    int32_t scoreMultiplier = 0;
    bool completeLevel = false;
    // True at program start; cleared by the first scroll adjustment.
    static bool isFirstTime;

    void LoadList();
    void UpgradeScore(int score);
    // Run when the panel opens (from the main menu, or after a level). A newer adjustment takes over
    // from one still running, so two never move the list at once.
    engine::Routine AdjustScrollBar();
    std::string GenerateRandomName();
    void LevelComplete(bool isSkip);
    void WatchRewardedVideo();
    void ClosePanel();
    int AmountToAdd() const { return kBaseAmount; }
    int RewardedAmountToAdd() const;

    // The player's row (null before the rows are built, or with no rows) and its index in `entries`.
    TabData* playerRow() const { return playerRow_; }
    int PlayerIndex() const;
    // "playerPos" as stored, kept inside the board.
    int StoredPosition() const;
    // Where a row's centre is on the screen, in pixels from the bottom, at the scrollbar's value.
    float RowScreenY(int index) const;
    // The follow scroll's line on a screen of that height.
    static int ReferenceLine(int screenHeight);
    bool climbing() const { return climbing_; }

  protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void PlacePlayer(TabData& row, int index, int score);
    engine::Routine Climb();
    engine::Routine UpgradePosition(TabData& tab, int pos);
    engine::Routine StartMoving(int run);
    engine::Routine MainMenuRewardLanded();
    float Scroll() const;
    void Scroll(float value);
    void SaveSliderPos();
    // The adjustment `run` has been replaced by a newer one.
    bool Replaced(int run) const { return run != adjustRun_; }
    void Layout();

    std::string playerName_;
    bool isPlayerSet = false;
    int32_t playerOldPosition = 0;
    bool isScoreUpgrade = false;
    std::string lastName;
    bool isRewardedVideoComplete = false;
    bool videoRequested_ = false;
    TabData* playerRow_ = nullptr;
    bool climbing_ = false;
    int adjustRun_ = 0;
    bool duplicate_ = false;
    bool panelWasOpen_ = false;
    engine::Random rivals_;
};
