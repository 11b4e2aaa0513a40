/*
 * Casts a line from start to end each frame and tells whether what it hits is an enemy's hit box.
 * Draw shows the answer on the crosshair, and GameManager's isFire passes it on to the rest of the
 * game.
 */
#include "gameplay/weapons/CheckEnemy.h"

#include "core/GameManager.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scenedata/registry.h"
#include "engine/store.h"
#include "engine/ui.h"

bool CheckEnemy::IsEnemyHitBox(const engine::GameObject& go) {
    // The soldiers' hit boxes carry this tag (the crosshair colouring reads the same one).
    return go.CompareTag("PatrolAi");
}

void CheckEnemy::Start() {
    if (crossHire) animator_ = crossHire->GetComponent<engine::Animator>();
}

void CheckEnemy::Update() {
    if (!start || !end) return;
    auto& gm = GameManager::Instance();
    engine::RaycastHit hit;
    // Triggers are ignored so that a trigger zone in between does not hide an enemy; a solid
    // obstacle does, and ends in the last branch.
    if (!engine::Physics::Linecast(start->position(), end->position(), hit,
                                   engine::Physics::DefaultRaycastLayers,
                                   engine::QueryTriggerInteraction::Ignore)) {
        Draw(false);
        gm.isFire = false;
        return;
    }
    if (hit.gameObject() && IsEnemyHitBox(*hit.gameObject())) {
        Draw(true);
        // Read anew each frame, so a changed setting works at once; a missing key counts as off.
        // The crosshair marks the enemy either way.
        gm.isFire = engine().store().GetInt("IsAutoFire", 0) == 1;
        return;
    }
    Draw(false);
    gm.isFire = false;
}

void CheckEnemy::OnDisable() {
    // Nothing is under the crosshair once the sight line stops being checked.
    GameManager::Instance().isFire = false;
}

void CheckEnemy::Draw(bool onEnemy) {
    if (crossHire) crossHire->color = onEnemy ? onEnemyColor : normalColor;
    if (animator_) animator_->SetBool("IsZoom", onEnemy);
}

IRONVALE_COMPONENT(CheckEnemy) {
    type.Field("crossHire", &CheckEnemy::crossHire).Field("start", &CheckEnemy::start);
    type.Field("end", &CheckEnemy::end).Field("onEnemyColor", &CheckEnemy::onEnemyColor);
    type.Field("normalColor", &CheckEnemy::normalColor);
}
