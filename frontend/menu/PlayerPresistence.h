#pragma once
// Keeps one object alive across scene loads: the first one created is kept, any later one removes itself.
#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class GameObject;
}

class PlayerPresistence : public engine::Component {
  public:
    // The kept object, shared by every PlayerPresistence.
    static engine::GameObject* player() { return player_.get(); }

  protected:
    void Awake() override;

  private:
    static engine::Ref<engine::GameObject> player_;
};
