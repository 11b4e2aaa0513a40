/*
 * Runs a dive in one direction only: free fall, open parachute, landed. Each frame Update reads
 * the stick into x and y, then Dive or Glide turns them into forces, animation and steering and
 * casts a ray down for the ground. ParaOpenBtnPressed is the single way from the first state to
 * the second, and Landed ends the updates. EnemySkyDiver shares all of this but replaces the input
 * and the landing. ParachuteCloth separately changes the body's drag while it is enabled.
 */
#include "gameplay/sequences/SkyDiver.h"

#include <cmath>

#include "core/GameManager.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scenedata/registry.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/objectives/LevelObjective.h"

engine::GameObject* SkyDiver::Pick(const std::vector<engine::GameObject*>& models) const {
    // The selection counts from 1. With three models, 1 gives the first and 3 the last, while 0 or
    // 4 gives null, which callers must expect.
    const int32_t n = GameManager::Instance().selectedChractor;
    if (n < 1 || n > static_cast<int32_t>(models.size())) return nullptr;
    return models[static_cast<size_t>(n - 1)];
}

void SkyDiver::Awake() {
    constForce = GetComponent<engine::ConstantForce>();
    rb = GetComponent<engine::Rigidbody>();
    anim = GetComponent<engine::Animator>();
    diver = Pick(Divers);
    if (diver) diver->SetActive(true);
    // -1793 is the bitwise complement of 1792, which is 256 + 512 + 1024, so bits 8, 9 and 10 are
    // clear and the rest are set.
    ignoreGroundCheckLayers = -1793;
}

void SkyDiver::Start() {
    // Until this runs, one second in, camHandler is null and Turn does nothing, so the diver falls
    // without steering.
    Invoke("TakeCamera", 1.0f, Guard(this, [](SkyDiver& d) {
               d.camHandler = CameraManager::Instance();
               if (!d.camHandler) return;
               d.camHandler->isController = true;
               d.camHandler->isSmoothFollow = false;
               d.camHandler->ChangeState("Dive");
           }));
}

void SkyDiver::ReadInput() {
    const auto& in = engine().input();
    x = in.GetAxis("Joystick Move X");
    y = in.GetAxis("Joystick Move Y");
}

void EnemySkyDiver::ReadInput() {
    // With a zero stick an enemy gets no forward push, yet its ground checks still open the
    // parachute and land it.
    x = y = 0;
}

void SkyDiver::Update() {
    if (landed_) return;
    const float dt = engine().time().deltaTime();
    // Must come before Dive and Glide, which both work from x and y.
    ReadInput();
    if (curSate == DiveState::dive)
        Dive(dt);
    else
        Glide(dt);
    GrowParachute(dt);
}

void SkyDiver::Dive(float dt) {
    // Only a forward push counts; pulling back gives 0, not a brake.
    moveAmount = engine::Clamp(y, 0, 1);
    if (anim) anim->SetFloat("vertical", moveAmount, 0.2f, dt);
    if (constForce) {
        // This part follows the body's own axes, the next one the world's. Half stick gives 200
        // forward, and an upright body is pulled down by 300 plus the default 900.
        constForce->relativeForce(engine::kForward * (400 * moveAmount) - engine::kUp * 300.0f);
        constForce->force(engine::Vector3(0, -ParachuteSpeed, 0));
    }
    Turn(dt);
    diveGroundCheck = GroundWithin(diveGroundDis);
    if (diveGroundCheck) {
        engine::Log::Debug("Sky-dive: " + name() + "'s parachute opens by itself");
        ParaOpenBtnPressed();
    }
}

void SkyDiver::Glide(float dt) {
    const float a = engine::Clamp(y, 0, 1);
    if (diver) {
        // The tilt is measured from the pose saved when the parachute opened, so it does not build
        // up: full stick leans the model 30 degrees, and a released one brings it back.
        const engine::Vector3 wanted = baseRotation + engine::Vector3(30 * a, 0, 0);
        const engine::Vector3 now = diver->transform().localEulerAngles();
        // At a frame of 0.02 s the model covers 6% of the remaining angle. The clamp keeps a frame
        // longer than a third of a second from overshooting.
        const float f = engine::Clamp(dt * 3, 0, 1);
        diver->transform().localEulerAngles({engine::LerpAngle(now.x, wanted.x, f),
                                             engine::LerpAngle(now.y, wanted.y, f),
                                             engine::LerpAngle(now.z, wanted.z, f)});
    }
    if (anim) anim->SetFloat("vertical", a, 0.2f, dt);
    if (constForce) {
        constForce->force(engine::Vector3(0, -ParachuteSpeed, 0));
        constForce->relativeForce(engine::kForward * (500 * a) - engine::kUp * 80.0f);
    }
    Turn(dt);
    parachuteGroundCheck = GroundWithin(parachuteGroundDis);
    // Once the level is decided, reaching the ground no longer counts as a landing, so the
    // objective is not taken off after the end.
    if (parachuteGroundCheck && !GameManager::Instance().isLevelWinOrLose) Landed();
}

