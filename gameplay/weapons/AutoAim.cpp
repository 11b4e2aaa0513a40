/*
 * Turns the aim pivot toward an enemy picked from those in view. Each SetAutoAim measures its
 * distance to the player in Update and, when its visibility changes, lists or delists itself and
 * has PickTarget choose again; AutoAim turns the pivot in LateUpdate, after those updates. The
 * list holds bare pointers and isadd mirrors membership, so OnDisable must delist an enemy before
 * it goes.
 */
#include "gameplay/weapons/AutoAim.h"

#include <algorithm>

#include "core/Statics.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"

// ---------------------------------------------------------------- AutoAim

void AutoAim::Add(SetAutoAim* enemy) {
    if (std::find(EnemiesList.begin(), EnemiesList.end(), enemy) == EnemiesList.end())
        EnemiesList.push_back(enemy);
}

void AutoAim::Remove(SetAutoAim* enemy) {
    std::erase(EnemiesList, enemy);
}

void AutoAim::PickTarget() {
    SetAutoAim* best = nullptr;
    for (SetAutoAim* e : EnemiesList)
        if (!best || e->Distance < best->Distance) best = e;
    ObjectEnemy = best ? &best->gameObject() : nullptr;
}

void AutoAim::OnEnemyDead(engine::GameObject* enemy) {
    // Only the current target is dropped; the list stays as it is until the enemy delists itself.
    if (enemy && ObjectEnemy.get() == enemy) ObjectEnemy.reset();
}

void AutoAim::Start() {
    restRotation_ = transform().localRotation();
}

void AutoAim::LateUpdate() {
    if (engine::GameObject* t = ObjectEnemy.get())
        transform().LookAt(t->transform().position() + engine::kUp);
    else
        // What is carried below the pivot points where the player looks again.
        transform().localRotation(restRotation_);
}

// ---------------------------------------------------------------- SetAutoAim

void SetAutoAim::Start() {
    target = engine().FindGameObjectWithTag(Statics::player);
    autoAim = engine().FindObjectOfType<AutoAim>();
}

bool SetAutoAim::InView() const {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    const engine::Vector3 vp = cam->WorldToViewportPoint(transform().position());
    // Points behind the camera can also project into the 0 to 1 range, hence the test on z.
    return vp.z > 0 && vp.x > 0.05f && vp.x < 0.95f && vp.y > 0 && vp.y < 1 && Distance <= AimDistance;
}

void SetAutoAim::Update() {
    engine::GameObject* player = target.get();
    if (!player) return;
    // An inactive player's AutoAim may not be found in Start, so the search is repeated once the
    // player is active.
    if (!autoAim && player->activeInHierarchy()) autoAim = engine().FindObjectOfType<AutoAim>();
    Distance = engine::Distance(transform().position(), player->transform().position());
    AutoAim* aim = autoAim.get();
    if (!aim) return;
    const bool visible = InView();
    if (visible == isadd) return;
    isadd = visible;
    if (visible)
        aim->Add(this);
    else
        aim->Remove(this);
    aim->PickTarget();
}

void SetAutoAim::Forget(engine::GameObject& enemy) {
    // Disabling runs OnDisable, which does the delisting and picks the next target.
    if (auto* mark = enemy.GetComponent<SetAutoAim>()) mark->enabled(false);
}

void SetAutoAim::OnDisable() {
    if (!isadd) return;
    isadd = false;
    if (AutoAim* aim = autoAim.get()) {
        aim->Remove(this);
        aim->PickTarget();
    }
}

IRONVALE_COMPONENT(AutoAim) {
    type.Operation("OnEnemyDead", &AutoAim::OnEnemyDead);
}

IRONVALE_COMPONENT(SetAutoAim) {
    type.Field("AimDistance", &SetAutoAim::AimDistance);
}
