#include "gameplay/vehicles/Helicopter.h"

#include "engine/engine.h"
#include "engine/scenedata/registry.h"

namespace {
engine::Ref<Helicopter> gInstance;
}

Helicopter* Helicopter::Instance() {
    return gInstance.get();
}
void Helicopter::Awake() {
    gInstance = this;
}
void Helicopter::OnDestroy() {
    if (gInstance.get() == this) gInstance.reset();
}

IRONVALE_COMPONENT(Helicopter) {}
