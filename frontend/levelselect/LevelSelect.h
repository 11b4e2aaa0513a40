#pragma once
// The level-select screen (build index 2): mode tabs, a grid of level buttons locked above the saved
// progress of the chosen mode, a skip button on the next locked Survival level that a rewarded video
// opens, and Play into character selection behind a loading bar.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/scenedata/registry.h"

namespace engine {
class AsyncOperation;
class Button;
class GameObject;
class Image;
class RectTransform;
class Scrollbar;
}  // namespace engine

class LevelSelect : public engine::Component {
  public:
    engine::GameObject* Load_Screen = nullptr;
    bool Locked = true;
    // Entry i is level i + 1; child 0 and child 1 of each image are its two selection marks.
    std::vector<engine::Image*> LevelButtons;
    std::vector<engine::GameObject*> ModeButtons;
    std::shared_ptr<engine::AsyncOperation> async;
    engine::Image* FillBar = nullptr;
    engine::Scrollbar* _scrollBar = nullptr;
    engine::RectTransform* contenSurvival = nullptr;
    engine::RectTransform* contentAll = nullptr;
    engine::RectTransform* TEnlevelsContent = nullptr;
    engine::TemplateRef UnlockNextLevel;
    engine::Ref<engine::GameObject> spawnedObject;
    int32_t currentLevel = 1;
    bool isrewardedvideoComplete = false;

    // Team, Sniper and CityMode show this many buttons.
    static constexpr int32_t kTenLevels = 10;

    void ModeSelected(int32_t mode);
    void ScaleModeButton(engine::GameObject* presentObject);
    void ShowLevels();
    void ClickOnLevelButton(engine::GameObject* presentObject);
    void ButtonPressed(int32_t i);
    void rewardVideotoSkiplevel();
    void PlayLevel();
    void BackBtn();
    void GameQuit();
    void LeftBtnUp();
    void RightBtnUp();
    void HideBigBanner();
    void LevelBackButton() {}
    void interAdClosed();
    // A video completed outside the skip flow; RewardedVideoSkip pays it once.
    void RewardedVideoComplete();
    // The skip flow's reward: the next level of the current mode opens.
    void RewardedInterstatialComplete();
    void RewardedVideoSkip();
    void RewardedInterstatiaSkip() { RewardedVideoSkip(); }

    // The level-status refresh: locks, the skip button and the pre-selected level of the current mode.
    void LevelStatus();

  protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

  private:
    engine::Button* ButtonOf(size_t index) const;
    // Marks of every level button off, then those of the button at `index` on (when there is one).
    void MarkOnly(int32_t index);
    void ShowButton(size_t index);
    void SpawnSkipButton(size_t index);
    // Number of levels the current mode has on this screen.
    int32_t LevelCount() const;
    // Adds one level to the Survival counter, or to the current mode's; never past its last level.
    void UnlockNext(bool survivalOnly);

    bool videoRequested_ = false;  // a skip request has not been answered yet
};

// On a level thumbnail: keeps the sprite its image was made with.
class LevelImageSet : public engine::Component {
  public:
    std::shared_ptr<engine::Sprite> LevelImage;

  protected:
    void Awake() override;
};
