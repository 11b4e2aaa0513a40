#pragma once
// Particle systems: only whether they play. A non-looping system stops by itself after `duration`
// seconds of game time.
#include "engine/component.h"

namespace engine {

class ParticleSystem : public Component {
  public:
    bool playOnAwake = true;  // plays whenever it becomes enabled and active
    bool loop = true;
    float duration = 5;

    // With children, the particle systems below this object play or stop too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_; }
    int playCount() const { return playCount_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    template <class F>
    void ForEach(bool withChildren, F f);
    bool playing_ = false;
    bool paused_ = false;
    float elapsed_ = 0;
    int playCount_ = 0;
};

}  // namespace engine
