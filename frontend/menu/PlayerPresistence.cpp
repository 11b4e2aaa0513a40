/*
 * Awake compares its own object with a static reference: if another one is held, this object
 * removes itself, otherwise it is recorded and kept across loads.
 */
#include "frontend/menu/PlayerPresistence.h"

#include "engine/engine.h"
#include "engine/scenedata/registry.h"

engine::Ref<engine::GameObject> PlayerPresistence::player_;

void PlayerPresistence::Awake() {
    if (engine::GameObject* kept = player_.get(); kept && kept != &gameObject()) {
        // Deactivated first, so the duplicate is already inactive whenever its destruction takes
        // effect.
        gameObject().SetActive(false);
        engine().Destroy(&gameObject());
        return;
    }
    player_ = &gameObject();
    engine().DontDestroyOnLoad(&gameObject());
}

IRONVALE_COMPONENT(PlayerPresistence) {}
