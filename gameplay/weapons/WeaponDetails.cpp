/*
 * Separates what the panel should show from what it shows: UpdateStats only stores the chosen
 * gun's numbers as targets, and Update moves the bars toward them frame by frame. Awake empties
 * the name and the bars, so the first gun fills from zero.
 */
#include "gameplay/weapons/WeaponDetails.h"

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"

void WeaponSpecs::Awake() {
    if (GunName) GunName->text.clear();
    for (engine::Image* bar : {Damage, Accuracy, FireRate, Range})
        if (bar) bar->fillAmount(0);
}

void WeaponSpecs::UpdateStats(WeaponItem* item) {
    // A null item keeps the previous gun's name and targets.
    if (!item) return;
    if (GunName) GunName->text = item->Name;
    targetDamage = item->Damage;
    targetAccuracy = item->Accuracy;
    targetFirerate = item->FireRate;
    targetRange = item->Range;
}

void WeaponSpecs::Update() {
    // Scaled by frame time: at the default 0.5 per second a bar takes two seconds from 0 to 1,
    // whatever the frame rate.
    const float step = BarFillSpeed * engine().time().deltaTime();
    const std::pair<engine::Image*, float> bars[] = {
        {Damage, targetDamage}, {Accuracy, targetAccuracy}, {FireRate, targetFirerate}, {Range, targetRange}};
    for (const auto& [bar, target] : bars)
        if (bar) bar->fillAmount(engine::MoveTowards(bar->fillAmount(), target, step));
}

IRONVALE_COMPONENT(WeaponItem) {
    type.Field("Name", &WeaponItem::Name).Field("Damage", &WeaponItem::Damage);
    type.Field("Accuracy", &WeaponItem::Accuracy).Field("FireRate", &WeaponItem::FireRate);
    type.Field("Range", &WeaponItem::Range);
}

IRONVALE_COMPONENT(WeaponSpecs) {
    type.Field("GunName", &WeaponSpecs::GunName).Field("Damage", &WeaponSpecs::Damage);
    type.Field("Accuracy", &WeaponSpecs::Accuracy).Field("FireRate", &WeaponSpecs::FireRate);
    type.Field("Range", &WeaponSpecs::Range).Field("BarFillSpeed", &WeaponSpecs::BarFillSpeed);
    type.Operation("UpdateStats", &WeaponSpecs::UpdateStats);
}
