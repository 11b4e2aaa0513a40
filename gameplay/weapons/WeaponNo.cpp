/*
 * Turns a touch by the player or the bike into an offer held by the level.
 */
#include "gameplay/weapons/WeaponNo.h"

#include "core/Statics.h"
#include "engine/physics/colliders.h"
#include "engine/scenedata/registry.h"
#include "gameplay/level/LevelManager.h"

void WeaponNo::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(Statics::player) && !other.CompareTag("Bike")) return;
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    // Set before the panel opens; weaponselector::NewGunUnlock later reads it as a 0-based index.
    level->weaponNo = GunNo;
    if (level->GunsRewardPanel) level->GunsRewardPanel->SetActive(true);
}

IRONVALE_COMPONENT(WeaponNo) {
    type.Field("GunNo", &WeaponNo::GunNo);
}
