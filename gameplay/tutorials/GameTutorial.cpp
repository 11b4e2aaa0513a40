/*
 * Walks a level through its numbered messages, one scene event at a time. Start shows entry 0;
 * ShowInstruction(n) then hides entry n - 1, and AfterMessage(n) shows entry n three seconds
 * later, or takes one off the level's Objectives when n equals the number of entries. Between them
 * nextMsg and x hold the turn.
 */
#include "gameplay/tutorials/GameTutorial.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "gameplay/level/LevelManager.h"

void GameTutorial::Start() {
    engine::SetActive(MsgPanel, true);
    Show(0);
    nextMsg = true;
    x = 1;
}

void GameTutorial::Show(int32_t message) {
    if (message >= 0 && message < static_cast<int32_t>(Instruction.size()))
        engine::SetActive(Instruction[static_cast<size_t>(message)], true);
}

void GameTutorial::ShowInstruction(int32_t count) {
    // x rejects numbers out of order and nextMsg rejects a call made during the three second gap,
    // so no message is dismissed twice.
    if (!nextMsg || count != x) return;
    x = count + 1;
    engine().time().timeScale(1);
    engine::SetActive(MsgPanel, false);
    if (count >= 1 && count <= static_cast<int32_t>(Instruction.size()))
        engine::SetActive(Instruction[static_cast<size_t>(count - 1)], false);
    nextMsg = false;
    Invoke("AfterMessage", kNextMessageDelay, [this, count] { AfterMessage(count); });
}

void GameTutorial::AfterMessage(int32_t count) {
    // With 3 entries, ShowInstruction(3) hides Instruction[2] and this branch runs, as there is no
    // entry 3 to show.
    if (count == static_cast<int32_t>(Instruction.size())) {
        engine::GameObject* controller = engine().FindGameObjectWithTag("GameController");
        LevelManager* level = controller ? controller->GetComponent<LevelManager>() : nullptr;
        if (!level) {
            engine::Log::Warning("GameTutorial '" + name() + "': no LevelManager on the GameController");
            return;
        }
        level->Objectives -= 1;
        level->OnLevelCheck();
        return;
    }
    engine::SetActive(MsgPanel, true);
    Show(count);
    nextMsg = true;
}

IRONVALE_COMPONENT(GameTutorial) {
    type.Field("Instruction", &GameTutorial::Instruction).Field("MsgPanel", &GameTutorial::MsgPanel);
    type.Operation("ShowInstruction", &GameTutorial::ShowInstruction);
}
