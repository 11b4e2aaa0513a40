/*
 * Connects scene events to calls set up in scene data. TriggerRelay, DeathEvents and DamageRelay
 * turn trigger contacts and messages into engine events, the message handlers being registered in
 * Awake. The other components act on engine services: the store, the scene loader and the input
 * layer. The marks for one-time events and the damage total live in the component and are not
 * reset here, so an event that is spent stays spent after the object is disabled and enabled
 * again.
 */
#include "frontend/glue/Glue.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/scenedata/registry.h"
#include "engine/store.h"
#include "engine/ui.h"

using engine::GameObject;

// ---------------------------------------------------------------- TriggerRelay

bool TriggerRelay::Matches(const GameObject& other) const {
    // The empty test is needed because any_of gives false on an empty list, which would shut out
    // every object.
    return tags.empty() ||
           std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return other.CompareTag(t); });
}

void TriggerRelay::Enter(GameObject& other) {
    // An object that fails the tag test does not use up `once`: with the tag "Player", a crate
    // that enters first leaves entered_ false for the player.
    if (!isActiveAndEnabled() || !Matches(other) || (once && entered_)) return;
    // Set before the calls run, so that an entry caused by one of them cannot fire a `once` relay
    // again.
    entered_ = true;
    onEnter.InvokeFrom(&other);
}

void TriggerRelay::Exit(GameObject& other) {
    // Exits have their own mark, so an exit can fire even when no entry did.
    if (!isActiveAndEnabled() || !Matches(other) || (once && exited_)) return;
    exited_ = true;
    onExit.InvokeFrom(&other);
}

void TriggerRelay::OnTriggerEnter(engine::Collider& other) {
    Enter(other.gameObject());
}

void TriggerRelay::OnTriggerExit(engine::Collider& other) {
    Exit(other.gameObject());
}

IRONVALE_COMPONENT(TriggerRelay) {
    type.Field("tags", &TriggerRelay::tags).Field("once", &TriggerRelay::once);
    type.Field("onEnter", &TriggerRelay::onEnter).Field("onExit", &TriggerRelay::onExit);
}

// ---------------------------------------------------------------- DeathEvents

void DeathEvents::Awake() {
    // Each OnDeath message runs the event, as does a direct call of Fire; repeats are not counted.
    OnMessage("OnDeath", [this](const engine::MessageArg&) { Fire(); });
}

void DeathEvents::Fire() {
    onDeath.InvokeFrom(nullptr);
}

IRONVALE_COMPONENT(DeathEvents) {
    type.Field("onDeath", &DeathEvents::onDeath);
    type.Operation("Fire", &DeathEvents::Fire);
}

// ---------------------------------------------------------------- DamageRelay

void DamageRelay::Awake() {
    OnMessage("Damage", [this](const engine::MessageArg& a) { Damage(engine::MessageFloat(a)); });
    OnMessage("HasPlayerFiredGrenade", [this](const engine::MessageArg& a) {
        if (engine::MessageBool(a)) grenadeEvents.InvokeFrom(nullptr);
    });
}

void DamageRelay::Damage(float amount) {
    // Added before onDamage runs, so its calls already see this hit in damageTaken().
    taken_ += amount;
    onDamage.InvokeFrom(nullptr);
    // With a threshold of 100, hits of 60, 30 and 20 bring the total to 60, 90 and 110: the third
    // fires onThreshold, and reached_ holds back later ones. A threshold of 0 turns this off.
    if (threshold > 0 && !reached_ && taken_ >= threshold) {
        reached_ = true;
        onThreshold.InvokeFrom(nullptr);
    }
}

IRONVALE_COMPONENT(DamageRelay) {
    type.Field("onDamage", &DamageRelay::onDamage).Field("grenadeEvents", &DamageRelay::grenadeEvents);
    type.Field("threshold", &DamageRelay::threshold).Field("onThreshold", &DamageRelay::onThreshold);
}

// ---------------------------------------------------------------- PrefToggle

void PrefToggle::Awake() {
    // Without a Button only the click is lost; the Flip operation can still be called from scene
    // data.
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("PrefToggle on '" + name() + "' has no Button");
        return;
    }
    button->onClick.AddListener(Guard(this, [](PrefToggle& t) { t.Flip(); }));
}

bool PrefToggle::isOn() const {
    // Any stored value other than onValue counts as off: with 1 and 0, a stored 5 reads as off and
    // the next Flip writes 1.
    return engine().store().GetInt(key, offValue) == onValue;
}

void PrefToggle::Flip() {
    auto& store = engine().store();
    store.SetInt(key, isOn() ? offValue : onValue);
    store.Save();
}

IRONVALE_COMPONENT(PrefToggle) {
    type.Field("key", &PrefToggle::key)
        .Field("onValue", &PrefToggle::onValue)
        .Field("offValue", &PrefToggle::offValue);
    type.Operation("Flip", &PrefToggle::Flip);
}

// ---------------------------------------------------------------- LoadSceneAfter

void LoadSceneAfter::Start() {
    StartCoroutine(Wait());
}

engine::Routine LoadSceneAfter::Wait() {
    co_await engine::WaitForSecondsRealtime(delay);
    if (!sceneName.empty())
        engine().scenes().LoadScene(sceneName);
    else
        engine().scenes().LoadScene(buildIndex);
}

IRONVALE_COMPONENT(LoadSceneAfter) {
    type.Field("sceneName", &LoadSceneAfter::sceneName).Field("buildIndex", &LoadSceneAfter::buildIndex);
    type.Field("delay", &LoadSceneAfter::delay);
}

// ---------------------------------------------------------------- VirtualButton

void VirtualButton::Tap(const std::string& button) {
    // A static function has no component whose engine() it could use, so it asks for the current
    // engine.
    engine::Engine::Current().input().TapButton(button);
}

IRONVALE_COMPONENT(VirtualButton) {
    type.Static("Tap", [](std::string button) { VirtualButton::Tap(button); });
}
