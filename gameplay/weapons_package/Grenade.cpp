/*
 * Start arms a timed call to Explode, which is also registered as an operation; exploded_ lets
 * only the first call spawn the explosion and destroy the grenade.
 */
#include "gameplay/weapons_package/Grenade.h"

#include "engine/engine.h"

void Grenade::Start() {
    Invoke("Explode", fuseTime, Guard(this, [](Grenade& g) { g.Explode(); }));
}

void Grenade::Explode() {
    if (exploded_) return;
    exploded_ = true;
    if (Explosion) engine().Instantiate(*Explosion, transform().position(), engine::QuaternionIdentity());
    engine().Destroy(&gameObject());
}

IRONVALE_COMPONENT(Grenade) {
    type.Field("fuseTime", &Grenade::fuseTime).Field("Explosion", &Grenade::Explosion);
    type.Operation("Explode", &Grenade::Explode);
}
