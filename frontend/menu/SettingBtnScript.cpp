#include "frontend/menu/SettingBtnScript.h"

#include "core/GameManager.h"
#include "engine/game_object.h"
#include "engine/scenedata/registry.h"

namespace {
void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void SettingBtnScript::Start() {
    if (GameManager::Instance().CurrentLevel == 1) SetActive(Text, true);
}

void SettingBtnScript::OnSettingBtn() {
    SetActive(settingPanel, true);
}

void SettingBtnScript::OnActivejoyStick() {
    SetActive(settingPanel, false);
    SetActive(runBtn, false);
    SetActive(joystickBtn, true);
}

void SettingBtnScript::OnActiveRun() {
    SetActive(settingPanel, false);
    SetActive(joystickBtn, false);
    SetActive(runBtn, true);
}

IRONVALE_COMPONENT(SettingBtnScript) {
    type.Field("settingPanel", &SettingBtnScript::settingPanel)
        .Field("joystickBtn", &SettingBtnScript::joystickBtn)
        .Field("runBtn", &SettingBtnScript::runBtn)
        .Field("Text", &SettingBtnScript::Text);
    type.Operation("OnSettingBtn", &SettingBtnScript::OnSettingBtn)
        .Operation("OnActivejoyStick", &SettingBtnScript::OnActivejoyStick)
        .Operation("OnActiveRun", &SettingBtnScript::OnActiveRun);
}
