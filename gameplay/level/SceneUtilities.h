#pragma once
// Small components used across the level scenes.
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class AudioSource;
struct AudioClip;
class Image;
struct Sprite;
}  // namespace engine

// Destroys its object a while after it is enabled, counted in real time.
class AutoDestroy : public engine::Component {
  public:
    float DestructiveTime = 0;

  protected:
    void OnEnable() override;

  private:
    engine::Routine DestroyLater();
};

// Moves its object by an offset in its own axes every 0.05 s of real time while enabled.
class AutoMove : public engine::Component {
  public:
    engine::Vector3 MoveOffset{0, 0, 0};

  protected:
    void OnEnable() override;

  private:
    engine::Routine Move();
};

class TimedObjectDestroyer : public engine::Component {
  public:
    float lifeTime = 10;

  protected:
    void Start() override;
};

class ExplosionSound : public engine::Component {
  public:
    std::shared_ptr<engine::AudioClip> impact;

  protected:
    void OnEnable() override;
};

class FanRotation : public engine::Component {
  public:
    float speed = 10;

  protected:
    void Update() override;
};

class ForOptimization : public engine::Component {
  public:
    engine::GameObject* environment = nullptr;
    engine::GameObject* WareHouse = nullptr;

  protected:
    void Start() override;
};

class EnvEnabller : public engine::Component {
  public:
    engine::GameObject* env = nullptr;

  protected:
    void Start() override;
};

// Cycles its image through a list of frames, looping.
class ProjctorCaustics : public engine::Component {
  public:
    std::vector<std::shared_ptr<engine::Sprite>> frames;
    float fps = 30;

  protected:
    void Update() override;

  private:
    float elapsed_ = 0;
};

// For animation events.
class DisableGameObject : public engine::Component {
  public:
    void DisableGameObjectt();
};

class Debuglog : public engine::Component {
  public:
    void DebugLogg(const std::string& log);
    void DebugLoggError(const std::string& log);
};
