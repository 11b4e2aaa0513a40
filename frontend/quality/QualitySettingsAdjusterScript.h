#pragma once
// Protects the frame rate in gameplay: when frames stay very slow, the render resolution steps down to
// 95, 90, 85 and then 80 % of the resolution the scene started with.
#include "engine/component.h"

class QualitySettingsAdjusterScript : public engine::Component {
  public:
    enum class SceneType { Mainmenu = 0, Gameplay = 1 };

    static constexpr int FPS_BOX_WIDTH = 420;
    static constexpr int FPS_BOX_HEIGHT = 64;

    SceneType thisSceneType = SceneType::Gameplay;
    // Frames per second averaged over the last interval.
    float currentFrameRate = 0;
    // Seconds of very slow frames before a step.
    float timerForFPS_Low = 5;

    void GetOriginalResolution();
    void AdjustResolution();
    void ResetTimeLeft();
    void UseOptimalResolution();
    void UseOriginalResolution();
    void QualityChange();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    float updateRate = 1;  // measuring intervals per second
    float accum = 0;
    int frames = 0;
    float timeleft = 0;
    int counter = 0;  // steps taken, 0..4
    float timer = 0;
    float screenWidth = 0;
    float screenHeight = 0;
};
