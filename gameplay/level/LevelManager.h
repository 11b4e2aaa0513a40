#pragma once
// The level session of a gameplay scene: activates the chosen level, places the player, runs the
// timer and the opening cutscene, decides win or loss once, records progress and leaves the scene.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/component.h"

namespace engine {
class AudioSource;
struct AudioClip;
class Camera;
class CanvasGroup;
class Image;
class Slider;
class Text;
class Template;
}  // namespace engine

class LevelController;
class SetPlayer;
class MiniMap;

// Panels and HUD texts of a gameplay scene.
struct Game_Dialogues {
    engine::GameObject* LevelComplete = nullptr;
    engine::GameObject* FinalComplete = nullptr;
    engine::GameObject* LevelFailed = nullptr;
    engine::GameObject* GameExit = nullptr;
    engine::GameObject* Instruction_Panel = nullptr;
    engine::GameObject* ScoreUploadDilod = nullptr;
    engine::GameObject* LoadingScreen = nullptr;
    engine::GameObject* Timer = nullptr;
    engine::Text* Timer_txt = nullptr;
    engine::Image* time_Filler = nullptr;
    engine::Text* InstructionText = nullptr;
    engine::Slider* timeObjectiveBar = nullptr;
    engine::Text* objectivesText = nullptr;
    engine::Image* healthBar = nullptr;
};

// Sounds of a gameplay scene.
struct SFX_Objects {
    engine::GameObject* Background_SFX = nullptr;
    engine::AudioSource* FXAudioSource = nullptr;
    std::shared_ptr<engine::AudioClip> LevelCompleteSFX;
    std::shared_ptr<engine::AudioClip> LevelFailedSFX;
    engine::GameObject* CoundDownSFX = nullptr;
    engine::AudioSource* enemyDeathVoiceOver = nullptr;
};

class LevelManager : public engine::Component {
  public:
    using GameModes = GameManager::GameModes;

    static LevelManager* Instance();

    // ---- scene-set fields
    std::vector<LevelController*> Levels;
    GameModes ModeOfGame = GameModes::Survival;
    int32_t Modenumber = 1;
    int32_t StartLevel = 1;
    int32_t VehicalNo = 1;
    engine::GameObject* PlayerMain = nullptr;
    engine::GameObject* MainPlayer = nullptr;
    engine::GameObject* FPS_player = nullptr;
    engine::GameObject* FPS_Camera = nullptr;
    engine::GameObject* FPS_Weapons = nullptr;
    engine::GameObject* FPS_Effects = nullptr;
    engine::GameObject* FpsCotrols = nullptr;
    engine::GameObject* crossHire = nullptr;
    MiniMap* minimap = nullptr;
    engine::GameObject* playerCompanion = nullptr;
    SetPlayer* _setPlayer = nullptr;
    engine::Camera* Cam = nullptr;
    engine::CanvasGroup* MapCanvas = nullptr;
    engine::CanvasGroup* MainCanvas = nullptr;
    engine::CanvasGroup* waypointCanvas = nullptr;
    std::vector<engine::GameObject*> snipersMode;
    engine::GameObject* CutsceneSkipButton = nullptr;
    engine::GameObject* SkipCutScenPanel = nullptr;
    engine::GameObject* rewardedpanel = nullptr;
    engine::GameObject* LoadingScreen = nullptr;
    engine::Image* FillBar = nullptr;
    engine::Text* killcountText = nullptr;
    Game_Dialogues Game_Elements;
    SFX_Objects SFX_Elements;
    engine::AudioSource* _enemyDeathVoiceOver = nullptr;
    engine::GameObject* LastBulletEffect = nullptr;
    engine::GameObject* ConverttoBuggyButton = nullptr;
    engine::GameObject* GunsRewardPanel = nullptr;
    std::vector<engine::GameObject*> AllGuns;
    int32_t weaponNo = 0;
    std::vector<std::shared_ptr<const engine::Template>> EnemiesPrefab;
    engine::GameObject* EnemyHealthCanves = nullptr;
    std::vector<engine::GameObject*> Enemies;

    // ---- run-time fields
    LevelController* currentLevel = nullptr;
    int32_t Current = 1;
    bool isTimerEnabled = false;
    float LevelTime = 0;
    int32_t Objectives = 0;
    int32_t Killedcount = 0;
    int32_t currentLevelMaxEnemies = 0;
    float far = 0;
    bool hideins = false;
    bool ispause = false;
    bool Buggy = false;

    // ---- win and loss
    void OnLevelCheck();
    void LevelCheck();
    void LevelClear();
    void LevelComplete();
    void LevelFailed();
    void LConWIN();
    // The complete panel of this level: the final one on the mode's last level.
    void ShowCompletePanel();
    // True once this level's outcome has been decided; later entry points are ignored.
    bool outcomeDecided() const { return outcomeDecided_; }
    // True once this level has been decided as won.
    bool levelWon() const { return outcomeDecided_ && won_; }

    // ---- vehicles and special sequences
    void ChangeToBuggy();
    void ChangeToThirdPerson();
    void SwitchToLastBulletEffect(engine::GameObject* Enemy);
    void OnFps(engine::GameObject* Enemy);

    void SetKillCount(int32_t killed);
    // Ends the opening cutscene at once; does nothing once it has ended.
    void skipcutscene();
    bool cutsceneRunning() const { return cutscene_.IsRunning(); }
    void SkipCutSceneOnAvailability() { skipcutscene(); }
    void DeActivateSkipCutScenPanel();
    void GunDisable();
    void EnemyDeathVoiceOver();

    // ---- buttons
    void PauseGame();
    void ResumeGame();
    void RetryLevel();
    void NextLevel();
    void MainMenu();
    void RewardedVideoComplete();
    void RewardedInterstatialComplete() { RewardedVideoComplete(); }

    // Records the first win of the highest unlocked level of the mode.
    void RecordProgress();
    int32_t LevelCount() const { return static_cast<int32_t>(Levels.size()); }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void ActivateLevel();
    void SpawnPlayer();
    void ShowInstruction();
    void GameTimer(bool countDown);
    void EndCutscene();
    void SoundStop();
    void Decide(bool win, bool rewardPanel, bool hideBanner);
    void StartLeaving();
    void RedrawKillCount();
    // The player's body, camera, guns and on-screen controls (and its character model), hidden while a
    // vehicle or a sequence takes over.
    void ShowPlayer(bool on, bool model);
    void Crosshairs(bool on);
    engine::Routine HideLoadingScreen();
    engine::Routine OpeningCutscene(float seconds);
    engine::Routine EndOfLevel(bool rewardPanel);
    engine::Routine DelayedLoad(int buildIndex);
    engine::Routine LoadingBar();

    engine::RoutineHandle cutscene_;
    float fullLevelTime_ = 0;
    bool outcomeDecided_ = false;
    bool won_ = false;
};
