#pragma once
// Gunmen and walkers.
#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "engine/physics/physics.h"

namespace engine {
class Animator;
class AudioSource;
class Image;
class MeshRenderer;
class NavMeshAgent;
struct AudioClip;
}  // namespace engine

// A gunman: stands, turns toward the player within range and fires in bursts; reports its death to
// the wave script.
class EnemyAi : public engine::Component {
  public:
    float distance = 0;
    float RemainingDistance = 70;
    engine::Transform* myTransform = nullptr;
    engine::GameObject* target = nullptr;
    engine::MeshRenderer* muzzleFlash = nullptr;
    float hitPoints = 100;
    float starting_HP = 0;
    float speed = 1;  // not used
    bool isDie = false;
    engine::RaycastHit hit;
    float rayLength = 200;
    std::shared_ptr<engine::AudioClip> firesound;
    float fireFxRandPitch = 0.86f;  // not used
    engine::Image* healthFillHUD = nullptr;
    engine::GameObject* HealthCanves = nullptr;
    engine::Animator* animator = nullptr;
    bool ishit = false;
    std::shared_ptr<engine::AudioClip> die;

    // How far above the player's feet the gunman aims (the middle of a 2-unit-tall player), and the
    // height above its own feet its shots leave from.
    static constexpr float kAimHeight = 1.0f;
    static constexpr float kMuzzleHeight = 1.4f;

    void Damage(float damage);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    engine::Routine CombatLoop();
    void Shoot();
    void ReportDeath();
    engine::Vector3 aimDirection_{0, 0, 1};
};

// A walker: closes in on `Target` (the player when none is set) on the navigation mesh, stops within
// StopingDistance of the player and fires at it from there while it can see it.
class EnemyAgentAIScript : public engine::Component {
  public:
    engine::Animator* anim = nullptr;
    engine::NavMeshAgent* navMesh = nullptr;
    float distance = 0;
    float WalkingDistance = 100;
    float StopingDistance = 30;
    engine::Transform* Target = nullptr;
    engine::GameObject* player = nullptr;
    bool IsAttacking = false;
    bool IsDie = false;
    int32_t speed = 3;  // the agent speed used is the constant kAgentSpeed
    float attackDamage = 10;
    float attackInterval = 1.5f;  // seconds between shots

    static constexpr float kAgentSpeed = 3;

    void Die();

  protected:
    void Start() override;
    void Update() override;

  private:
    void AgentSpeed(float s);
    void WalkToTarget();
    void Attack(float dt);
    bool removalScheduled_ = false;
    float nextShot_ = 0;  // seconds until the next shot
};

// Faces the health canvas of an enemy towards the main camera.
void FaceMainCamera(engine::GameObject* canvas);
