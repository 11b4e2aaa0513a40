#include "frontend/boot/DonotDestroyOnLoad.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "frontend/boot/SceneMap.h"

namespace {
engine::SingleInstance<DonotDestroyOnLoad> gInstance;
}  // namespace

DonotDestroyOnLoad* DonotDestroyOnLoad::Instance() {
    return gInstance.recorded();
}

void DonotDestroyOnLoad::Awake() {
    if (DonotDestroyOnLoad* kept = gInstance.recorded(); kept && kept != this) {
        // The kept copy is already playing. Deactivating first keeps this copy's source and playlist
        // from waking at all before the destroy takes effect.
        gameObject().SetActive(false);
        engine().Destroy(&gameObject());
        return;
    }
    gInstance.Record(this);
    engine().DontDestroyOnLoad(&gameObject());
    subscription_ = engine().scenes().SubscribeSceneLoaded(
        [this](const engine::Scene& scene) { SceneLoaded(scene.buildIndex); });
}

void DonotDestroyOnLoad::OnDestroy() {
    if (subscription_) engine().scenes().UnsubscribeSceneLoaded(subscription_);
    subscription_ = 0;
}

void DonotDestroyOnLoad::SceneLoaded(int buildIndex) {
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) return;
    if (scene_map::IsMenuScene(buildIndex)) {
        if (source->isPlaying()) return;  // a running track goes on
        source->enabled(true);
        source->Play();
    } else {
        source->Stop();
        // Disabled, the source also keeps a playlist on this object from starting the next track.
        source->enabled(false);
    }
}

IRONVALE_COMPONENT(DonotDestroyOnLoad) {
    type.Instance([] { return DonotDestroyOnLoad::Instance(); });
}
