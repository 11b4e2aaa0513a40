#include "gameplay/weapons/explosionForce.h"

#include "engine/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scenedata/registry.h"

void explosionForce::Start() {
    transform().rotation(engine::Euler(myrotation));
    engine().Destroy(&gameObject(), waitTime);
    const engine::Vector3 at = transform().position();
    // Solid colliders only: trigger zones (pick-ups, ladders, protection areas) are not hit.
    for (engine::Collider* c : engine::Physics::OverlapSphere(at, radius, engine::Physics::AllLayers,
                                                              engine::QueryTriggerInteraction::Ignore)) {
        engine::Ref<engine::Collider> hit(c);
        if (engine::Rigidbody* body = c->attachedRigidbody()) body->AddExplosionForce(power, at, radius, 3);
        // A receiver may remove what it was sent to.
        if (!hit) continue;
        engine::GameObject& go = c->gameObject();
        go.SendMessageUpwards("Damage", damage);
        if (hit) go.SendMessageUpwards("HasPlayerFiredGrenade", isPlayerFired);
    }
}

IRONVALE_COMPONENT(explosionForce) {
    type.Field("radius", &explosionForce::radius).Field("power", &explosionForce::power);
    type.Field("waitTime", &explosionForce::waitTime).Field("damage", &explosionForce::damage);
    type.Field("myrotation", &explosionForce::myrotation)
        .Field("isPlayerFired", &explosionForce::isPlayerFired);
}
