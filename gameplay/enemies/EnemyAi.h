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

    // How far above the player's feet the gunman aims: its forward ray then crosses the body of a
    // 2-unit-tall player from any height.
    static constexpr float kAimHeight = 1.0f;

    void Damage(float damage);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    engine::Routine CombatLoop();
    void Shoot();
    void ReportDeath();
};

// A walker: closes in on `Target` on the navigation mesh and stops within StopingDistance of the player.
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

    static constexpr float kAgentSpeed = 3;

    void Die() { IsDie = true; }

  protected:
    void Start() override;
    void Update() override;

  private:
    void AgentSpeed(float s);
    void WalkToTarget();
    bool removalScheduled_ = false;
};

// Faces the health canvas of an enemy towards the main camera.
void FaceMainCamera(engine::GameObject* canvas);
