/*
 * Takes the player from walking to driving a tank and back, and drives the tank. A trigger contact
 * in PlayerScript puts the drivable tank where the parked one stands, then its Enter coroutine
 * swaps objects and interface behind the fade and types the objective; tankButtonsScript undoes
 * the swap behind a fade of its own. Whether Playertank is active is the state that decides,
 * through inTank, who gets the input. LevelObjectives supplies the parked tank and the text for
 * GameManager's current level, and TankMover steers and limits the rate of fire.
 */
#include "gameplay/vehicles/Tank.h"

#include "core/GameManager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "gameplay/player/playercontroller.h"
#include "gameplay/weapons_package/WeaponController.h"

namespace {

int32_t Level() {
    return GameManager::Instance().CurrentLevel;
}
}  // namespace

// ---------------------------------------------------------------- LevelObjectives

engine::GameObject* LevelObjectives::DummyTankOf(int32_t level) const {
    // Levels count from 1 and entries from 0, so level 3 reads entry 2. Level 0, negative levels
    // and levels past the end give null, which callers have to expect.
    if (level < 1 || level > static_cast<int32_t>(conan.size())) return nullptr;
    return conan[static_cast<size_t>(level - 1)];
}

std::string LevelObjectives::ObjectiveOf(int32_t level) const {
    if (level < 1 || level > static_cast<int32_t>(ObjectivesText.size())) return {};
    return ObjectivesText[static_cast<size_t>(level - 1)];
}

// ---------------------------------------------------------------- PlayerScript

void PlayerScript::Start() {
    const int32_t level = Level();
    // In levels 1 to 4 the list's answer replaces the scene's DummyTank, even with null; in other
    // levels the scene's value stays.
    if (level >= 1 && level <= 4 && levelObjectives) DummyTank = levelObjectives->DummyTankOf(level);
}

bool PlayerScript::inTank() const {
    return Playertank && Playertank->activeSelf();
}

// Written every frame, so a value that other code gives respondstoInput lasts only until the next
// Update.
void PlayerScript::Update() {
    // The stick drives the tank while it is out; the parked player must not walk off on it.
    if (auto* pc = GetComponent<playercontroller>()) pc->respondstoInput = !inTank();
}

// TypeOut reads these members at each step, so a reset in the middle of a text makes it begin
// again at the first character. The text in ins is kept.
void PlayerScript::ResetTypeOut() {
    ins1.clear();
    count = 0;
    hideIns = false;
}

void PlayerScript::OnTriggerEnter(engine::Collider& other) {
    engine::Log::Debug("Enter tank.");
    // For the second before Playertank becomes active inTank is still false, and entering_ alone
    // keeps another contact from starting a second Enter.
    if (!other.CompareTag("DummyTank") || !Playertank || entering_ || inTank()) return;
    // The tank parked in this level; a level without its own entry uses the one walked into.
    engine::GameObject* dummy = DummyTank;
    if (!dummy)
        dummy = other.attachedRigidbody() ? &other.attachedRigidbody()->gameObject() : &other.gameObject();
    // The drivable tank is placed while it is still inactive, so it appears exactly where the
    // parked one stood.
    Playertank->transform().position(dummy->transform().position());
    Playertank->transform().rotation(dummy->transform().rotation());
    engine::SetActive(FadeOut, true);
    entering_ = true;
    StartCoroutine(Enter(dummy));
}

void PlayerScript::OnTriggerExit(engine::Collider& /*other*/) {
    engine::Log::Debug("Exit tank.");
    ResetTypeOut();
}

engine::Routine PlayerScript::Enter(engine::GameObject* dummy) {
    // Held through a Ref instead of the bare pointer, because the parked tank may be destroyed
    // during the wait.
    engine::Ref<engine::GameObject> parked(dummy);
    co_await engine::WaitForSeconds(1.0f);
    if (PlayerPosition) {
        transform().position(PlayerPosition->position());
        transform().rotation(PlayerPosition->rotation());
    }
    engine::Log::Debug("Exit tank.");
    ResetTypeOut();
    engine::SetActive(parked.get(), false);
    engine::SetActive(palyerCanvas, false);
    engine::SetActive(TankUI, true);
    engine::SetActive(Playertank, true);
    engine::SetActive(FadeOut, false);
    // Lowered only once Playertank is active, so inTank takes over the guard in OnTriggerEnter
    // without a gap.
    entering_ = false;
    co_await engine::WaitForSeconds(0.5f);
    ins = levelObjectives ? levelObjectives->ObjectiveOf(Level()) : std::string();
    if (objectiveText) objectiveText->text = ins;
    engine::SetActive(Dialogue, true);
    co_await TypeOut();
}

