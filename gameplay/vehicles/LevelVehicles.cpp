/*
 * Runs the vehicles that belong to the level: cars that take damage and leave a wreck, a
 * helicopter that sinks to a set height, an escort that must be kept close, and a rocket homing on
 * a cart. Cars and escort report to LevelManager, the first through its Objectives count and
 * LevelCheck, the second through RetryLevel. Rocket and cart meet only through the "Rocket" tag:
 * RocketTransform moves and Blast reacts to the contact. The flags destroyed_, chk_dist and
 * retried_ are raised once and not lowered here, so an event cannot count twice.
 */
#include "gameplay/vehicles/LevelVehicles.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "gameplay/camera/CameraShakes.h"
#include "gameplay/level/LevelManager.h"

namespace {

void HideBuggyButton() {
    if (LevelManager* level = LevelManager::Instance()) engine::SetActive(level->ConverttoBuggyButton, false);
}
}  // namespace

// ---------------------------------------------------------------- CarTriggerDetection

void CarTriggerDetection::OnEnable() {
    engine::SetActive(POINTINGPARTICLE, true);
}

void CarTriggerDetection::Start() {
    // An objective car adds one here and takes one off when it is destroyed, so the two must stay
    // paired under the same flag.
    if (!IsObjectiveOfLevel) return;
    if (LevelManager* level = LevelManager::Instance()) level->Objectives += 1;
}

void CarTriggerDetection::OnTriggerExit(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    engine::SetActive(POINTINGPARTICLE, true);
    HideBuggyButton();
}

void CarTriggerDetection::TakeDamage(bool IsGernade) {
    // A grenade's blast also arrives as plain damage in the same frame: a car dies once.
    if (destroyed_) return;
    // From the default 50, the 46th plain hit leaves 4 and starts the smoke, and the 50th destroys
    // the car; one grenade gives 50 - 100 = -50 and does both at once.
    Health -= IsGernade ? 100 : 1;
    if (Health <= 4) engine::SetActive(SmokeParticle, true);
    if (Health > 0) return;
    destroyed_ = true;
    engine::Log::Debug("Car destroyed: " + name());
    if (DestroyedVehicle)
        engine().Instantiate(*DestroyedVehicle, transform().position(), engine::QuaternionIdentity(),
                             gameObject().Parent());
    HideBuggyButton();
    if (IsObjectiveOfLevel)
        if (LevelManager* level = LevelManager::Instance()) {
            // The count drops before LevelCheck runs, so that the check sees this car as already
            // done.
            level->Objectives -= 1;
            level->LevelCheck();
        }
    engine().Destroy(&gameObject());
}

// ---------------------------------------------------------------- helicopter

namespace {
engine::Ref<Helicopter> gHelicopter;
}

Helicopter* Helicopter::Instance() {
    return gHelicopter.get();
}
void Helicopter::Awake() {
    gHelicopter = this;
}
void Helicopter::OnDestroy() {
    // Clears the record only while it still names this helicopter; one that woke later and took
    // its place stays recorded.
    if (gHelicopter.get() == this) gHelicopter.reset();
}

void ChopperPosition::Update() {
    engine::Vector3 p = transform().position();
    // The limit is on y itself, whatever the ground below. The test precedes the step, so the last
    // step may end just under 4: from 4.01 a 0.02-second frame gives 3.99, and there it stays.
    if (p.y < 4) return;
    p.y -= engine().time().deltaTime();
    transform().position(p);
}

// ---------------------------------------------------------------- escort

void IronCarTrigger::Start() {
    if (!player)
        if (LevelManager* level = LevelManager::Instance(); level && level->PlayerMain)
            player = &level->PlayerMain->transform();
}

void IronCarTrigger::OnTriggerEnter(engine::Collider& other) {
    // The first contact starts the watch for good: leaving the trigger does not end it.
    if (!other.CompareTag("IronCar") || chk_dist) return;
    engine::Log::Debug("Escort: the armoured car is under way");
    chk_dist = true;
}

void IronCarTrigger::Update() {
    if (!chk_dist || !player || !ironcar || retried_) return;
    LevelManager* level = LevelManager::Instance();
    // A level already won or lost is not restarted for straying.
    if (level && level->outcomeDecided()) return;
    dist = engine::Distance(player->position(), ironcar->position());
    // Exactly 10 units still counts as close enough.
    if (dist <= 10) return;
    // The reload comes at the end of the frame; one retry is enough.
    retried_ = true;
    engine::Log::Debug("Escort: too far from the armoured car");
    if (level) level->RetryLevel();
}

// ---------------------------------------------------------------- rocket and cart

void RocketTransform::Update() {
    if (!cart) return;
    transform().LookAt(*cart);
    const engine::Vector3 to = cart->position() - transform().position();
    // From 12 units away the gap goes 12, 7, 2, 0. Landing on the cart within the last 5 units
    // prevents overshooting, and also keeps normalize from ever getting a zero-length vector.
    if (glm::length(to) > 5)
        transform().position(transform().position() + glm::normalize(to) * 5.0f);
    else
        transform().position(cart->position());
}

void Blast::OnTriggerEnter(engine::Collider& other) {
    engine::Log::Debug("triggered");
    if (!other.CompareTag("Rocket")) return;
    engine::Log::Debug("rocket");
    engine::SetActive(BlastEffect, true);
    engine::SetActive(missile, false);
    if (camera_shaker) camera_shaker->Camera_Shake();
    engine::SetActive(cart, false);
    engine::SetActive(destroyed_cart, true);
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(CarTriggerDetection) {
    type.Field("POINTINGPARTICLE", &CarTriggerDetection::POINTINGPARTICLE)
        .Field("Health", &CarTriggerDetection::Health)
        .Field("SmokeParticle", &CarTriggerDetection::SmokeParticle)
        .Field("DestroyedVehicle", &CarTriggerDetection::DestroyedVehicle)
        .Field("IsObjectiveOfLevel", &CarTriggerDetection::IsObjectiveOfLevel)
        .Operation("TakeDamage", &CarTriggerDetection::TakeDamage);
}
IRONVALE_COMPONENT(Helicopter) {}
IRONVALE_COMPONENT(ChopperPosition) {}
IRONVALE_COMPONENT(IronCarTrigger) {
    type.Field("player", &IronCarTrigger::player)
        .Field("ironcar", &IronCarTrigger::ironcar)
        .Field("chk_dist", &IronCarTrigger::chk_dist)
        .Field("dist", &IronCarTrigger::dist);
}
IRONVALE_COMPONENT(RocketTransform) {
    type.Field("cart", &RocketTransform::cart);
}
IRONVALE_COMPONENT(Blast) {
    type.Field("BlastEffect", &Blast::BlastEffect)
        .Field("cart", &Blast::cart)
        .Field("destroyed_cart", &Blast::destroyed_cart)
        .Field("camera_shaker", &Blast::camera_shaker)
        .Field("cube", &Blast::cube)
        .Field("missile", &Blast::missile);
}
