#pragma once
// The least of a tactical soldier AI: health with a death routine, hit boxes, and an agent that
// patrols, spots the player, takes cover when hit and fires back.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class NavMeshAgent;
class Animator;
}  // namespace engine

// The soldier's health. It takes "Damage": from explosions and from its hit boxes, which turn the
// shots that hit them into it. The death routine runs once, while the script is enabled.
class SoldierHealth : public engine::Component {
  public:
    float health = 100;
    bool invincible = false;
    float timeUntilBodyIsDestroyedAfterDeath = 5;
    int32_t rewardMoney = 0;  // the spawner raises it; the game pays per kill instead

    bool isDead() const { return dead_; }
    void Damage(float amount);
    // Ragdoll and death animation: the body stops moving and plays "Die".
    void PlayDeathAnimation();

  protected:
    void Awake() override;

  private:
    void Die();
    bool dead_ = false;
};

// A collider of an enemy's body (tagged "PatrolAi" for the sight line and the crosshair): the
// "ApplyDamage" of a shot or a strike that hit it goes up to the body as "Damage", scaled.
class HitBox : public engine::Component {
  public:
    float damageMultiplier = 1;

  protected:
    void Awake() override;
};

// A place to take cover at.
class CoverPoint : public engine::Component {};

class SoldierAgent : public engine::Component {
  public:
    enum class State { Patrol, Engage, TakeCover, Dead };

    std::vector<engine::Transform*> patrolPoints;
    float sightRange = 45;
    float fieldOfView = 140;  // degrees
    float attackRange = 25;
    float fireInterval = 1.5f;
    float shotDamage = 10;
    float eyeHeight = 1.6f;
    float coverSearchRadius = 15;
    float forgetAfter = 6;       // seconds without sight before it goes back to patrol
    float lookAroundSpeed = 45;  // degrees per second, turning on the spot when it has no route

    State state() const { return state_; }
    // The hit reaction: the soldier knows where the player is and looks for cover.
    void OnHit();
    void OnDeath();
    // Whether the player is in view and not hidden behind anything.
    bool CanSeePlayer() const;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Patrol();
    void Engage(float dt);
    void Fire();
    engine::Vector3 Eye() const;
    engine::Vector3 PlayerChest() const;
    CoverPoint* NearestCover() const;

    engine::NavMeshAgent* agent_ = nullptr;
    engine::Animator* animator_ = nullptr;
    engine::GameObject* player_ = nullptr;
    State state_ = State::Patrol;
    size_t nextPoint_ = 0;
    float cooldown_ = 0;
    float unseen_ = 0;
    bool alerted_ = false;
    engine::Transform* cover_ = nullptr;
};
