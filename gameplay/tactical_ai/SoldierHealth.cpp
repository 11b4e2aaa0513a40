/*
 * Carries a hit from a collider to the soldier's health, and drives the soldier's behaviour.
 * HitBox scales a shot and sends it up as "Damage"; SoldierHealth subtracts it, alerts the
 * SoldierAgent and, at zero, runs the death steps once. The agent is a state machine stepped by
 * Update: it patrols until it sees the player or is hit, may run to cover, then engages until it
 * loses sight for too long. Its own shots go out as the same "Damage" message. Dead is final, and
 * OnDeath is what sets it.
 */
#include "gameplay/tactical_ai/SoldierHealth.h"

#include <cmath>
#include <cstdio>

#include "core/EventManager.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/navigation.h"
#include "engine/physics/physics.h"
#include "engine/scenedata/registry.h"
#include "gameplay/enemies/EnemyHealth.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/minimap/MiniMap.h"
#include "gameplay/objectives/EnemiesManager.h"
#include "gameplay/weapons/AutoAim.h"

// ---------------------------------------------------------------- SoldierHealth

void SoldierHealth::Awake() {
    OnMessage("Damage", [this](const engine::MessageArg& a) { Damage(engine::MessageFloat(a)); });
}

void SoldierHealth::Damage(float amount) {
    // The dead_ test keeps hits on a body waiting to be removed from starting a second death. Zero
    // and negative amounts are refused, so damage cannot heal.
    if (dead_ || invincible || amount <= 0) return;
    health -= amount;
    if (auto* bar = GetComponent<EnemyHealthFiller>()) bar->DamageHealthBar();
    // Runs even for the killing hit; Die comes after it, so OnDeath has the last word on the
    // agent's state.
    if (auto* agent = GetComponent<SoldierAgent>()) agent->OnHit();
    if (health <= 0) Die();
}

void SoldierHealth::PlayDeathAnimation() {
    if (auto* agent = GetComponent<engine::NavMeshAgent>()) agent->isStopped(true);
    if (auto* soldier = GetComponent<SoldierAgent>()) soldier->OnDeath();
    // The ragdoll no longer takes hits.
    for (auto* c : gameObject().GetComponentsInChildren<engine::Collider>()) c->enabled(false);
    if (auto* anim = GetComponentInChildren<engine::Animator>()) anim->Play("Die");
}

void SoldierHealth::Die() {
    // dead_ stays false on this way out, so a later hit can still bring the soldier down.
    if (!enabled()) return;
    // Set before the events and messages below, so any damage they cause is turned away.
    dead_ = true;
    engine::Log::Debug("Enemy down: " + name());
    if (auto* cloak = GetComponentInChildren<InvincibilityCloak>())
        cloak->StartBlinkingDeath(timeUntilBodyIsDestroyedAfterDeath);
    if (auto* drops = GetComponent<PickupSpawner>()) drops->Spawn(transform());
    PlayDeathAnimation();
    SetAutoAim::Forget(gameObject());
    LevelManager* m = LevelManager::Instance();
    if (m && m->minimap) m->minimap->RemoveMarker(&gameObject());
    if (m) m->EnemyDeathVoiceOver();
    // Kill-count quest steps listen for the event, what the level hooked on this soldier for the message.
    EventManager::TriggerEvent("EnemyKilled");
    gameObject().SendMessage("OnDeath");
    if (GroupManager* task = EnemiesManager::FirstIndividualOfCurrentLevel()) task->OnEnemyDie(&gameObject());
    if (m) {
        // The count must drop before LevelCheck looks at it.
        m->Objectives -= 1;
        m->LevelCheck();
    }
    enabled(false);
    // The body stays for the death animation, 5 seconds by default, the same span the cloak was
    // given for its blinking.
    engine().Destroy(&gameObject(), timeUntilBodyIsDestroyedAfterDeath);
}

// ---------------------------------------------------------------- HitBox

void HitBox::Awake() {
    // A shot's "ApplyDamage" stops at the collider it hit; the body above hears it as "Damage", the
    // message explosions send it too, so every kind of health takes both the same way.
    OnMessage("ApplyDamage", [this](const engine::MessageArg& a) {
        // The shot arrives as a whole number and leaves as a float: 25 with a multiplier of 1.5
        // becomes 37.5.
        const float amount = static_cast<float>(engine::MessageInt(a)) * damageMultiplier;
        // The parent serves only for the name in the log; the message itself starts at this object
        // and climbs.
        const engine::GameObject* body = gameObject().Parent() ? gameObject().Parent() : &gameObject();
        char line[160];
        std::snprintf(line, sizeof line, "%s hit for %g", body->name().c_str(), amount);
        engine::Log::Debug(line);
        gameObject().SendMessageUpwards("Damage", amount);
    });
}

