#pragma once
// Small helpers of the content layer that wire calls no system class makes: trigger entries, deaths,
// damage, a stored on/off setting and the splash scene's hand-over. They are not game classes; scenes
// use them to connect the game's operations.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"

// Fires onEnter / onExit when an object with one of `tags` (any object when empty) enters or leaves
// this object's trigger. With `once`, each fires at most one time.
class TriggerRelay : public engine::Component {
  public:
    std::vector<std::string> tags;
    bool once = false;
    engine::Event onEnter;
    engine::Event onExit;

    // Called from the trigger contacts; "$other" in the calls is `other`.
    void Enter(engine::GameObject& other);
    void Exit(engine::GameObject& other);

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

  private:
    bool Matches(const engine::GameObject& other) const;
    bool entered_ = false;
    bool exited_ = false;
};

// onDeath runs when the owner dies: the enemy classes send their object the message "OnDeath" at the
// moment of death.
class DeathEvents : public engine::Component {
  public:
    engine::Event onDeath;
    void Fire();

  protected:
    void Awake() override;
};

// Turns the "Damage" and "HasPlayerFiredGrenade" messages into calls: onDamage on every hit,
// grenadeEvents when a grenade of the player hit, onThreshold once when the damage taken reaches
// `threshold` (when above 0).
class DamageRelay : public engine::Component {
  public:
    engine::Event onDamage;
    engine::Event grenadeEvents;
    float threshold = 0;
    engine::Event onThreshold;

    float damageTaken() const { return taken_; }

  protected:
    void Awake() override;

  private:
    void Damage(float amount);
    float taken_ = 0;
    bool reached_ = false;
};

// A button on the same object flips an integer key of the store between onValue and offValue (saved
// at once). Unset keys read as offValue.
class PrefToggle : public engine::Component {
  public:
    std::string key;
    int onValue = 1;
    int offValue = 0;

    void Flip();
    bool isOn() const;

  protected:
    void Awake() override;
};

// "VirtualButton.Tap" presses a button of the input layer for one frame, as a tap on the on-screen
// control of that name would ("Fire1", "ThrowGrenade").
class VirtualButton : public engine::Component {
  public:
    static void Tap(const std::string& button);
};

// Loads a scene `delay` seconds of real time after it starts (by name, or by build index when the
// name is empty).
class LoadSceneAfter : public engine::Component {
  public:
    std::string sceneName;
    int buildIndex = -1;
    float delay = 1;

  protected:
    void Start() override;

  private:
    engine::Routine Wait();
};
