/*
 * Opens the settings panel and switches between two on-screen controls. The choice lives only in
 * which objects are active, as nothing is stored here.
 */
#include "frontend/menu/SettingBtnScript.h"

#include "core/GameManager.h"
#include "engine/game_object.h"
#include "engine/scenedata/registry.h"

void SettingBtnScript::Start() {
    // On other levels the hint is left as the scene has it, because nothing here turns it off.
    if (GameManager::Instance().CurrentLevel == 1) engine::SetActive(Text, true);
}

void SettingBtnScript::OnSettingBtn() {
    engine::SetActive(settingPanel, true);
}

// Mirrors OnActiveRun: each closes the panel and hides the other control before showing its own,
// so a choice leaves one control visible.
void SettingBtnScript::OnActivejoyStick() {
    engine::SetActive(settingPanel, false);
    engine::SetActive(runBtn, false);
    engine::SetActive(joystickBtn, true);
}

void SettingBtnScript::OnActiveRun() {
    engine::SetActive(settingPanel, false);
    engine::SetActive(joystickBtn, false);
    engine::SetActive(runBtn, true);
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
