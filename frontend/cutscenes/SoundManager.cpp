/*
 * Keeps one sound object alive across scenes and plays clips through two audio sources, one for
 * button clicks and one for clips handed in by callers. Awake settles which copy stays: the first
 * records itself in instance_, and later ones are destroyed. Callers reach the kept copy through
 * instance(), which gives null until an Awake has run.
 */
#include "frontend/cutscenes/SoundManager.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"

engine::Ref<SoundManager> SoundManager::instance_;

void SoundManager::Awake() {
    if (SoundManager* kept = instance_.get(); kept && kept != this) {
        // Deactivated first, so that this copy's sources never wake to play.
        gameObject().SetActive(false);
        engine().Destroy(&gameObject());
        // Leaving here keeps instance_ pointing at the first copy.
        return;
    }
    instance_ = this;
    engine().DontDestroyOnLoad(&gameObject());
}

void SoundManager::buttonClickSound() {
    // The source is found by position, so reordering this object's children sends the click to
    // another source or ends in the warning.
    engine::Transform* child = transform().GetChild(2);
    engine::AudioSource* source = child ? child->gameObject().GetComponent<engine::AudioSource>() : nullptr;
    if (!source) {
        engine::Log::Warning("SoundManager: no audio source on its third child for the button click");
        return;
    }
    source->clip = buttonClick;
    source->Play();
}

void SoundManager::PlaySoundClip(std::shared_ptr<engine::AudioClip> clip, bool isLoop) {
    if (!otherController) return;
    // The new clip takes the place of the one set before. The loop flag is written on every call,
    // so a looping clip does not leave the next one looping.
    otherController->clip = std::move(clip);
    otherController->loop = isLoop;
    otherController->Play();
}

IRONVALE_COMPONENT(SoundManager) {
    type.Field("mmSound", &SoundManager::mmSound)
        .Field("gpSound", &SoundManager::gpSound)
        .Field("buttonClick", &SoundManager::buttonClick)
        .Field("whooshClip", &SoundManager::whooshClip)
        .Field("otherController", &SoundManager::otherController);
    type.Operation("buttonClickSound", &SoundManager::buttonClickSound)
        .Operation("PlaySoundClip", &SoundManager::PlaySoundClip);
    type.Instance([] { return SoundManager::instance(); });
}
