/*
 * Each frame Update casts a ray over the distance about to be covered and either moves the
 * projectile on or hands one accepted hit to Impact, which acts once and ends the projectile. An
 * explosive projectile sends no damage message itself; a spawned explosion gets its target tags.
 */
#include "gameplay/weapons_package/Projectile.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "gameplay/level/LevelManager.h"

void Projectile::Start() {
    // Scheduled at the start, so a projectile that hits nothing still goes after LifeTime seconds.
    engine().Destroy(&gameObject(), LifeTime);
}

void Projectile::Update() {
    if (!active_) return;
    // The ray is as long as this frame's move: Speed 60 over 0.02 s gives 1.2 units.
    const float step = Speed * engine().time().deltaTime();
    if (step <= 0) return;
    engine::Transform& t = transform();
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(t.position(), t.forward(), step, engine::Physics::DefaultRaycastLayers,
                                     engine::QueryTriggerInteraction::Ignore)) {
        engine::GameObject* target = hit.gameObject();
        // Hits on the shooter's own hierarchy are passed over and the next one is tried.
        if (!target || (Owner && target->transform().IsChildOf(Owner->transform()))) continue;
        t.position(hit.point);
        Impact(hit);
        return;
    }
    t.position(t.position() + t.forward() * step);
}

void Projectile::Impact(const engine::RaycastHit& hit) {
    engine::GameObject* target = hit.gameObject();
    if (!active_ || !target) return;
    // Cleared before the messages below, so a handler that calls Impact again returns at the
    // guard.
    active_ = false;
    if (target->tag() != gameObject().tag() && DoDamageCheck(*target)) {
        if (!Explosive) target->SendMessage("ApplyDamage", Damage);
        engine::Log::Debug("Destroy Game object.");
        if (target->CompareTag("building")) {
            engine().Destroy(target);
        } else if (target->CompareTag("tower")) {
            engine().Destroy(target);
            if (LevelManager* level = LevelManager::Instance()) {
                // Lowered first, so that the check sees the new count.
                level->Objectives -= 1;
                level->OnLevelCheck();
            }
            engine::Log::Debug("Destroy Game object tower.");
        }
    }
    if (Explosion) {
        engine::GameObject* blast = engine().Instantiate(*Explosion, hit.point, transform().rotation());
        if (auto* d = blast ? blast->GetComponent<DamageBase>() : nullptr) d->TargetTag = TargetTag;
    }
    engine().Destroy(&gameObject());
}

IRONVALE_COMPONENT(Projectile) {
    type.Base<DamageBase>();
    type.Field("Speed", &Projectile::Speed).Field("LifeTime", &Projectile::LifeTime);
    type.Field("Explosive", &Projectile::Explosive).Field("Explosion", &Projectile::Explosion);
}