engine::Routine PlayerScript::TypeOut() {
    if (objectiveText) objectiveText->text.clear();
    // One character every 0.1 seconds: a text of 40 takes about 4 seconds. An empty objective ends
    // at once, and raising hideIns stops the typing before the next character.
    while (!hideIns && count < static_cast<int32_t>(ins.size())) {
        ins1 += ins[static_cast<size_t>(count++)];
        if (objectiveText) objectiveText->text = ins1;
        co_await engine::WaitForSeconds(0.1f);
    }
}

// ---------------------------------------------------------------- tankButtonsScript

void tankButtonsScript::OnEnable() {
    // Looked up again at each enabling, so it follows the current level; a level without an entry
    // keeps the tank set in the scene.
    if (levelObjectives)
        if (engine::GameObject* dummy = levelObjectives->DummyTankOf(Level())) DummyTank = dummy;
}

void tankButtonsScript::PlayerTransform() {
    engine::Log::Debug("Tank: leave");
    // The tank goes off before the fade, not after it, so inTank turns false and PlayerScript
    // returns the input to the player on its next Update.
    engine::SetActive(Playertank, false);
    engine::SetActive(fadeout, true);
    StartCoroutine(Leave());
}

engine::Routine tankButtonsScript::Leave() {
    co_await engine::WaitForSeconds(1.0f);
    // The parked tank returns where it was left standing, not where the drivable one was driven
    // to, as nothing here moves it.
    engine::SetActive(DummyTank, true);
    engine::SetActive(palyerCanvas, true);
    engine::SetActive(crossHair, true);
    engine::SetActive(TankUI, false);
    engine::SetActive(Playertank, false);
    engine::SetActive(Dialogue, false);
    engine::SetActive(fadeout, false);
}

// ---------------------------------------------------------------- TankMover

void TankMover::Update() {
    const auto& in = engine().input();
    const float dt = engine().time().deltaTime();
    // Turning comes first, so the move below uses the new heading. At the default speeds and full
    // stick, 0.9 seconds turn the tank 90 degrees and one second drives it 20 units.
    transform().Rotate(engine::Vector3(0, in.GetAxis("Horizontal") * TurnSpeed * dt, 0),
                       engine::Transform::Space::World);
    transform().position(transform().position() +
                         transform().forward() * (in.GetAxis("Vertical") * Speed * dt));
}

void TankMover::Fire() {
    if (fire && weapon) {
        engine::Log::Debug("Tank: fire");
        weapon->LaunchWeapon();
    }
    // Every press, in time or not, starts the 2-second wait again.
    fire = false;
    // Dropping the pending reload keeps just one under way: presses at 0 and 1.5 seconds make the
    // cannon ready at 3.5, not at 2.
    CancelInvoke("Reload");
    Invoke("Reload", 2.0f, Guard(this, [](TankMover& t) { t.fire = true; }));
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(LevelObjectives) {
    type.Field("conan", &LevelObjectives::conan).Field("ObjectivesText", &LevelObjectives::ObjectivesText);
}

IRONVALE_COMPONENT(PlayerScript) {
    type.Field("palyerCanvas", &PlayerScript::palyerCanvas)
        .Field("TankUI", &PlayerScript::TankUI)
        .Field("Playertank", &PlayerScript::Playertank)
        .Field("PlayerPosition", &PlayerScript::PlayerPosition)
        .Field("FadeOut", &PlayerScript::FadeOut)
        .Field("levelObjectives", &PlayerScript::levelObjectives)
        .Field("Dialogue", &PlayerScript::Dialogue)
        .Field("objectiveText", &PlayerScript::objectiveText)
        .Field("DummyTank", &PlayerScript::DummyTank)
        .Field("crossHair", &PlayerScript::crossHair);
}

IRONVALE_COMPONENT(tankButtonsScript) {
    type.Field("palyerCanvas", &tankButtonsScript::palyerCanvas)
        .Field("TankUI", &tankButtonsScript::TankUI)
        .Field("Playertank", &tankButtonsScript::Playertank)
        .Field("DummyTank", &tankButtonsScript::DummyTank)
        .Field("fadeout", &tankButtonsScript::fadeout)
        .Field("crossHair", &tankButtonsScript::crossHair)
        .Field("levelObjectives", &tankButtonsScript::levelObjectives)
        .Field("Dialogue", &tankButtonsScript::Dialogue)
        .Operation("PlayerTransform", &tankButtonsScript::PlayerTransform);
}

IRONVALE_COMPONENT(TankMover) {
    type.Field("fire", &TankMover::fire)
        .Field("Speed", &TankMover::Speed)
        .Field("TurnSpeed", &TankMover::TurnSpeed)
        .Field("weapon", &TankMover::weapon)
        .Operation("Fire", &TankMover::Fire);
}
