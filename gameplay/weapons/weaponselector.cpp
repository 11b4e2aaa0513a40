/*
 * Runs gun changes as routines that send a retract message, wait, then hide and show gun objects.
 * RunSwitch holds the only routine handle, so inventory, picked guns, unlocks and the next-gun
 * operation replace each other's pending switch. Update refreshes the HUD and turns a change of
 * inventoryOn into a switch. Guns publish their magazine in currentammo and draw on the reserve
 * entry that CurrentReserve returns. Indices are 0-based here, while CurrentGun and the "Gun"
 * store keys count from 1.
 */
#include "gameplay/weapons/weaponselector.h"

#include <algorithm>
#include <string>

#include "core/GameManager.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "frontend/selection/BusSelection.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/player/playercontroller.h"

namespace {
engine::SingleInstance<weaponselector> gInstance;
}  // namespace

weaponselector* weaponselector::instance() {
    return gInstance.recorded();
}

bool weaponselector::IsOwned(int32_t index) {
    // Gun number 1 is always owned; the others by the key the gun screen writes.
    if (index == 0) return true;
    if (index < 0 || !engine::Engine::HasCurrent()) return false;
    // Index 2 reads the key "Gun3"; a missing key reads as 0, which means not owned.
    return engine::Engine::Current().store().GetInt("Gun" + std::to_string(index + 1), 0) == 1;
}

// ---------------------------------------------------------------- life

void weaponselector::Awake() {
    gInstance.Record(this);
    // All guns start hidden; the switch begun in OnEnable shows the chosen one after its wait.
    for (int32_t i = 0; i < count(); ++i) Show(i, false);
    const int32_t wanted = GameManager::Instance().CurrentGun - 1;
    // With five guns, a CurrentGun of 9 gives 8 and is held to 4. The empty list is handled apart
    // because std::clamp needs its lower bound not to exceed its upper one.
    currentweapon = count() > 0 ? std::clamp(wanted, 0, count() - 1) : 0;
    if (currentweapon != wanted)
        engine::Log::Warning("CurrentGun " + std::to_string(wanted + 1) + " is outside 1.." +
                             std::to_string(count()) + "; holding gun " + std::to_string(currentweapon + 1));
    engine::Log::Debug("gun: " + std::to_string(currentweapon + 1));
    canswitch = true;
    HaveWeapons.assign(Weapons.size(), true);
    if (WeaponsAmmo.empty()) WeaponsAmmo.assign(Weapons.size(), 0);
    playercontrol = GetComponent<playercontroller>();
}

void weaponselector::OnEnable() {
    // Both flags change together, so Update sees no difference and does not replace the switch
    // started here.
    inventoryOn = false;
    oldinventoryOn = false;
    RunSwitch(selectWeapon(currentweapon));
}

void weaponselector::OnDestroy() {
    gInstance.Forget(this);
}

// ---------------------------------------------------------------- calls from the guns

void weaponselector::InitCurrentWeaponAmmo(int32_t amountAmmo) {
    // Covers a gun that calls while the list is still empty: without an entry CurrentReserve
    // returns null and the amount would be lost.
    if (WeaponsAmmo.empty()) WeaponsAmmo.assign(Weapons.size(), 0);
    // Added, not assigned: an entry of 0 plus a gun's -1 becomes -1, the mark for unlimited.
    if (int32_t* reserve = CurrentReserve()) *reserve += amountAmmo;
}

void weaponselector::UpdateCurrentWeaponAmmo(int32_t amountAmmo) {
    if (int32_t* reserve = CurrentReserve()) *reserve = amountAmmo;
}

int32_t* weaponselector::CurrentReserve() {
    if (currentweapon < 0 || currentweapon >= static_cast<int32_t>(WeaponsAmmo.size())) return nullptr;
    return &WeaponsAmmo[static_cast<size_t>(currentweapon)];
}

void weaponselector::showAIM(bool show) {
    if (AIM) AIM->SetActive(show);
}

