/*
 * Runs the player's body as one ordered pass per frame: heading, input, ladder or on-foot
 * movement, death check, camera, animators, then the controller move. The ladder and on-foot
 * branches both write moveDirection, which is applied once near the end. LadderZone fills the
 * ladder fields from its trigger callbacks, and the ladder facing is passed on to playerrotate.
 * Damage and AddHealth change health outside this pass, so death is noticed by a later health
 * check in Update. One audio source carries the loops, the other the hurt, landing and death
 * sounds.
 */
#include "gameplay/player/playercontroller.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/GameManager.h"
#include "core/Statics.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/player/playerrotate.h"
#include "gameplay/weapons/weaponselector.h"

engine::BasicEvent<float> playercontroller::OnHit;

namespace {
// The event is static and outlives any single player, so a reset is registered that replaces it
// with an empty one and drops its listeners.
const bool kOnHitReset = [] {
    engine::ProcessStatics::Register([] { playercontroller::OnHit = engine::BasicEvent<float>(); });
    return true;
}();

// Dividing by a zero length would give NaN, which would spread into the movement; tiny vectors
// therefore become zero.
engine::Vector3 NormalizedOrZero(const engine::Vector3& v) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : engine::Vector3(0);
}

// A source that was switched off (the level's sound stop at the end) stays silent without a warning.
bool Live(const engine::AudioSource* s) {
    return s && s->isActiveAndEnabled();
}

void OneShot(engine::AudioSource* s, const std::shared_ptr<engine::AudioClip>& clip) {
    if (Live(s) && clip) s->PlayOneShot(clip);
}
}  // namespace

void playercontroller::Awake() {
    // A separate object takes the camera's yaw, so the movement axes can be read from it without
    // turning the body.
    reference = engine().CreateGameObject(name() + " reference");
    referenceRef_ = reference;
    controller = GetComponent<engine::CharacterController>();
    rotatescript = GetComponent<playerrotate>();
    inventory = GetComponent<weaponselector>();
    if (weaponroot) weaponanimator = weaponroot->GetComponent<engine::Animator>();
    if (head) headanimator = head->GetComponent<engine::Animator>();
    OnMessage("Damage", [this](const engine::MessageArg& a) { Damage(engine::MessageFloat(a)); });
}

void playercontroller::OnDestroy() {
    // Skipped while the engine is unloading.
    if (engine::GameObject* r = referenceRef_.get(); r && !engine().unloading()) engine().Destroy(r);
}

