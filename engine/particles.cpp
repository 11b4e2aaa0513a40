/*
 * Tracks whether a particle system is playing, paused or stopped, and ends a non-looping one once
 * its accumulated delta time reaches the duration.
 */
#include "engine/particles.h"

#include "engine/engine.h"

namespace engine {

template <class F>
void ParticleSystem::ForEach(bool withChildren, F f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        // Resuming from a pause counts as a play too but keeps the elapsed time; playing a system
        // that already runs changes nothing.
        if (!p.playing_ || p.paused_) ++p.playCount_;
        if (!p.playing_) p.elapsed_ = 0;
        p.playing_ = true;
        p.paused_ = false;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        p.playing_ = false;
        p.paused_ = false;
        p.elapsed_ = 0;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        if (p.playing_) p.paused_ = true;
    });
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    Stop(false);
}

void ParticleSystem::Update() {
    // A looping system gathers no elapsed time, so the duration starts counting only once `loop`
    // is off.
    if (!playing_ || paused_ || loop) return;
    elapsed_ += engine().time().deltaTime();
    if (elapsed_ >= duration) Stop(false);
}

}  // namespace engine
