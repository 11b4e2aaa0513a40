/*
 * Settles a hit-scan shot entirely in Start: the ray picks a target, the target fixes the aim
 * point, and the impact effect, damage message and trail work from those two results. Owner,
 * TargetTag and Damage must be filled in before Start runs, because nothing is worked out again
 * later.
 */
#include "gameplay/weapons/RayShoot.h"

#include "engine/engine.h"
#include "engine/physics/physics.h"

void RayShoot::Start() {
    engine::Transform& t = transform();
    const engine::Vector3 from = t.position();
    const engine::Vector3 ahead = t.forward();
    engine::RaycastHit hit;
    engine::GameObject* target = nullptr;
    // The first accepted hit ends the loop, so the nearest object is chosen only because the hits
    // are expected in order of distance.
    for (const engine::RaycastHit& h : engine::Physics::RaycastAll(from, ahead, static_cast<float>(Range),
                                                                   engine::Physics::DefaultRaycastLayers,
                                                                   engine::QueryTriggerInteraction::Ignore)) {
        // The shooter's own colliders do not stop its shots.
        if (!h.gameObject() || (Owner && h.gameObject()->transform().IsChildOf(Owner->transform()))) continue;
        hit = h;
        target = h.gameObject();
        break;
    }
    // On a miss the trail still needs an end, so the default Range puts it 10000 units ahead.
    AimPoint = target ? hit.point : from + ahead * static_cast<float>(Range);
    hit_ = target;
    if (Explosion) {
        engine::GameObject* impact = engine().Instantiate(*Explosion, AimPoint, t.rotation());
        if (auto* d = impact ? impact->GetComponent<DamageBase>() : nullptr) d->TargetTag = TargetTag;
    }
    // Only the object hit hears it: an enemy's hit box passes it on to the body it belongs to.
    if (target) target->SendMessage("ApplyDamage", Damage);
    if (Trail) {
        Trail->SetPosition(0, from);
        Trail->SetPosition(1, AimPoint);
    }
    engine().Destroy(&gameObject(), LifeTime);
}

IRONVALE_COMPONENT(RayShoot) {
    type.Base<DamageBase>();
    type.Field("Range", &RayShoot::Range).Field("AimPoint", &RayShoot::AimPoint);
    type.Field("Explosion", &RayShoot::Explosion).Field("LifeTime", &RayShoot::LifeTime);
    type.Field("Trail", &RayShoot::Trail);
}
