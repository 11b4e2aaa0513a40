#pragma once
// The one sound object of the program: kept across scene loads, with the button-click sound on its
// third child and a general audio source other screens play clips on. A copy built later removes
// itself.
#include <memory>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class AudioSource;
struct AudioClip;
}  // namespace engine

class SoundManager : public engine::Component {
  public:
    static SoundManager* instance() { return instance_.get(); }

    std::shared_ptr<engine::AudioClip> mmSound;
    std::shared_ptr<engine::AudioClip> gpSound;
    std::shared_ptr<engine::AudioClip> buttonClick;
    std::shared_ptr<engine::AudioClip> whooshClip;
    engine::AudioSource* otherController = nullptr;

    void buttonClickSound();
    void PlaySoundClip(std::shared_ptr<engine::AudioClip> clip, bool isLoop);

  protected:
    void Awake() override;

  private:
    static engine::Ref<SoundManager> instance_;
};
