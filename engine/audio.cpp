/*
 * Simulates playback by counting time instead of producing sound. Each source registers with a
 * per-engine service when it awakes, and the service's frame hook then advances it by unscaled
 * time, so game slow motion does not stretch clips. The main clip has a position that can loop,
 * while one-shots only count down the time they have left.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

namespace {

// Advances every source once per frame, right after the clock, before any component runs.
class AudioService : public Engine::ServiceBase {
  public:
    explicit AudioService(Engine& engine) : engine_(engine) {
        engine.AddFrameHook([this] { Tick(); });
    }

    static AudioService& Of(Engine& engine) {
        if (auto* s = engine.Service<AudioService>()) return *s;
        return *engine.AddService<AudioService>(engine);
    }
    void Add(AudioSource* s) { sources_.emplace_back(s); }

  private:
    // References to destroyed sources read as null, so they are skipped in the loop and dropped
    // after it; sources need not unregister.
    void Tick() {
        const float dt = engine_.time().unscaledDeltaTime();
        const bool paused = engine_.device().audioPaused();
        for (size_t i = 0; i < sources_.size(); ++i)
            if (AudioSource* s = sources_[i].get()) s->Advance(dt, paused);
        std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    }

    Engine& engine_;
    std::vector<Ref<AudioSource>> sources_;
};

}  // namespace

void AudioSource::Awake() {
    AudioService::Of(engine()).Add(this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

// Playback is discarded, not suspended: enabling the source again starts the clip from zero, and
// only if playOnAwake is set.
void AudioSource::OnDisable() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
    oneShots_.clear();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source");
        return;
    }
    paused_ = false;
    position_ = 0;
    playing_ = clip != nullptr;
    if (clip) history_.push_back({engine().time().frameCount(), clip->name, false, volume_});
}

// The pause is left as it is, unlike in Play, so a one-shot added to a paused source waits until
// UnPause.
void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c) {
        Log::Warning("PlayOneShot was called with a null AudioClip.");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source");
        return;
    }
    oneShots_.push_back({c->name, c->length});
    history_.push_back({engine().time().frameCount(), c->name, true, volume_ * volumeScale});
}

void AudioSource::Pause() {
    paused_ = true;
}
void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    return !paused_ && (playing_ || !oneShots_.empty());
}

// Pitch scales the step by its size alone, so a negative pitch also runs forward. A looping clip
// keeps its overshoot: with length 2, position 1.9 and step 0.3 it goes to 2.2 and wraps to 0.2,
// which holds the rhythm at uneven frame rates. A clip that does not loop stops and rewinds to 0.
void AudioSource::Advance(float seconds, bool listenerPaused) {
    if (paused_ || (listenerPaused && !ignoreListenerPause) || !isActiveAndEnabled()) return;
    const float step = seconds * std::abs(pitch);
    if (playing_ && clip) {
        position_ += step;
        if (position_ >= clip->length) {
            if (loop && clip->length > 0) {
                position_ = std::fmod(position_, clip->length);
            } else if (!loop) {
                playing_ = false;
                position_ = 0;
            }
        }
    }
    for (auto& s : oneShots_) s.remaining -= step;
    std::erase_if(oneShots_, [](const OneShot& s) { return s.remaining <= 0; });
}

void AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume) {
    if (!clip) return;
    Engine& engine = Engine::Current();
    GameObject* go = engine.CreateGameObject("One shot audio");
    go->transform().position(position);
    auto* source = go->AddComponent<AudioSource>();
    // Inside a batch, OnEnable runs after these fields are set; with playOnAwake left on it would
    // start the clip again and record a second play.
    source->playOnAwake = false;
    source->clip = clip;
    source->volume(volume);
    source->Play();
    // Game-time destroy, stretched so that the clip ends first at any time scale.
    engine.Destroy(go, clip->length * std::max(engine.time().timeScale(), 0.01f));
}

}  // namespace engine
