/*
 * Holds the movement settings, scene references and live state that the per-frame update reads and
 * writes. The run-time part is public because it is shared: LadderZone writes the ladder fields
 * directly. Health changes go through Damage and AddHealth, which also notify the OnHit listeners.
 */
#pragma once
// The player's body: walks, runs, crouches, jumps and climbs ladders on its character controller,
// plays footsteps and landing sounds, keeps the camera at standing or crouching height, owns the
// player's health and loses the level when it runs out.
#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/layers.h"
#include "engine/math.h"

namespace engine {
class Animator;
class AudioSource;
struct AudioClip;
class CharacterController;
class ParticleSystem;
}  // namespace engine

class playerrotate;
class weaponselector;

class playercontroller : public engine::Component {
  public:
    // Listeners receive health ÷ 100.
    using PlayerHit = std::function<void(float)>;
    // Shared by all instances; the value is not a 0 to 1 share, as the default full health of 900
    // arrives as 9.
    static engine::BasicEvent<float> OnHit;

    // ---- settings
    bool respondstoInput = true;
    float normalspeed = 4;
    float runspeed = 8;
    float crouchspeed = 1;
    float jumpHeight = 2;
    float jumpinterval = 1.5f;
    // Game time before which a jump is refused; the default also blocks jumping at the very start.
    float nextjump = 1.2f;
    float gravity = 20;
    float normalHeight = 2;
    float crouchHeight = 1;
    // Camera heights in its parent's local space.
    float camerahighposition = 1.75f;
    float cameralowposition = 0.9f;
    float climbspeed = 2;
    float maxhitpoints = 900;
    float hitpoints = 900;
    bool testing = false;
    float regen = 100;
    float dampTime = 2;
    int mask = ~(1 << engine::Layers::IgnoreRaycast);  // tested above the head before standing up

    // ---- scene references
    engine::Transform* mycamera = nullptr;
    engine::GameObject* recoilCamera = nullptr;
    engine::GameObject* weaponroot = nullptr;
    engine::GameObject* head = nullptr;
    // Carries the footstep and climb loops and the jump button's sound; whether it is playing also
    // decides if hurt and landing sounds are heard.
    engine::AudioSource* myAudioSource = nullptr;
    engine::AudioSource* myAudioSource2 = nullptr;
    std::shared_ptr<engine::AudioClip> walkloop, runloop, crouchloop, climbloop, jumpclip, landclip,
        deathSound;
    // Needs at least two clips for any to be heard, and its order changes as they are played.
    std::vector<std::shared_ptr<engine::AudioClip>> hurtsounds;
    engine::ParticleSystem* DamageParticals = nullptr;

    // ---- run-time
    float speed = 0;
    bool crouching = false;
    bool running = false;
    // Both flags must be set to run; they are refreshed on the ground and keep their value in the
    // air.
    bool canrun = true;
    bool canrun2 = true;
    bool canclimb = true;
    float airTime = 0;
    bool prevGrounded = false;
    float nextcheck = 0;
    // Set and cleared by the ladder trigger; the ladder fields below have meaning only while it is
    // set.
    bool climbladder = false;
    engine::Vector3 ladderposition{0};
    engine::Vector3 ladderforward{0, 0, 1};
    engine::Vector3 climbdirection{0, 1, 0};
    engine::Vector3 forward{0, 0, 1};
    engine::Vector3 right{1, 0, 0};
    engine::Vector3 targetDirection{0};
    engine::Vector3 targetVelocity{0};
    // Velocity in units per second; y carries over between frames so gravity can build up.
    engine::Vector3 moveDirection{0};
    engine::Vector3 localvelocity{0};
    engine::Vector3 addVector{0};
    float cameranextposition = 1.75f;
    float cameranewposition = 1.75f;
    engine::GameObject* reference = nullptr;
    engine::CharacterController* controller = nullptr;
    playerrotate* rotatescript = nullptr;
    weaponselector* inventory = nullptr;
    engine::Animator* weaponanimator = nullptr;
    engine::Animator* headanimator = nullptr;

    void Damage(float damage);
    void AddHealth(int amount);
    // Turns true in Update once health has run out, not at the moment of the hit.
    bool dead() const { return dead_; }

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Crouch();
    void StandUp();
    void ApplyHeight(float height);
    void Footsteps(float pace);
    void LoopFootstep(const std::shared_ptr<engine::AudioClip>& clip);
    void SetBoolBoth(const char* name, bool value);
    void RaiseHit();

    bool dead_ = false;
    engine::Ref<engine::GameObject> referenceRef_;
};
