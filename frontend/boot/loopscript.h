#pragma once
// An audio playlist: whenever its source falls silent, the next clip plays (wrapping round). The first
// clip played is the second in the list when there are two or more.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"

namespace engine {
class AudioSource;
}

class loopscript : public engine::Component {
  public:
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    engine::AudioSource* source = nullptr;

  protected:
    void Update() override;

  private:
    int32_t count = 0;
};
