#include "frontend/quality/QualitySettingsAdjusterScript.h"

#include <cmath>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/store.h"

namespace {
constexpr float kLowFrameRate = 5;
constexpr float kStepFactors[] = {0.95f, 0.9f, 0.85f, 0.8f};
constexpr int kSteps = 4;
constexpr float kPhysicsStep = 0.0334f;
}  // namespace

IRONVALE_ENUM_AS(QualitySettingsAdjusterScript::SceneType, "SceneType") {
    type.Value("Mainmenu", QualitySettingsAdjusterScript::SceneType::Mainmenu);
    type.Value("Gameplay", QualitySettingsAdjusterScript::SceneType::Gameplay);
}

IRONVALE_COMPONENT(QualitySettingsAdjusterScript) {
    type.Field("thisSceneType", &QualitySettingsAdjusterScript::thisSceneType);
    type.Field("timerForFPS_Low", &QualitySettingsAdjusterScript::timerForFPS_Low);
    type.Operation("GetOriginalResolution", &QualitySettingsAdjusterScript::GetOriginalResolution);
    type.Operation("AdjustResolution", &QualitySettingsAdjusterScript::AdjustResolution);
    type.Operation("ResetTimeLeft", &QualitySettingsAdjusterScript::ResetTimeLeft);
    type.Operation("UseOptimalResolution", &QualitySettingsAdjusterScript::UseOptimalResolution);
    type.Operation("UseOriginalResolution", &QualitySettingsAdjusterScript::UseOriginalResolution);
    type.Operation("QualityChange", &QualitySettingsAdjusterScript::QualityChange);
}

void QualitySettingsAdjusterScript::Awake() {
    engine().device().fullScreen(true);
    thisSceneType = SceneType::Gameplay;
    timerForFPS_Low = 5;
    GetOriginalResolution();
}

void QualitySettingsAdjusterScript::Start() {
    engine().time().fixedDeltaTime(kPhysicsStep);
}

void QualitySettingsAdjusterScript::Update() {
    const engine::Clock& clock = engine().time();
    // A paused game draws nothing worth measuring: its frames must not count as slow ones.
    if (clock.timeScale() <= 0) return;
    const float dt = clock.unscaledDeltaTime();
    if (dt <= 0) return;
    timeleft -= dt;
    accum += 1.0f / dt;
    ++frames;
    if (timeleft <= 0) {
        currentFrameRate = accum / static_cast<float>(frames);
        ResetTimeLeft();
    }
    // Slow time adds up across intervals; a recovery does not clear it.
    if (thisSceneType == SceneType::Gameplay && currentFrameRate < kLowFrameRate) {
        timer += dt;
        if (timer >= timerForFPS_Low) {
            timer = 0;
            if (counter < kSteps) AdjustResolution();
        }
    }
}

void QualitySettingsAdjusterScript::GetOriginalResolution() {
    screenWidth = static_cast<float>(engine().device().screenWidth());
    screenHeight = static_cast<float>(engine().device().screenHeight());
}

void QualitySettingsAdjusterScript::AdjustResolution() {
    if (counter >= kSteps) return;
    const float factor = kStepFactors[counter];
    engine().device().SetResolution(static_cast<int>(std::floor(screenWidth * factor)),
                                    static_cast<int>(std::floor(screenHeight * factor)), false);
    ++counter;
}

void QualitySettingsAdjusterScript::ResetTimeLeft() {
    accum = 0;
    frames = 0;
    timeleft = 1 / updateRate;
}

void QualitySettingsAdjusterScript::UseOptimalResolution() {
    engine::KeyValueStore& store = engine().store();
    if (!store.HasKey("ScreenResolutionWidth")) return;
    engine().device().SetResolution(store.GetInt("ScreenResolutionWidth"),
                                    store.GetInt("ScreenResolutionHeight"), false);
}

void QualitySettingsAdjusterScript::UseOriginalResolution() {
    engine::KeyValueStore& store = engine().store();
    if (!store.HasKey("GotOriginals")) return;
    engine().device().SetResolution(store.GetInt("OriginalResolutionWidth"),
                                    store.GetInt("OriginalResolutionHeight"), false);
}

void QualitySettingsAdjusterScript::QualityChange() {
    engine::KeyValueStore& store = engine().store();
    if (store.HasKey("GotOriginals")) {
        engine().device().SetResolution(store.GetInt("OriginalResolutionWidth"),
                                        store.GetInt("OriginalResolutionHeight"), false);
        store.DeleteKey("ScreenResolutionWidth");
        store.DeleteKey("ScreenResolutionCounter");
        store.Save();
    }
    counter = 0;
    timer = 0;
}
