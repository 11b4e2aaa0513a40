#pragma once
// Audio sources. Nothing is heard: a source plays a clip for the clip's length in real time
// (scaled by its pitch), and stops advancing while the global audio pause is on
// (Device::audioPaused), unless it ignores that pause.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/recent.h"

namespace engine {

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;  // plays whenever the source becomes enabled and active
    bool mute = false;
    bool ignoreListenerPause = false;
    float pitch = 1;

    float volume() const { return volume_; }
    void volume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

    // Plays `clip` from its start; needs an enabled source on an active object.
    void Play();
    // Plays `c` once on top of the clip; it does not change `clip`.
    void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1);
    void Pause();
    void UnPause();
    // Stops the clip and every one-shot.
    void Stop();
    // True while the clip or a one-shot is sounding and the source is not paused. The global audio
    // pause freezes sources without stopping them, so they still read as playing.
    bool isPlaying() const;
    float time() const { return position_; }

    // Plays a clip at a point from a temporary object that removes itself when the clip ends.
    static void PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume = 1);

    struct PlayRecord {
        int64_t frame;
        std::string clip;
        bool oneShot;
        float volume;
    };
    // The latest plays and one-shots of this source, oldest first (at most Recent::kLimit).
    const Recent<PlayRecord>& history() const { return history_; }

    // Advances playback by `seconds` of real time (called by the engine's audio service each frame).
    void Advance(float seconds, bool listenerPaused);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct OneShot {
        std::string clip;
        float remaining;
    };
    float volume_ = 1;
    bool playing_ = false;  // the clip (not one-shots)
    bool paused_ = false;
    float position_ = 0;
    std::vector<OneShot> oneShots_;
    Recent<PlayRecord> history_;
};

}  // namespace engine