void playercontroller::Update() {
    if (!controller) return;
    auto& e = engine();
    const auto& in = e.input();
    const float dt = e.time().deltaTime();
    const float now = e.time().time();

    // 1. Forward follows the camera's heading only.
    if (mycamera) reference->transform().rotation(engine::Euler(0, mycamera->eulerAngles().y, 0));
    forward = reference->transform().forward();
    // Forward turned a quarter turn about the vertical: (0,0,1) gives (1,0,0).
    right = engine::Vector3(forward.z, 0, -forward.x);

    // 2. Input and the speed the body actually has.
    const float h = in.GetAxis(Statics::Horizontal);
    const float v = in.GetAxis(Statics::Vertical);
    // Measured in body space before this frame's Move, so z is the forward speed really reached,
    // not the speed asked for.
    localvelocity = transform().InverseTransformDirection(controller->velocity());
    const float planar = std::sqrt(localvelocity.x * localvelocity.x + localvelocity.z * localvelocity.z);
    // Share of the intended speed: 2 units per second at a speed of 4 gives 0.5. The guard covers
    // the first frame, when speed is still 0.
    const float pace = speed > 0 ? planar / speed : 0;
    const bool grounded = controller->isGrounded();

    // A grounded player takes the on-foot branch even inside a ladder zone, which lets it walk
    // away at the foot of the ladder.
    if (climbladder && !grounded && canclimb) {
        // 3. On a ladder.
        airTime = 0;
        StandUp();
        if (pace >= 0.1f)
            LoopFootstep(climbloop);
        else if (Live(myAudioSource))
            myAudioSource->Stop();
        // Held against the ladder's line; height comes from the climb itself.
        engine::Vector3 toLadder = ladderposition - transform().position();
        toLadder.y = 0;
        // Within 0.05 units the pull stops, which also avoids normalizing a zero vector when the
        // player is exactly on the line.
        addVector = glm::length(toLadder) < 0.05f ? engine::Vector3(0) : glm::normalize(toLadder);
        if (rotatescript) {
            rotatescript->climbing = true;
            rotatescript->ladderforward = ladderforward;
        }
        // The climb part is normalized, so any non-zero input climbs at full rate and a negative
        // one climbs down.
        targetDirection = NormalizedOrZero(climbdirection * v) + addVector;
        // Replaces y as well, so fall speed gathered before catching the ladder is dropped.
        moveDirection = targetDirection * climbspeed;
    } else {
        // 4. On foot.
        if (rotatescript) rotatescript->climbing = false;
        // Normalizing keeps a diagonal from being faster than a straight walk; h = 1 and v = 1
        // would otherwise have length 1.41.
        targetDirection = targetVelocity = NormalizedOrZero(right * h + forward * v);
        if (grounded) {
            airTime = 0;
            if (in.GetButtonDown("Crouch")) Crouch();
            canrun = canrun2 = canclimb = !crouching;
            ApplyHeight(crouching ? crouchHeight : normalHeight);
            cameranextposition = crouching ? cameralowposition : camerahighposition;
            // Holding the button is enough, but airborne frames keep pushing nextjump ahead, so
            // the wait of jumpinterval counts from the last frame in the air.
            if (in.GetButton(Statics::Jump) && now > nextjump) {
                // Serves as an upward speed: with the defaults, gravity 20 uses up a speed of 2 in
                // about 0.1 seconds.
                moveDirection.y = jumpHeight;
                nextjump = now + jumpinterval;
                OneShot(myAudioSource, jumpclip);
                SetBoolBoth("jump", true);
                // Crouch toggles, so this stands the player up unless a ceiling blocks it.
                if (crouching) Crouch();
            } else {
                SetBoolBoth("jump", false);
            }
            Footsteps(pace);
        } else {
            airTime += dt;
            moveDirection.y -= gravity * dt;
            nextjump = now + jumpinterval;
            if (Live(myAudioSource)) myAudioSource->Pause();
        }
        // Running needs real forward motion in body space, so backing up or pushing against a wall
        // falls back to the slower speed.
        if (in.GetButton(Statics::interactInput) && canrun && canrun2 && localvelocity.z > 0.5f) {
            speed = runspeed;
            running = true;
        } else {
            speed = crouching ? crouchspeed : normalspeed;
            running = false;
        }
        // With input switched off the horizontal part is zero, while y still carries jump and
        // gravity.
        moveDirection.x = respondstoInput ? targetVelocity.x * speed : 0;
        moveDirection.z = respondstoInput ? targetVelocity.z * speed : 0;
    }

    // 5. Death: reported to the level once; nothing moves afterwards.
    if (hitpoints <= 0) {
        if (!dead_) {
            dead_ = true;
            OneShot(myAudioSource2, deathSound);
            LevelManager* level = LevelManager::Instance();
            // A level already won or lost keeps its status.
            if (!level || !level->outcomeDecided()) GameManager::Instance().GameStatus = "Loose";
            if (level) level->OnLevelCheck();
        }
        return;
    }

    // 6. Camera height.
    if (mycamera) {
        const engine::Vector3 local = mycamera->localPosition();
        // Closes a share of the gap each frame: from 1.75 toward 0.9 at dt 0.02 the share is 0.08,
        // giving 1.682. The clamp stops a frame longer than 0.25 seconds from overshooting.
        cameranewposition = local.y + (cameranextposition - local.y) * engine::Clamp(dt * 4, 0, 1);
        mycamera->localPosition({local.x, cameranewposition, local.z});
    }

    // 7. Animators.
    for (engine::Animator* a : {weaponanimator, headanimator}) {
        if (!a) continue;
        a->SetBool("grounded", grounded);
        a->SetFloat("speed", planar, dampTime, 0.1f);
    }

    // 8. Move.
    if (gameObject().activeInHierarchy()) controller->Move(moveDirection * dt);

    // 9. Leaving and touching the ground.
    const bool nowGrounded = controller->isGrounded();
    // Also sounds when the player walks off an edge, since it depends on losing the ground and not
    // on the jump button.
    if (prevGrounded && !nowGrounded) OneShot(myAudioSource2, jumpclip);
    // A landing is silent while the first source still plays, such as the climb loop, and for 0.8
    // seconds after the last landing sound, so small bumps don't repeat it.
    if (!prevGrounded && nowGrounded && !(myAudioSource && myAudioSource->isPlaying()) && now > nextcheck) {
        OneShot(myAudioSource2, landclip);
        nextcheck = now + 0.8f;
    }

    // 10.
    prevGrounded = nowGrounded;
    // With testing set, health regrows by regen per second up to the maximum: 899 at dt 0.02 would
    // reach 901 and is held at 900.
    if (testing && hitpoints < maxhitpoints) hitpoints = std::min(hitpoints + regen * dt, maxhitpoints);
}