// ---------------------------------------------------------------- every frame

void weaponselector::Update() {
    const int32_t* reserve = CurrentReserve();
    // A missing entry reads as -1 like an unlimited one, and both leave the counter blank; 12
    // rounds with 90 in reserve show as "12 / 90".
    const int32_t total = reserve ? *reserve : -1;
    if (currentammo != oldAmmo || total != oldTotalAmmo) {
        if (ammotext)
            ammotext->text = total == -1 ? "" : std::to_string(currentammo) + " / " + std::to_string(total);
        oldAmmo = currentammo;
        oldTotalAmmo = total;
    }
    if (grenadetext) grenadetext->text = std::to_string(grenade);

    const bool onLadder = playercontrol && playercontrol->climbladder;
    if (engine().input().GetButtonDown("Inventory") && canswitch && !onLadder) {
        inventoryOn = !inventoryOn;
        if (myaudio && switchsound && myaudio->isActiveAndEnabled()) myaudio->PlayOneShot(switchsound);
    }
    // Comparing with the last handled value starts one switch per change instead of one every
    // frame.
    if (inventoryOn != oldinventoryOn) {
        if (inventoryOn) {
            weaponIndex = currentweapon;
            RunSwitch(HideWeapon(weaponIndex));
        } else {
            RunSwitch(selectWeapon(weaponIndex));
        }
        oldinventoryOn = inventoryOn;
    }
}

// ---------------------------------------------------------------- switching

engine::GameObject* weaponselector::Gun(int32_t index) const {
    // Out-of-range indices and empty slots both give null, which lets Show and the message calls
    // skip them.
    if (index < 0 || index >= count() || !Weapons[static_cast<size_t>(index)]) return nullptr;
    return &Weapons[static_cast<size_t>(index)]->gameObject();
}

void weaponselector::Show(int32_t index, bool on) const {
    if (engine::GameObject* g = Gun(index)) g->SetActive(on);
}

// The routines change currentweapon and previousWeapon only after their wait, so when one is
// replaced while waiting, those indices still name the gun it was about to put away.
void weaponselector::RunSwitch(engine::Routine r) {
    StopCoroutine(switch_);
    switch_ = StartCoroutine(std::move(r));
}

// Puts away previousWeapon, not currentweapon, because NewGunUnlock has already moved
// currentweapon to the new gun. Hiding comes before showing, so choosing the same gun again ends
// with it visible.
engine::Routine weaponselector::selectWeapon(int32_t index) {
    if (engine::GameObject* g = Gun(previousWeapon)) g->BroadcastMessage("doRetract");
    co_await engine::WaitForSeconds(0.5f);
    Show(previousWeapon, false);
    Show(index, true);
    if (engine::GameObject* g = Gun(index)) g->BroadcastMessage("doNormal");
    currentweapon = index;
    previousWeapon = index;
}

// Puts away the gun in hand, so currentweapon must still name it when this runs; callers pass the
// new index and leave the field alone.
engine::Routine weaponselector::ChangeWeapon2(int32_t next) {
    if (engine::GameObject* g = Gun(currentweapon)) g->BroadcastMessage("doRetract");
    co_await engine::WaitForSeconds(0.5f);
    Show(currentweapon, false);
    // Running past the end wraps to the first gun: with five guns, 5 becomes 0.
    currentweapon = next >= count() ? 0 : next;
    Show(currentweapon, true);
    if (engine::GameObject* g = Gun(currentweapon)) g->BroadcastMessage("doNormal");
    // Keeps the index that selectWeapon will hide next time in step with the gun now shown.
    previousWeapon = currentweapon;
    if (AimBtn) AimBtn->SetActive(currentweapon != 2);
}

// Leaves currentweapon and previousWeapon untouched, so closing the inventory can bring the same
// gun back.
engine::Routine weaponselector::HideWeapon(int32_t index) {
    if (engine::GameObject* g = Gun(index)) g->BroadcastMessage("doRetract");
    co_await engine::WaitForSeconds(0.15f);
    Show(index, false);
}

