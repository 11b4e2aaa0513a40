#pragma once
// Numbered instruction messages of a level, advanced one by one by the level's own events; the last
// one completes one of the level's objectives.
#include <cstdint>
#include <vector>

#include "engine/component.h"

class GameTutorial : public engine::Component {
  public:
    // ---- scene-set
    std::vector<engine::GameObject*> Instruction;
    engine::GameObject* MsgPanel = nullptr;

    // ---- run time
    bool nextMsg = false;
    int32_t x = 0;  // the number of the message that may be advanced next

    // Called by the scene's events with the message number; numbers out of turn are ignored.
    void ShowInstruction(int32_t count);

    static constexpr float kNextMessageDelay = 3;

  protected:
    void Start() override;

  private:
    void Show(int32_t message);
    void AfterMessage(int32_t count);
};
