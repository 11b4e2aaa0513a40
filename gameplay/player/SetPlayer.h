#pragma once
// Shows the selected character's model and, in Team mode, picks the companion that fights with it.
#include <vector>

#include "engine/component.h"

class SetPlayer : public engine::Component {
  public:
    static SetPlayer* instance();

    std::vector<engine::GameObject*> Players;    // one model per character, in character order
    std::vector<engine::GameObject*> Companion;  // two companions
    engine::GameObject* PresentCharacter = nullptr;

  protected:
    void Awake() override;
    void OnDestroy() override;
};