void SkyDiver::Landed() {
    landed_ = true;
    GameManager::Instance().isLevelWinOrLose = true;
    // A kinematic body no longer answers to the forces that are still set on it.
    if (rb) rb->isKinematic(true);
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    // Taken off before LevelCheck, which has to see the new count.
    level->Objectives -= 1;
    // Down on the ground but not in the landing zone: a zone still waiting was missed, which loses
    // the level; without one the landing was the objective and the level checks its count.
    if (engine().FindObjectOfType<FinishCollider>()) {
        engine::Log::Debug("Sky-dive: landed outside the landing zone");
        level->LevelFailed();
    } else {
        engine::Log::Debug("Sky-dive: landed");
        level->LevelCheck();
    }
}

// An enemy only comes to rest; the objectives and the level's result stay as they are.
void EnemySkyDiver::Landed() {
    landed_ = true;
    if (rb) rb->isKinematic(true);
}

void SkyDiver::Turn(float dt) {
    if (!camHandler || !rb) return;
    const engine::Camera* cam = camHandler->mainCamera();
    const engine::Transform& view = cam ? cam->transform() : camHandler->transform();
    // The stick is read relative to the camera: up means away from the viewer. Dropping the height
    // keeps the turn level even when the camera looks down.
    engine::Vector3 dir = view.forward() * y + view.right() * x;
    dir.y = 0;
    // With the stick released the diver keeps its own heading, which also levels the body.
    if (glm::length(dir) < 1e-6f) {
        dir = transform().forward();
        dir.y = 0;
    }
    // A body pointing straight up or down has no heading, and normalizing a zero vector would give
    // invalid numbers.
    if (glm::length(dir) < 1e-6f) return;
    const engine::Quaternion look = engine::LookRotation(glm::normalize(dir), engine::kUp);
    rb->rotation(engine::Slerp(rb->rotation(), look, dt * 5));
}

// In spite of its name, ignoreGroundCheckLayers holds the layers the ray can hit; those with a
// clear bit are passed over.
bool SkyDiver::GroundWithin(float distance) const {
    // Triggers (the landing zone among them) are not ground.
    return engine::Physics::Raycast(transform().position(), -engine::kUp, distance, ignoreGroundCheckLayers,
                                    engine::QueryTriggerInteraction::Ignore);
}

void SkyDiver::ParaOpenBtnPressed() {
    // The button and the automatic opening can both call this; the second call changes nothing.
    if (curSate != DiveState::dive) return;
    if (cloudParticles) cloudParticles->Stop();
    if (anim) anim->SetTrigger("Para");
    curSate = DiveState::parachute;
    // Saved before the first Glide, which tilts the model from this pose.
    if (diver) baseRotation = diver->transform().localEulerAngles();
    if (ParaOpenBtn) ParaOpenBtn->SetActive(false);
    parachute_ = Pick(Parachute);
    if (parachute_) {
        parachute_->SetActive(true);
        parachute_->transform().localScale(engine::Vector3(0.3f));
    }
    if (h1) h1->SetActive(true);
    if (h2) h2->SetActive(true);
}

void SkyDiver::GrowParachute(float dt) {
    if (!parachute_) return;
    const float s = parachute_->transform().localScale().x;
    if (s >= 1) return;
    // Starting at 0.3, a frame of 0.02 s gives 0.3 + 0.7 * 0.06 = 0.342, and each later step is
    // smaller.
    float next = engine::Lerp(s, 1.0f, engine::Clamp(dt * 3, 0, 1));
    // Such steps only creep up on 1, so the last thousandth is closed at once and the growing
    // stops.
    if (1 - next < 1e-3f) next = 1;
    parachute_->transform().localScale(engine::Vector3(next));
}

void SkyDiver::Die() {
    engine::Log::Debug("Sky-dive: crashed");
    if (LevelManager* level = LevelManager::Instance()) level->LevelFailed();
}

void ParachuteCloth::OnEnable() {
    body_ = GetComponentInParent<engine::Rigidbody>();
    if (!body_) return;
    // The old drag must be saved before it is overwritten, since OnDisable puts this value back.
    bodyDrag_ = body_->drag();
    body_->drag(drag);
}

void ParachuteCloth::OnDisable() {
    // With no rigidbody found among the parents, there is nothing to restore.
    if (body_) body_->drag(bodyDrag_);
    body_ = nullptr;
}

IRONVALE_COMPONENT(ParachuteCloth) {
    type.Field("drag", &ParachuteCloth::drag);
}

IRONVALE_ENUM_AS(SkyDiver::DiveState, "DiveState") {
    type.Value("dive", SkyDiver::DiveState::dive).Value("parachute", SkyDiver::DiveState::parachute);
}

IRONVALE_COMPONENT(SkyDiver) {
    type.Field("diveGroundDis", &SkyDiver::diveGroundDis)
        .Field("parachuteGroundDis", &SkyDiver::parachuteGroundDis)
        .Field("ParaOpenBtn", &SkyDiver::ParaOpenBtn)
        .Field("cloudParticles", &SkyDiver::cloudParticles)
        .Field("Divers", &SkyDiver::Divers)
        .Field("Parachute", &SkyDiver::Parachute)
        .Field("h1", &SkyDiver::h1)
        .Field("h2", &SkyDiver::h2)
        .Field("ParachuteSpeed", &SkyDiver::ParachuteSpeed)
        .Field("curSate", &SkyDiver::curSate)
        .Operation("ParaOpenBtnPressed", &SkyDiver::ParaOpenBtnPressed)
        .Operation("Die", &SkyDiver::Die);
}

IRONVALE_COMPONENT(EnemySkyDiver) {
    type.Base<SkyDiver>();
}
