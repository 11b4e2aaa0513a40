#include "frontend/quality/EasyFramerateCounter.h"

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"

IRONVALE_COMPONENT(EasyFramerateCounter) {
    type.Field("PcSpecs", &EasyFramerateCounter::PcSpecs);
    type.Field("QualitySpecs", &EasyFramerateCounter::QualitySpecs);
    type.Field("visible", &EasyFramerateCounter::visible);
    type.Field("targetFrameRate", &EasyFramerateCounter::targetFrameRate);
    type.Field("keyCode", &EasyFramerateCounter::keyCode);
    type.Field("FramerateCounterText", &EasyFramerateCounter::FramerateCounterText);
}

void EasyFramerateCounter::Start() {
    BuildTexts();
}

void EasyFramerateCounter::BuildTexts() {
    const engine::Device& d = engine().device();
    qualityLevels = d.qualityNames();
    pcSpecs = "CPU: " + d.processorType() + " " + std::to_string(d.processorCount()) + " cores \n" +
              "RAM: " + std::to_string(d.systemMemorySize()) + " MB\n" + "GPU: " + d.graphicsDeviceName() +
              " VRAM :" + std::to_string(d.graphicsMemorySize());
    const int level = d.qualityLevel();
    const std::string levelName = level >= 0 && level < static_cast<int>(qualityLevels.size())
                                      ? qualityLevels[level]
                                      : std::to_string(level);
    qualitySettings = "Quality Settings: " + levelName + "\n" +
                      "Display: " + std::to_string(d.screenWidth()) + " x " +
                      std::to_string(d.screenHeight());
}

void EasyFramerateCounter::Update() {
    if (engine().input().GetKeyUp(keyCode)) {
        visible = !visible;
        if (!visible && FramerateCounterText) FramerateCounterText->text.clear();
        if (visible) BuildTexts();
    }
    if (!visible || !FramerateCounterText) return;
    // Real frame time, so a paused game still shows how fast it draws.
    deltaTime += (engine().time().unscaledDeltaTime() - deltaTime) * 0.1f;
    if (deltaTime <= 0) return;
    const int fps = static_cast<int>(1.0f / deltaTime);
    const float target = targetFrameRate;
    const char* colour = fps < target    ? "<color=#ff0000ff>"
                         : fps == target ? "<color=#ffff00ff>"
                                         : "<color=#00ff00ff>";
    std::string text;
    if (PcSpecs) text += pcSpecs + "\n\n";
    if (QualitySpecs) text += qualitySettings + "\n\n";
    FramerateCounterText->text = text + "FPS: " + colour + std::to_string(fps) + "</color>";
}