// Chooses the loop from speed, which at this point is still last frame's value, the one pace was
// divided by.
void playercontroller::Footsteps(float pace) {
    if (!Live(myAudioSource)) return;
    if (pace < 0.1f) {
        myAudioSource->Pause();
        return;
    }
    const auto& clip = myAudioSource->clip;
    // Exact comparison works because Update assigns speed straight from these same settings.
    if (speed == runspeed) {
        if (clip == walkloop || clip == crouchloop) LoopFootstep(runloop);
    } else if (speed != crouchspeed) {
        LoopFootstep(walkloop);
    } else if (clip == walkloop || clip == runloop) {
        LoopFootstep(crouchloop);
    }
    // Needed when the clip is already the right one but was paused by standing still or being
    // airborne.
    if (!myAudioSource->isPlaying()) {
        myAudioSource->loop = true;
        myAudioSource->Play();
    }
}

// Can be called every frame: a clip that is already playing carries on without a restart.
void playercontroller::LoopFootstep(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!Live(myAudioSource) || !clip) return;
    if (myAudioSource->clip != clip) {
        // A new clip starts from its beginning.
        myAudioSource->Stop();
        myAudioSource->clip = clip;
    }
    myAudioSource->loop = true;
    if (!myAudioSource->isPlaying()) myAudioSource->Play();
}

void playercontroller::SetBoolBoth(const char* name, bool value) {
    if (weaponanimator) weaponanimator->SetBool(name, value);
    if (headanimator) headanimator->SetBool(name, value);
}

void playercontroller::ApplyHeight(float height) {
    if (!controller) return;
    // Half the height as centre keeps the capsule's bottom at the object's origin: height 2
    // centres at 1, height 1 at 0.5.
    controller->height(height);
    controller->center({0, height * 0.5f, 0});
}

// Only toggles the state; the grounded branch of Update then applies the height, camera target and
// run flags.
void playercontroller::Crouch() {
    // A ceiling within reach keeps a crouched player down (and a standing one up).
    if (engine::Physics::Raycast(transform().position(), engine::kUp, 2.2f, mask,
                                 engine::QueryTriggerInteraction::Ignore))
        return;
    crouching = !crouching;
}

// Applies height, camera target and flags itself, because the grounded branch that normally does
// so is not run on a ladder. Unlike Crouch it makes no ceiling test.
void playercontroller::StandUp() {
    if (!crouching) return;
    crouching = false;
    canrun = canrun2 = canclimb = true;
    ApplyHeight(normalHeight);
    cameranextposition = camerahighposition;
}

