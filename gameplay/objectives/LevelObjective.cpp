/*
 * Handles objectives that a single trigger decides. FinishCollider ends the dive: it swaps the
 * diver's objects for the player's and completes the LevelObjective above it, which fires its
 * event and passes the result to the level controller. Move and Stop steer the hostage through
 * animator flags and agent destinations, while rescued goes straight to the LevelManager. The bike
 * checkpoints just switch objects off and on.
 */
#include "gameplay/objectives/LevelObjective.h"

#include "core/GameManager.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/navigation.h"
#include "engine/scenedata/registry.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/minimap/MiniMap.h"

namespace {
void Show(engine::GameObject* go) {
    if (go) go->SetActive(true);
}

// Prefers an animator on the component's own object and searches its children when there is none;
// the result can be null.
engine::Animator* AnimatorOf(const engine::Component& c) {
    auto* a = c.GetComponent<engine::Animator>();
    return a ? a : c.GetComponentInChildren<engine::Animator>();
}
}  // namespace

// ---------------------------------------------------------------- LevelObjective

void LevelObjective::ObjectiveCompleted(ObjectiveTypes objectiveType) {
    // The event fires before the level is checked, so its listeners run even when the objective
    // belongs to no level.
    toPerform.Invoke();
    if (!levelController) {
        engine::Log::Warning("LevelObjective '" + name() + "' completed outside a level");
        return;
    }
    levelController->ObjectiveCompleted(objectiveType);
}

// ---------------------------------------------------------------- FinishCollider

void FinishCollider::Awake() {
    levelObjective = GetComponentInParent<LevelObjective>();
}

void FinishCollider::OnTriggerEnter(engine::Collider& other) {
    engine::Log::Debug("enter");
    // The latch is set right after this test, so a second diver collider entering the zone cannot
    // complete the objective twice. A level already won or lost ignores the landing.
    if (landed_ || !other.CompareTag("Diver") || GameManager::Instance().isLevelWinOrLose) return;
    landed_ = true;
    engine::Log::Debug("Diver Landed");
    if (divercam) divercam->tag("Untagged");
    // The parent of the touching collider is switched off, which takes the collider's siblings
    // with it. A collider without a parent stays as it is.
    if (engine::GameObject* rig = other.gameObject().Parent()) rig->SetActive(false);
    LevelManager* m = LevelManager::Instance();
    if (m && m->minimap) {
        // The zone's own object was the marker; with the dive over, the map follows the player
        // instead.
        m->minimap->RemoveMarker(&gameObject());
        m->minimap->SetTarget(m->PlayerMain);
    }
    if (m) Show(m->crossHire);
    Show(MainPlayer);
    Show(FpsControlls);
    if (levelObjective)
        levelObjective->ObjectiveCompleted(ObjectiveTypes::Diver);
    else
        engine::Log::Warning("FinishCollider '" + name() + "' has no LevelObjective above it");
    // Comes last because the steps above still use this object, for its marker and its name.
    engine().Destroy(&gameObject());
}

// ---------------------------------------------------------------- hostage

void Move::Start() {
    if (anim) anim->SetBool("canCrouch", true);
    if (agent && dest) agent->SetDestination(dest->position());
}

void Stop::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Protect")) return;
    engine::Log::Debug("triggered: " + other.gameObject().name());
    if (auto* anim = AnimatorOf(*this)) anim->SetBool("canCrouch", false);
    // The 6 s pause applies to the first walk: SetNextDestination sets `final`, after which
    // entering colliders schedule no further one.
    if (!final) Invoke("SetNextDestination", 6.0f, Guard(this, [](Stop& s) { s.SetNextDestination(); }));
}

void Stop::SetNextDestination() {
    final = true;
    auto* agent = GetComponent<engine::NavMeshAgent>();
    if (agent && Destination) agent->SetDestination(Destination->transform().position());
    if (auto* anim = AnimatorOf(*this)) anim->SetBool("canCrouch", true);
}

void rescued::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    engine::Log::Debug("triggered: " + other.gameObject().name());
    LevelManager* m = LevelManager::Instance();
    if (!m) return;
    // The count is zeroed before the check, so OnLevelCheck runs with no objectives left, whatever
    // the level had open.
    m->Objectives = 0;
    m->OnLevelCheck();
}

// ---------------------------------------------------------------- bike checkpoints

void checkpoint::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Bike")) gameObject().SetActive(false);
}

void CheckPointOnOff::ActiveNextCheckpoint() {
    // Children count from 0, so this shows the second one; with one child or none nothing happens.
    if (transform().childCount() > 1) transform().GetChild(1)->gameObject().SetActive(true);
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(LevelObjective) {
    type.Field("toPerform", &LevelObjective::toPerform);
    type.Operation("ObjectiveCompleted", &LevelObjective::ObjectiveCompleted);
}

IRONVALE_COMPONENT(FinishCollider) {
    type.Field("MainPlayer", &FinishCollider::MainPlayer)
        .Field("FpsControlls", &FinishCollider::FpsControlls)
        .Field("divercam", &FinishCollider::divercam)
        .Field("Enemy", &FinishCollider::Enemy)
        .Field("tutorial", &FinishCollider::tutorial);
}

IRONVALE_COMPONENT(Move) {
    type.Field("anim", &Move::anim).Field("dest", &Move::dest).Field("agent", &Move::agent);
}

IRONVALE_COMPONENT(Stop) {
    // `final` can be loaded as true, in which case the stop ends the crouch but sends the hostage
    // nowhere.
    type.Field("Destination", &Stop::Destination).Field("final", &Stop::final);
    type.Operation("SetNextDestination", &Stop::SetNextDestination);
}

IRONVALE_COMPONENT(rescued) {}
IRONVALE_COMPONENT(checkpoint) {}
IRONVALE_COMPONENT(CheckPointOnOff) {
    type.Operation("ActiveNextCheckpoint", &CheckPointOnOff::ActiveNextCheckpoint);
}
