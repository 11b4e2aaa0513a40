/*
 * Swaps the ridden bike for a scripted rider over a stunt jump, and bursts rings that are passed
 * through. Stunt hides the bike on its trigger and starts the rider; stuntEnd, on its own trigger,
 * looks the bike up through TheBike, moves it to the rider and swaps them back. Neither keeps a
 * reference to the other, so both need the same rider in playerAnim.
 */
#include "gameplay/vehicles/BikeStunts.h"

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/renderer.h"
#include "engine/scenedata/registry.h"
#include "gameplay/vehicles/BikesPlayer.h"
#include "gameplay/vehicles/ChangePlayerMode.h"

namespace {
// The object a collider moves with: its body's, else its own.
engine::GameObject& Mover(engine::Collider& c) {
    engine::Rigidbody* rb = c.attachedRigidbody();
    return rb ? rb->gameObject() : c.gameObject();
}

engine::GameObject* TheBike() {
    // The mode's currentVehical comes first; the kit's CurrentBike serves when there is no mode or
    // it has no vehicle.
    if (ChangePlayerMode* mode = ChangePlayerMode::instance())
        if (mode->currentVehical) return mode->currentVehical;
    BikesPlayer* kit = BikesPlayer::instance();
    return kit ? kit->CurrentBike : nullptr;
}

void Offset(engine::GameObject* rider) {
    if (!rider) return;
    if (auto* anim = rider->GetComponent<engine::Animator>()) anim->SetFloat("offset", 1);
}

void PlaySound(engine::GameObject* go) {
    if (!go) return;
    if (auto* source = go->GetComponent<engine::AudioSource>()) source->Play();
}
}  // namespace

void Stunt::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Bike")) return;
    engine::Log::Debug("Bike: stunt");
    Mover(other).SetActive(false);
    if (playerAnim) playerAnim->SetActive(true);
    Offset(playerAnim);
    PlaySound(&gameObject());
    if (engine::Transform* first = transform().GetChild(0)) PlaySound(&first->gameObject());
}

void stuntEnd::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Bike1")) return;
    Offset(playerAnim);
    engine::GameObject* bike = TheBike();
    // Placed before it is switched on, so the bike appears at the landing spot; its rotation is
    // left as it was.
    if (bike && playerAnim) bike->transform().position(playerAnim->transform().position());
    if (bike) bike->SetActive(true);
    if (playerAnim) playerAnim->SetActive(false);
}

void DestroyRing::OnTriggerEnter(engine::Collider& other) {
    // burst_ covers the 0.8 s until removal, when a further collider could still enter and replay
    // the effects.
    if (burst_ || !(other.CompareTag("Bike") || other.CompareTag("Player"))) return;
    burst_ = true;
    engine::Log::Debug("Ring: " + name());
    // Only the meshes and the box are switched off; the object itself must stay active for the
    // sound and particles to play out.
    for (engine::MeshRenderer* mesh : meshes)
        if (mesh) mesh->enabled(false);
    if (engine::Transform* first = transform().GetChild(0))
        if (auto* burst = first->gameObject().GetComponent<engine::ParticleSystem>()) burst->Play();
    if (auto* box = GetComponent<engine::BoxCollider>()) box->enabled(false);
    PlaySound(&gameObject());
    engine().Destroy(&gameObject(), 0.8f);
}

IRONVALE_COMPONENT(Stunt) {
    type.Field("playerAnim", &Stunt::playerAnim);
}
IRONVALE_COMPONENT(stuntEnd) {
    type.Field("playerAnim", &stuntEnd::playerAnim);
}
IRONVALE_COMPONENT(DestroyRing) {
    type.Field("meshes", &DestroyRing::meshes);
}