// ---------------------------------------------------------------- health

void playercontroller::Damage(float damage) {
    if (DamageParticals) DamageParticals->Play();
    if (recoilCamera) recoilCamera->SendMessage("dorecoil", damage / 3);
    // Decided on the health before this hit, and skipped while the first source is playing.
    if (!(myAudioSource && myAudioSource->isPlaying()) && hitpoints >= 0 && hurtsounds.size() >= 2 &&
        Live(myAudioSource2)) {
        auto& random = engine().random();
        // Slot 0 holds the clip played last, so drawing from 1 upward avoids an immediate repeat;
        // with two clips they alternate.
        const size_t a = static_cast<size_t>(random.Range(1, static_cast<int>(hurtsounds.size())));
        myAudioSource2->pitch = 0.9f + random.value() * 0.1f;
        OneShot(myAudioSource2, hurtsounds[a]);
        std::swap(hurtsounds[a], hurtsounds[0]);
    }
    hitpoints -= damage;
    // The bar shows a share of the maximum, 450 of 900 filling half, and is empty at zero or
    // below.
    if (LevelManager* level = LevelManager::Instance())
        if (engine::Image* bar = level->Game_Elements.healthBar)
            bar->fillAmount(hitpoints > 0 ? hitpoints / maxhitpoints : 0);
    RaiseHit();
}

void playercontroller::AddHealth(int amount) {
    hitpoints += static_cast<float>(amount);
    RaiseHit();
}

void playercontroller::RaiseHit() {
    if (OnHit.listenerCount() > 0) OnHit.Invoke(hitpoints / 100);
}

// The settings and scene references are registered here by name; the run-time fields are left out
// and start from their initializers.
IRONVALE_COMPONENT(playercontroller) {
    type.Field("respondstoInput", &playercontroller::respondstoInput);
    type.Field("normalspeed", &playercontroller::normalspeed).Field("runspeed", &playercontroller::runspeed);
    type.Field("crouchspeed", &playercontroller::crouchspeed)
        .Field("jumpHeight", &playercontroller::jumpHeight);
    type.Field("jumpinterval", &playercontroller::jumpinterval)
        .Field("nextjump", &playercontroller::nextjump);
    type.Field("gravity", &playercontroller::gravity).Field("normalHeight", &playercontroller::normalHeight);
    type.Field("crouchHeight", &playercontroller::crouchHeight);
    type.Field("camerahighposition", &playercontroller::camerahighposition);
    type.Field("cameralowposition", &playercontroller::cameralowposition);
    type.Field("climbspeed", &playercontroller::climbspeed)
        .Field("maxhitpoints", &playercontroller::maxhitpoints);
    type.Field("hitpoints", &playercontroller::hitpoints).Field("testing", &playercontroller::testing);
    type.Field("regen", &playercontroller::regen).Field("dampTime", &playercontroller::dampTime);
    type.Field("mask", &playercontroller::mask);
    type.Field("mycamera", &playercontroller::mycamera)
        .Field("recoilCamera", &playercontroller::recoilCamera);
    type.Field("weaponroot", &playercontroller::weaponroot).Field("head", &playercontroller::head);
    type.Field("myAudioSource", &playercontroller::myAudioSource);
    type.Field("myAudioSource2", &playercontroller::myAudioSource2);
    type.Field("walkloop", &playercontroller::walkloop).Field("runloop", &playercontroller::runloop);
    type.Field("crouchloop", &playercontroller::crouchloop).Field("climbloop", &playercontroller::climbloop);
    type.Field("jumpclip", &playercontroller::jumpclip).Field("landclip", &playercontroller::landclip);
    type.Field("deathSound", &playercontroller::deathSound)
        .Field("hurtsounds", &playercontroller::hurtsounds);
    type.Field("DamageParticals", &playercontroller::DamageParticals);
    type.Operation("Damage", &playercontroller::Damage).Operation("AddHealth", &playercontroller::AddHealth);
}
