#pragma once
// The menu's small settings panel: picks the on-screen control, a joystick or a run button.
#include "engine/component.h"

namespace engine {
class GameObject;
}

class SettingBtnScript : public engine::Component {
  public:
    engine::GameObject* settingPanel = nullptr;
    engine::GameObject* joystickBtn = nullptr;
    engine::GameObject* runBtn = nullptr;
    // A hint shown while the first level is the current one.
    engine::GameObject* Text = nullptr;

    void OnSettingBtn();
    void OnActivejoyStick();
    void OnActiveRun();

  protected:
    void Start() override;
};
