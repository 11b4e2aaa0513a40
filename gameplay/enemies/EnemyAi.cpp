/*
 * Runs two kinds of enemy that shoot at the player by raycast and deliver damage as a "Damage"
 * message sent up from the object hit. EnemyAi works through a coroutine that aims, waits and
 * fires, and its own Damage method leads to death, a delayed report and removal.
 * EnemyAgentAIScript decides anew every frame from its distance to the player whether to walk or
 * stop, then lets Attack fire on a separate timer. Its Die only sets a flag and tells others; the
 * next Update stops the agent and schedules the removal. Both share the ray helper, which skips
 * the shooter's own colliders.
 */
#include "gameplay/enemies/EnemyAi.h"

#include "core/EventManager.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/navigation.h"
#include "engine/renderer.h"
#include "engine/scenedata/clone.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "gameplay/enemies/EnemyHealth.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/minimap/MiniMap.h"
#include "gameplay/objectives/LevelsScript.h"
#include "gameplay/weapons/AutoAim.h"

namespace {
void SetBool(engine::Animator* a, const char* name, bool on) {
    if (a) a->SetBool(name, on);
}

// The nearest solid hit along the ray that is not part of `self` (trigger zones do not stop shots).
bool RaycastOthers(const engine::GameObject& self, const engine::Vector3& origin, const engine::Vector3& dir,
                   float length, engine::RaycastHit& out) {
    // Returns the first hit that passes the test, so it depends on RaycastAll giving the hits
    // nearest first.
    for (const engine::RaycastHit& h :
         engine::Physics::RaycastAll(origin, dir, length, engine::Physics::DefaultRaycastLayers,
                                     engine::QueryTriggerInteraction::Ignore)) {
        if (h.gameObject() && h.gameObject()->transform().IsChildOf(self.transform())) continue;
        out = h;
        return true;
    }
    return false;
}
}  // namespace

void FaceMainCamera(engine::GameObject* canvas) {
    if (!canvas) return;
    if (engine::Camera* cam = engine::Camera::main()) canvas->transform().LookAt(cam->transform().position());
}

// ---------------------------------------------------------------- EnemyAi

void EnemyAi::Awake() {
    // Lets shots reach this enemy by message name, without the sender knowing its type.
    OnMessage("Damage", [this](const engine::MessageArg& a) { Damage(engine::MessageFloat(a)); });
}

void EnemyAi::Start() {
    myTransform = &transform();
    // The hit points at this moment count as a full health bar.
    starting_HP = hitPoints;
    if (!animator) animator = GetComponentInChildren<engine::Animator>();
    LevelManager* m = LevelManager::Instance();
    target = m ? m->PlayerMain : nullptr;
    // The copy must hang below this enemy before the FillBAR search that follows, because that
    // search looks through the children and is what finds the new bar and its canvas.
    if (m && m->EnemyHealthCanves) {
        engine::GameObject* copy = engine::CloneObject(*m->EnemyHealthCanves, &gameObject());
        copy->transform().localPosition({0, 2.4f, 0});
        copy->SetActive(true);
    }
    if (auto* bar = GetComponentInChildren<FillBAR>()) {
        healthFillHUD = bar->GetComponent<engine::Image>();
        if (auto* canvas = bar->GetComponentInParent<EnemyHealthCanves>())
            HealthCanves = &canvas->gameObject();
    }
    StartCoroutine(CombatLoop());
}

void EnemyAi::Update() {
    FaceMainCamera(HealthCanves);
}

engine::Routine EnemyAi::CombatLoop() {
    auto& random = engine().random();
    while (true) {
        // Without a target the huge distance fails the range test, so the loop idles and looks
        // again each second.
        distance = target ? engine::Distance(target->transform().position(), transform().position()) : 1e30f;
        // The loop goes on after death until the object is destroyed; isDie sends it to the idle
        // branch, which keeps the attack animation off.
        if (target && distance <= RemainingDistance && !isDie) {
            // The gunman stays upright and turns about its vertical axis; its shot leaves from its
            // muzzle height along the line to the aim point taken now.
            const engine::Vector3 at = target->transform().position() + engine::Vector3(0, kAimHeight, 0);
            const engine::Vector3 here = transform().position();
            transform().LookAt(engine::Vector3(at.x, here.y, at.z));
            aimDirection_ = at - (here + engine::Vector3(0, kMuzzleHeight, 0));
            // The direction is fixed before this wait, so the shot goes to where the player stood
            // 0.4 to 2.4 seconds earlier. A player who keeps moving can step out of its line.
            co_await engine::WaitForSeconds(random.Range(0.0f, 2.0f));
            SetBool(animator, "Attack", true);
            co_await engine::WaitForSeconds(0.4f);
            // Both flags are read after the waits because the enemy may have died meanwhile.
            // Attempts come about 1.7 to 3.7 seconds apart while the target stays in range, but
            // ishit blocks firing for 4, so at least one attempt passes between two shots.
            if (!isDie && !ishit) Shoot();
            if (muzzleFlash) muzzleFlash->enabled(true);
            co_await engine::WaitForSeconds(0.3f);
            if (muzzleFlash) muzzleFlash->enabled(false);
            SetBool(animator, "Attack", false);
            co_await engine::WaitForSeconds(1.0f);
        } else {
            SetBool(animator, "Attack", false);
            co_await engine::WaitForSeconds(1.0f);
        }
    }
}

