/*
 * Casts one ray per frame from this object and paints both crosshair images by what it meets,
 * while Awake and OnDestroy keep the shared instance in step with the component's life.
 */
#include "gameplay/weapons/SetCrossHair.h"

#include "core/GameManager.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "engine/ui.h"

namespace {
engine::SingleInstance<SetCrossHair> gInstance;
}  // namespace

SetCrossHair* SetCrossHair::Instance() {
    return gInstance.recorded();
}

void SetCrossHair::Awake() {
    gInstance.Record(this);
}

void SetCrossHair::OnDestroy() {
    gInstance.Forget(this);
}

void SetCrossHair::Update() {
    // Leaving before the cast keeps Hit and the colours as the last frame outside Sniper mode set
    // them.
    if (GameManager::Instance().gameMode == GameManager::GameModes::Sniper) return;
    // Starts from an empty hit, so a miss cannot leave last frame's object in the public field.
    Hit = engine::RaycastHit();
    const bool hit = engine::Physics::Raycast(transform().position(), transform().forward(), Hit, 200,
                                              engine::Physics::DefaultRaycastLayers,
                                              engine::QueryTriggerInteraction::Ignore);
    const bool onEnemy = hit && Hit.gameObject() && Hit.gameObject()->CompareTag("PatrolAi");
    const engine::Color c = onEnemy ? onEnemycolor : simplecolor;
    if (Crosshair) Crosshair->color = c;
    if (Crosshair2) Crosshair2->color = c;
}

IRONVALE_COMPONENT(SetCrossHair) {
    type.Field("Crosshair", &SetCrossHair::Crosshair).Field("Crosshair2", &SetCrossHair::Crosshair2);
    type.Field("simplecolor", &SetCrossHair::simplecolor).Field("onEnemycolor", &SetCrossHair::onEnemycolor);
    type.Instance([] { return SetCrossHair::Instance(); });
}
