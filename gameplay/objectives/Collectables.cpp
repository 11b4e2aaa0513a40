/*
 * Turns the touch of a collider tagged "Player" into a pick-up and reports it to the collection
 * step above the item. CollectOnTouch calls PickUp on the collectables of its own object;
 * Collectable then hides that object, while Killable destroys it. The step is looked up once in
 * Awake, so an item with no step above it still goes away but counts for nothing.
 */
#include "gameplay/objectives/Collectables.h"

#include "engine/engine.h"
#include "engine/physics/colliders.h"
#include "engine/scenedata/registry.h"
#include "gameplay/objectives/Quest.h"

void Collectable::Awake() {
    objectiveScript = GetComponentInParent<CollectionObjectives>();
}

void Collectable::PickUp() {
    if (isObjective && objectiveScript) objectiveScript->UpdateProgress();
    gameObject().SetActive(false);
}

void Killable::Awake() {
    objectiveScript = GetComponentInParent<CollectionObjectives>();
}

void Killable::PickUp() {
    if (isObjective && objectiveScript) objectiveScript->UpdateProgress();
    engine().Destroy(&gameObject());
}

void CollectOnTouch::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    for (auto& c : gameObject().components())
        if (auto* item = dynamic_cast<ICollectable*>(c.get())) item->PickUp();
}

IRONVALE_COMPONENT(Collectable) {
    // IsPlayer is overloaded as getter and setter, so the lambdas pick one of each for the
    // property.
    type.Property<bool>(
        "isPlayer", [](const Collectable& c) { return c.IsPlayer(); },
        [](Collectable& c, bool on) { c.IsPlayer(on); });
    type.Field("id", &Collectable::id)
        .Field("speedLimit", &Collectable::speedLimit)
        .Field("isObjective", &Collectable::isObjective);
    type.Operation("PickUp", &Collectable::PickUp);
}

IRONVALE_COMPONENT(Apple) {
    type.Base<Collectable>();
}
IRONVALE_COMPONENT(Stone) {
    type.Base<Collectable>();
}
IRONVALE_COMPONENT(CheckPoint) {
    type.Base<Collectable>();
}

IRONVALE_COMPONENT(Killable) {
    type.Field("isObjective", &Killable::isObjective);
    type.Operation("PickUp", &Killable::PickUp);
}

IRONVALE_COMPONENT(CollectOnTouch) {}