// ---------------------------------------------------------------- SoldierAgent

void SoldierAgent::Start() {
    agent_ = GetComponent<engine::NavMeshAgent>();
    animator_ = GetComponentInChildren<engine::Animator>();
    LevelManager* m = LevelManager::Instance();
    // Looked up once, and it may stay null; CanSeePlayer and Engage test for that before they use
    // it.
    player_ = m && m->PlayerMain ? m->PlayerMain : engine().FindGameObjectWithTag("Player");
}

engine::Vector3 SoldierAgent::Eye() const {
    return transform().position() + engine::Vector3(0, eyeHeight, 0);
}

engine::Vector3 SoldierAgent::PlayerChest() const {
    // Does not test player_, so callers must have done so.
    return player_->transform().position() + engine::Vector3(0, 1.0f, 0);
}

bool SoldierAgent::CanSeePlayer() const {
    if (!player_ || !player_->activeInHierarchy()) return false;
    const engine::Vector3 to = PlayerChest() - Eye();
    const float d = glm::length(to);
    // The lower limit also protects the division by d below.
    if (d > sightRange || d < 1e-4f) return false;
    // An alerted soldier sees all round; only an unaware one is bound to its field of view.
    if (!alerted_) {
        const engine::Vector3 flat = glm::normalize(engine::Vector3(to.x, 0, to.z));
        const engine::Vector3 ahead = transform().forward();
        // With 140 degrees the half angle is 70 and its cosine about 0.34. A player 60 degrees off
        // gives 0.5 and passes; one 80 degrees off gives 0.17 and does not. Both directions are
        // flattened, so height plays no part.
        const float cosHalf = std::cos(glm::radians(fieldOfView * 0.5f));
        if (glm::dot(flat, glm::normalize(engine::Vector3(ahead.x, 0, ahead.z))) < cosHalf) return false;
    }
    // The first solid thing on the line of sight, other than the soldier itself, must be the player.
    for (const engine::RaycastHit& h :
         engine::Physics::RaycastAll(Eye(), to / d, d + 1.0f, engine::Physics::DefaultRaycastLayers,
                                     engine::QueryTriggerInteraction::Ignore)) {
        engine::GameObject* g = h.gameObject();
        // The answer comes from the first hit that is not the soldier's own, so this depends on
        // hits coming nearest first.
        if (!g || g->transform().IsChildOf(transform())) continue;
        return g->transform().IsChildOf(player_->transform());
    }
    return false;
}

CoverPoint* SoldierAgent::NearestCover() const {
    CoverPoint* best = nullptr;
    // Doubles as the search limit: a point exactly at the radius still counts, and a farther one
    // never becomes the best. Distance is a straight line, not a walking path.
    float bestD = coverSearchRadius;
    for (CoverPoint* c : engine().FindObjectsOfType<CoverPoint>()) {
        const float d = engine::Distance(c->transform().position(), transform().position());
        if (d <= bestD) {
            best = c;
            bestD = d;
        }
    }
    return best;
}

void SoldierAgent::OnHit() {
    if (state_ == State::Dead) return;
    alerted_ = true;
    unseen_ = 0;
    // A soldier already in cover, or on its way there, keeps that place instead of choosing again
    // with each hit.
    if (state_ == State::TakeCover || cover_) return;
    if (CoverPoint* c = NearestCover()) {
        // Set at the start of the run and kept on arrival, which is how Engage knows to hold its
        // ground.
        cover_ = &c->transform();
        state_ = State::TakeCover;
        if (agent_) {
            // Engage may have stopped the agent, and it would not set off without this.
            agent_->isStopped(false);
            agent_->SetDestination(cover_->position());
        }
    } else {
        state_ = State::Engage;
    }
}

void SoldierAgent::OnDeath() {
    state_ = State::Dead;
    if (agent_) agent_->isStopped(true);
}

void SoldierAgent::Update() {
    const float dt = engine().time().deltaTime();
    if (animator_ && agent_) animator_->SetFloat("speed", glm::length(agent_->velocity()));
    switch (state_) {
        case State::Dead:
            return;
        case State::Patrol:
            if (CanSeePlayer()) {
                alerted_ = true;
                state_ = State::Engage;
                return;
            }
            Patrol();
            return;
        case State::TakeCover:
            // The remaining distance means little until the path is ready. The floor of 0.5 lets a
            // soldier with a stopping distance of 0 still arrive. On the way it neither looks for
            // the player nor fires.
            if (!agent_ || (!agent_->pathPending() &&
                            agent_->remainingDistance() <= std::max(agent_->stoppingDistance(), 0.5f))) {
                state_ = State::Engage;
                return;
            }
            return;
        case State::Engage:
            Engage(dt);
            return;
    }
}