void weaponselector::NewGunUnlock() {
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    const int32_t index = level->weaponNo;
    if (index < 0 || index >= count()) {
        engine::Log::Warning("NewGunUnlock: no gun " + std::to_string(index));
        return;
    }
    // Set ahead of the routine's wait, so CurrentReserve already points at the new gun's entry.
    currentweapon = index;
    RunSwitch(selectWeapon(index));
    // Closes the inventory without Update noticing a change, which would replace the switch just
    // started.
    inventoryOn = false;
    oldinventoryOn = false;
    for (int32_t i = 0; i < count(); ++i) Show(i, false);
    HaveWeapons[static_cast<size_t>(index)] = true;
}

void weaponselector::selectPickedWeapons(int32_t index) {
    if (index < 0 || index >= count()) return;
    HaveWeapons[static_cast<size_t>(index)] = true;
    // Only the first pick stores the gun to return to. Picking gun 3 while holding 0, then gun 4
    // after 20 ticks, keeps lastWeapon at 0 and restarts the count.
    if (!isTimerStart) {
        lastWeapon = currentweapon;
        isTimerStart = true;
        InvokeRepeating("PickedGunTimer", 1.0f, 1.0f, [this] { PickedGunTick(); });
    }
    time = 0;
    RunSwitch(ChangeWeapon2(index));
}

void weaponselector::PickedGunTick() {
    // The first 29 ticks, one second apart, return here; the 30th ends the timer and restores the
    // earlier gun.
    if (++time < 30) return;
    CancelInvoke("PickedGunTimer");
    isTimerStart = false;
    RunSwitch(ChangeWeapon2(lastWeapon));
}

void weaponselector::NextWeapons() {
    // Guns past the gun screen's count are not for sale; a scene opened without it uses every gun.
    const int32_t screen = BusSelection::NumberOfGuns;
    const int32_t limit = screen > 0 ? std::min(screen, count()) : count();
    // Looks upward from the gun in hand, then from 0 up to it, so the next owned gun in circular
    // order wins. Holding gun 2 with no later gun owned leads to gun 0 or 1; if no other gun
    // qualifies, nothing changes.
    for (int32_t i = currentweapon + 1; i < limit; ++i)
        if (IsOwned(i)) {
            RunSwitch(ChangeWeapon2(i));
            return;
        }
    for (int32_t i = 0; i < currentweapon && i < limit; ++i)
        if (IsOwned(i)) {
            RunSwitch(ChangeWeapon2(i));
            return;
        }
}

void weaponselector::playSwithSound() {
    if (myaudioSource && switchsound && myaudioSource->isActiveAndEnabled())
        myaudioSource->PlayOneShot(switchsound, 1);
}

IRONVALE_COMPONENT(weaponselector) {
    type.Field("Weapons", &weaponselector::Weapons).Field("WeaponsAmmo", &weaponselector::WeaponsAmmo);
    type.Field("grenade", &weaponselector::grenade).Field("selectInterval", &weaponselector::selectInterval);
    type.Field("nextselect", &weaponselector::nextselect).Field("ammotext", &weaponselector::ammotext);
    type.Field("grenadetext", &weaponselector::grenadetext).Field("AIM", &weaponselector::AIM);
    type.Field("AimBtn", &weaponselector::AimBtn).Field("switchsound", &weaponselector::switchsound);
    type.Field("myaudio", &weaponselector::myaudio).Field("myaudioSource", &weaponselector::myaudioSource);
    type.Operation("NewGunUnlock", &weaponselector::NewGunUnlock);
    type.Operation("selectPickedWeapons", &weaponselector::selectPickedWeapons);
    type.Operation("NextWeapons", &weaponselector::NextWeapons);
    type.Operation("playSwithSound", &weaponselector::playSwithSound);
    type.Instance([] { return weaponselector::instance(); });
}
