#include "gameplay/weapons/explosionForce.h"

#include <unordered_set>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scenedata/registry.h"

void explosionForce::Start() {
    transform().rotation(engine::Euler(myrotation));
    engine().Destroy(&gameObject(), waitTime);
    const engine::Vector3 at = transform().position();
    // A body with several colliders (a soldier's hit boxes, say) is pushed and hurt once per blast:
    // every object on the way up hears the messages once, however many of its colliders were reached.
    std::unordered_set<const engine::Rigidbody*> pushed;
    std::unordered_set<const engine::GameObject*> told;
    // Solid colliders only: trigger zones (pick-ups, ladders, protection areas) are not hit.
    for (engine::Collider* c : engine::Physics::OverlapSphere(at, radius, engine::Physics::AllLayers,
                                                              engine::QueryTriggerInteraction::Ignore)) {
        engine::Ref<engine::Collider> hit(c);
        if (engine::Rigidbody* body = c->attachedRigidbody(); body && pushed.insert(body).second)
            body->AddExplosionForce(power, at, radius, 3);
        // A receiver may remove what it was sent to.
        if (!hit) continue;
        std::vector<engine::Ref<engine::GameObject>> chain;
        for (engine::GameObject* g = &c->gameObject(); g; g = g->Parent())
            if (told.insert(g).second) chain.emplace_back(g);
        for (auto& g : chain)
            if (g) g->SendMessage("Damage", damage);
        for (auto& g : chain)
            if (g) g->SendMessage("HasPlayerFiredGrenade", isPlayerFired);
    }
}

IRONVALE_COMPONENT(explosionForce) {
    type.Field("radius", &explosionForce::radius).Field("power", &explosionForce::power);
    type.Field("waitTime", &explosionForce::waitTime).Field("damage", &explosionForce::damage);
    type.Field("myrotation", &explosionForce::myrotation)
        .Field("isPlayerFired", &explosionForce::isPlayerFired);
}