void SoldierAgent::Patrol() {
    // Without a route of its own it turns on the spot, watching all round.
    if (patrolPoints.empty()) {
        // At the default 45 degrees per second a full turn takes 8 seconds.
        transform().Rotate({0, lookAroundSpeed * engine().time().deltaTime(), 0});
        return;
    }
    if (!agent_) return;
    // The next point is chosen within 1 unit of the current one, or when there is no path at all.
    if (agent_->pathPending() || (agent_->hasPath() && agent_->remainingDistance() > 1.0f)) return;
    engine::Transform* point = patrolPoints[nextPoint_ % patrolPoints.size()];
    // Moves on even past an empty slot, so a gap in the route cannot hold the soldier up. With
    // three points the order is 0, 1, 2, 0.
    nextPoint_ += 1;
    if (point) agent_->SetDestination(point->position());
}

void SoldierAgent::Engage(float dt) {
    if (!player_) return;
    const bool seen = CanSeePlayer();
    // Any sight of the player starts the count afresh; by default more than 6 seconds in a row
    // without it end the fight.
    unseen_ = seen ? 0 : unseen_ + dt;
    if (unseen_ > forgetAfter) {
        // Clearing this narrows the soldier's sight to its field of view again.
        alerted_ = false;
        cover_ = nullptr;
        state_ = State::Patrol;
        // The patrol sets destinations but does not release a stopped agent, so it is done here.
        if (agent_) agent_->isStopped(false);
        return;
    }
    const engine::Vector3 p = player_->transform().position();
    const float d = engine::Distance(p, transform().position());
    // Cover is held only while the player is within reach of its gun; beyond that it comes out.
    if (cover_ && d > attackRange) cover_ = nullptr;
    // From cover it holds its ground; in the open it closes in until it is in range and in view.
    if (agent_) {
        const bool hold = cover_ != nullptr || (seen && d <= attackRange);
        agent_->isStopped(hold);
        // A new path is requested only when the player is more than 1 unit from the old
        // destination, not every frame. The test also replaces a destination left over from the
        // patrol or from cover.
        if (!hold && (!agent_->hasPath() || engine::Distance(agent_->destination(), p) > 1.0f))
            agent_->SetDestination(p);
    }
    // Aiming at its own height keeps the soldier upright when the player stands higher or lower.
    transform().LookAt(engine::Vector3(p.x, transform().position().y, p.z));
    // Runs on while the player is out of sight, so a soldier that has waited long enough fires at
    // once when the player reappears.
    cooldown_ -= dt;
    if (seen && d <= attackRange && cooldown_ <= 0) {
        cooldown_ = fireInterval;
        Fire();
    }
}

void SoldierAgent::Fire() {
    const engine::Vector3 to = PlayerChest() - Eye();
    const float d = glm::length(to);
    if (d < 1e-4f) return;
    // The ray goes 5 units past attackRange, because Engage measured between the two positions
    // while this line runs from eye to chest.
    for (const engine::RaycastHit& h :
         engine::Physics::RaycastAll(Eye(), to / d, attackRange + 5.0f, engine::Physics::DefaultRaycastLayers,
                                     engine::QueryTriggerInteraction::Ignore)) {
        engine::GameObject* g = h.gameObject();
        if (!g || g->transform().IsChildOf(transform())) continue;
        // The first thing hit other than the soldier takes the shot, whether or not it is the
        // player.
        g->SendMessageUpwards("Damage", shotDamage);
        return;
    }
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(SoldierHealth) {
    type.Field("health", &SoldierHealth::health)
        .Field("invincible", &SoldierHealth::invincible)
        .Field("timeUntilBodyIsDestroyedAfterDeath", &SoldierHealth::timeUntilBodyIsDestroyedAfterDeath)
        .Field("rewardMoney", &SoldierHealth::rewardMoney);
    type.Operation("Damage", &SoldierHealth::Damage);
}

IRONVALE_COMPONENT(HitBox) {
    type.Field("damageMultiplier", &HitBox::damageMultiplier);
}
// Has no settings of its own; NearestCover uses only where it stands.
IRONVALE_COMPONENT(CoverPoint) {}

IRONVALE_COMPONENT(SoldierAgent) {
    type.Field("patrolPoints", &SoldierAgent::patrolPoints)
        .Field("sightRange", &SoldierAgent::sightRange)
        .Field("fieldOfView", &SoldierAgent::fieldOfView)
        .Field("attackRange", &SoldierAgent::attackRange)
        .Field("fireInterval", &SoldierAgent::fireInterval)
        .Field("shotDamage", &SoldierAgent::shotDamage)
        .Field("eyeHeight", &SoldierAgent::eyeHeight)
        .Field("coverSearchRadius", &SoldierAgent::coverSearchRadius)
        .Field("forgetAfter", &SoldierAgent::forgetAfter)
        .Field("lookAroundSpeed", &SoldierAgent::lookAroundSpeed);
}
