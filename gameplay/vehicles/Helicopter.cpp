/*
 * Keeps track of the level's helicopter: waking records it, destruction forgets it, and Instance
 * returns whichever one is recorded.
 */
#include "gameplay/vehicles/Helicopter.h"

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"

namespace {
engine::SingleInstance<Helicopter> gInstance;
}

Helicopter* Helicopter::Instance() {
    return gInstance.recorded();
}
void Helicopter::Awake() {
    gInstance.Record(this);
}
void Helicopter::OnDestroy() {
    gInstance.Forget(this);
}

IRONVALE_COMPONENT(Helicopter) {}
