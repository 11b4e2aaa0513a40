#pragma once
// The last-bullet shot: the player's view gives way to a slow bullet flying from the shooter to the
// last enemy, which ends the level on arrival (or, in the scripted cutscene variant, plays the
// enemy's death).
#include "engine/component.h"

namespace engine {
class ParticleSystem;
}

class LastBulletPlayer;

class LastBulletEffect : public engine::Component {
  public:
    engine::GameObject* Bullet = nullptr;  // its first child is the visible bullet
    engine::GameObject* EnemytoDie = nullptr;
    LastBulletPlayer* player = nullptr;
    engine::ParticleSystem* BloodSplashParticleSystem = nullptr;
    float MinimiumDistance = 0;  // not used

    static constexpr float kFlightSeconds = 7;

    void ShootBullet(engine::Transform* startPostion, engine::Transform* endPostion, bool ignoreLastCall);
    bool flying() const { return flying_; }
    // Puts the sequence away, a bullet still in flight with it (a skipped cutscene's shot).
    void Stop();

  private:
    void Arrived(bool ignoreLastCall);
    engine::Routine VoiceOverLater();
    bool flying_ = false;
};

// The shooter of the sequence; its muzzle is where the bullet leaves from.
class LastBulletPlayer : public engine::Component {
  public:
    engine::Transform* BulletPosition = nullptr;

  protected:
    void Start() override;
};

// A cutscene's scripted shot from one point to another: the sequence shows, the bullet flies and the
// marked enemy dies on arrival; the level goes on.
class BulletEffectCall : public engine::Component {
  public:
    engine::GameObject* LastBulletEffect = nullptr;
    engine::GameObject* StartPoint = nullptr;
    engine::GameObject* EndPoint = nullptr;

  protected:
    void Start() override;
};