void EnemyAi::Shoot() {
    // Here ishit means that the gunman has just fired. It is set before the ray is cast, so a miss
    // costs the same 4 seconds as a hit.
    ishit = true;
    Invoke("ClearHit", 4.0f, [this] { ishit = false; });
    if (auto* source = GetComponent<engine::AudioSource>(); source && firesound)
        source->PlayOneShot(firesound);
    const float length = glm::length(aimDirection_);
    // A direction of almost no length cannot be normalized; the division below would give unusable
    // values.
    if (length < 1e-4f) return;
    const engine::Vector3 muzzle = transform().position() + engine::Vector3(0, kMuzzleHeight, 0);
    if (!RaycastOthers(gameObject(), muzzle, aimDirection_ / length, rayLength, hit)) return;
    engine::Log::Debug("Player hited by enemy Side " + hit.gameObject()->name());
    // Whatever the ray meets first gets the message, so cover takes the shot. Sending it upwards
    // lets a collider on a child part reach a handler on its parent.
    hit.gameObject()->SendMessageUpwards("Damage", 20.0f);
}

void EnemyAi::Damage(float damage) {
    // Hits on a body that is still waiting for removal are ignored, so the death steps below run
    // once.
    if (isDie) return;
    hitPoints -= damage;
    // With 100 points at the start, a hit of 20 leaves the bar at 0.8. The test on starting_HP
    // prevents a division by zero.
    if (healthFillHUD && starting_HP > 0) healthFillHUD->fillAmount(hitPoints / starting_HP);
    if (hitPoints > 0) return;
    if (HealthCanves) HealthCanves->SetActive(false);
    if (auto* source = GetComponent<engine::AudioSource>(); source && die) source->PlayOneShot(die);
    SetBool(animator, "Die", true);
    SetBool(animator, "Attack", false);
    // Set before the event and the message go out, so a handler that deals damage to this enemy
    // again returns at once.
    isDie = true;
    engine::Log::Debug("Enemy down: " + name());
    // The body stays for two more seconds, so it is dropped as an aiming target now and not at
    // removal.
    SetAutoAim::Forget(gameObject());
    // Kill-count quest steps listen for the event, what the level hooked on this enemy for the message.
    EventManager::TriggerEvent("EnemyKilled");
    gameObject().SendMessage("OnDeath");
    // The wave script hears of the death only after this delay, when the body also disappears.
    // Listeners of the event and the message hear at once.
    Invoke("ReportDeath", 2.0f, [this] { ReportDeath(); });
}

void EnemyAi::ReportDeath() {
    if (LevelsScript* waves = LevelsScript::Instance()) waves->OnEnemyDie();
    // The marker is looked up by the enemy's object, so it goes before the object is destroyed.
    if (LevelManager* m = LevelManager::Instance(); m && m->minimap) m->minimap->RemoveMarker(&gameObject());
    engine().Destroy(&gameObject());
}

// ---------------------------------------------------------------- EnemyAgentAIScript

void EnemyAgentAIScript::Start() {
    // Looked up once. Distances and shots use this player, while walking and facing use Target,
    // which the scene may set to something else.
    player = engine().FindGameObjectWithTag("Player");
    // A walker placed without a target of its own goes for the player.
    if (!Target && player) Target = &player->transform();
    if (!anim) anim = GetComponentInChildren<engine::Animator>();
    if (!navMesh) navMesh = GetComponent<engine::NavMeshAgent>();
}

// Leaves the animation, the agent and the removal to the next Update. Repeated calls do nothing,
// so OnDeath is sent once.
void EnemyAgentAIScript::Die() {
    if (IsDie) return;
    engine::Log::Debug("Enemy down: " + name());
    IsDie = true;
    gameObject().SendMessage("OnDeath");
    SetAutoAim::Forget(gameObject());
}

void EnemyAgentAIScript::AgentSpeed(float s) {
    // Halting is done by speed alone: at 0 the path is kept, and a later call with a higher speed
    // lets the agent carry on.
    if (navMesh) navMesh->speed(s);
}

void EnemyAgentAIScript::WalkToTarget() {
    if (!navMesh || !Target) return;
    // Re-planning every frame would keep the path pending; plan again only when the target moved.
    const engine::Vector3 goal = Target->position();
    if (!navMesh->hasPath() && !navMesh->pathPending()) {
        navMesh->SetDestination(goal);
    } else if (engine::Distance(navMesh->destination(), goal) > 0.5f) {
        // A goal that has shifted 0.3 units keeps the present path; one that has shifted 0.6 gets
        // a new one.
        navMesh->SetDestination(goal);
    }
}

