#pragma once
// Small pieces of the shooting HUD: the fire button's press and release events, the reload button
// hidden at start, and the shotgun's scene reference.
#include "engine/component.h"
#include "engine/event.h"

class ShootingControll : public engine::Component {
  public:
    engine::Event Shoot;
    engine::Event EndShoot;

    void ShootEvent() { Shoot.Invoke(); }
    void StopShootEvent() { EndShoot.Invoke(); }
};

class Reload_btn : public engine::Component {
  public:
    engine::GameObject* reload_btn = nullptr;

  protected:
    void Start() override {
        if (reload_btn) reload_btn->SetActive(false);
    }
};

class shotgunreference : public engine::Component {
  public:
    static shotgunreference* Instance();

  protected:
    void Awake() override;
};
