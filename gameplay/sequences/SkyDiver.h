#pragma once
// The sky-dive: the diver's body free-falls and steers on the stick, opens its parachute by the button
// or by itself near the ground, and lands. Enemy divers fall alongside without input.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class Animator;
class ConstantForce;
class ParticleSystem;
class Rigidbody;
}  // namespace engine
class CameraManager;

class SkyDiver : public engine::Component {
  public:
    enum class DiveState : int32_t { dive = 0, parachute = 1 };

    float diveGroundDis = 50;
    float parachuteGroundDis = 5;
    engine::GameObject* ParaOpenBtn = nullptr;
    engine::ParticleSystem* cloudParticles = nullptr;
    std::vector<engine::GameObject*> Divers;     // one model per character, in character order
    std::vector<engine::GameObject*> Parachute;  // likewise
    engine::GameObject* h1 = nullptr;
    engine::GameObject* h2 = nullptr;
    engine::GameObject* diver = nullptr;
    float ParachuteSpeed = 900;
    engine::Rigidbody* rb = nullptr;
    engine::Animator* anim = nullptr;
    float x = 0, y = 0;
    bool reset = false;  // not used
    CameraManager* camHandler = nullptr;
    engine::ConstantForce* constForce = nullptr;
    int32_t ignoreGroundCheckLayers = -1793;  // every layer but 8, 9 and 10
    DiveState curSate = DiveState::dive;
    engine::Vector3 movement{0};
    engine::Vector3 baseRotation{0};
    bool diveGroundCheck = false;
    bool parachuteGroundCheck = false;
    float moveAmount = 0;

    void ParaOpenBtnPressed();
    // A crash: the level is lost.
    void Die();

    bool landed() const { return landed_; }
    engine::GameObject* openParachute() const { return parachute_; }

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

    // The stick; enemy divers have none.
    virtual void ReadInput();
    // First ground contact under the open parachute.
    virtual void Landed();
    engine::GameObject* Pick(const std::vector<engine::GameObject*>& models) const;
    bool landed_ = false;

  private:
    void Dive(float dt);
    void Glide(float dt);
    void Turn(float dt);
    bool GroundWithin(float distance) const;
    void GrowParachute(float dt);
    engine::GameObject* parachute_ = nullptr;
};

// The parachute's cloth: while it is out it holds the diver's body back (raises its drag), so the same
// fall force brings the diver down slowly.
class ParachuteCloth : public engine::Component {
  public:
    float drag = 1.5f;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Rigidbody* body_ = nullptr;
    float bodyDrag_ = 0;
};

class EnemySkyDiver : public SkyDiver {
  protected:
    void ReadInput() override;
    void Landed() override;
};