void EnemyAgentAIScript::Update() {
    if (IsDie) {
        SetBool(anim, "Walk", false);
        SetBool(anim, "Stop", true);
        AgentSpeed(0);
        // This branch runs every frame until the body goes, so the flag makes sure the 15-second
        // removal is requested once.
        if (!removalScheduled_) {
            removalScheduled_ = true;
            engine::Log::Debug(std::string("Value of Is Die : ") + (IsDie ? "True" : "False"));
            engine().Destroy(&gameObject(), 15.0f);
        }
        return;
    }
    // With no living player everything below is skipped, and the agent keeps the speed it had.
    if (!player || !player->IsAlive()) return;
    distance = engine::Distance(player->transform().position(), transform().position());
    if (Target) transform().LookAt(Target->position());
    // With the default distances a player 60 units away is approached and one at exactly 30
    // already counts as close. Beyond 100 this branch plans no walk.
    if (distance <= WalkingDistance && distance > StopingDistance && !IsAttacking) {
        SetBool(anim, "Stop", false);
        SetBool(anim, "Walk", true);
        WalkToTarget();
        AgentSpeed(kAgentSpeed);
    } else if (distance <= StopingDistance && !IsAttacking) {
        SetBool(anim, "Walk", false);
        SetBool(anim, "run", false);
        SetBool(anim, "Stop", true);
        IsAttacking = true;
        AgentSpeed(0);
        engine::Log::Debug(" agent Stop ");
    } else if (distance <= StopingDistance && IsAttacking) {
        SetBool(anim, "Walk", false);
        SetBool(anim, "Stop", true);
        AgentSpeed(0);
        IsAttacking = false;
    } else if (distance > StopingDistance && IsAttacking) {
        SetBool(anim, "Walk", true);
        SetBool(anim, "Stop", false);
        AgentSpeed(kAgentSpeed);
    }
    if (distance > WalkingDistance) AgentSpeed(kAgentSpeed);
    // Runs last because it relies on the distance measured above in the same frame.
    Attack(engine().time().deltaTime());
}

void EnemyAgentAIScript::Attack(float dt) {
    // The stop state flips every frame while the player stays close, so the shots keep their own
    // interval.
    nextShot_ -= dt;
    // The timer also runs down while the player is far away, so a walker that has been out of
    // range long enough fires as soon as it gets close.
    if (distance > StopingDistance || nextShot_ > 0) return;
    // Restarted before the line of sight is tested, so a blocked attempt also uses up the
    // interval, 1.5 seconds by default.
    nextShot_ = attackInterval;
    const engine::Vector3 eye = transform().position() + engine::Vector3(0, EnemyAi::kMuzzleHeight, 0);
    const engine::Vector3 to =
        player->transform().position() + engine::Vector3(0, EnemyAi::kAimHeight, 0) - eye;
    const float d = glm::length(to);
    if (d < 1e-4f) return;
    engine::RaycastHit h;
    // The ray runs one unit past the aim point so that it does not end just short of the player's
    // collider.
    if (!RaycastOthers(gameObject(), eye, to / d, d + 1.0f, h)) return;
    // Only a clear line to the player hurts it; cover takes the shot.
    if (!h.gameObject()->transform().IsChildOf(player->transform())) return;
    engine::Log::Debug("Player hited by enemy Side " + h.gameObject()->name());
    h.gameObject()->SendMessageUpwards("Damage", attackDamage);
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(EnemyAi) {
    type.Field("RemainingDistance", &EnemyAi::RemainingDistance)
        .Field("muzzleFlash", &EnemyAi::muzzleFlash)
        .Field("hitPoints", &EnemyAi::hitPoints)
        .Field("speed", &EnemyAi::speed)
        .Field("rayLength", &EnemyAi::rayLength)
        .Field("firesound", &EnemyAi::firesound)
        .Field("fireFxRandPitch", &EnemyAi::fireFxRandPitch)
        .Field("animator", &EnemyAi::animator)
        .Field("die", &EnemyAi::die);
    type.Operation("Damage", &EnemyAi::Damage);
}

IRONVALE_COMPONENT(EnemyAgentAIScript) {
    type.Field("anim", &EnemyAgentAIScript::anim)
        .Field("navMesh", &EnemyAgentAIScript::navMesh)
        .Field("WalkingDistance", &EnemyAgentAIScript::WalkingDistance)
        .Field("StopingDistance", &EnemyAgentAIScript::StopingDistance)
        .Field("Target", &EnemyAgentAIScript::Target)
        .Field("speed", &EnemyAgentAIScript::speed)
        .Field("attackDamage", &EnemyAgentAIScript::attackDamage)
        .Field("attackInterval", &EnemyAgentAIScript::attackInterval);
    type.Operation("Die", &EnemyAgentAIScript::Die);
}
