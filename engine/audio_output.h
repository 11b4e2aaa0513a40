#pragma once
// The global audio output: pause (as the listener's pause) and volume. Part of the engine's Device.
namespace engine {

class AudioOutput {
  public:
    bool audioPaused() const { return audioPaused_; }
    void audioPaused(bool p) { audioPaused_ = p; }
    float audioVolume() const { return audioVolume_; }
    void audioVolume(float v) { audioVolume_ = v; }

  private:
    bool audioPaused_ = false;
    float audioVolume_ = 1;
};

}  // namespace engine
