/*
 * Judges damage by walking up the target's parents, and stores trail points in a list that grows
 * on demand.
 */
#include "gameplay/weapons_package/DamageBase.h"

#include <algorithm>

#include "engine/scenedata/registry.h"

bool DamageBase::DoDamageCheck(const engine::GameObject& target) const {
    // Checked before the tags, so any part of the shooter is refused even if its tag is listed.
    for (const engine::GameObject* g = &target; g; g = g->Parent())
        if (g == Owner.get()) return false;
    if (TargetTag.empty()) return true;
    for (const engine::GameObject* g = &target; g; g = g->Parent())
        if (std::find(TargetTag.begin(), TargetTag.end(), g->tag()) != TargetTag.end()) return true;
    return false;
}

void LineTrail::SetPosition(size_t index, const engine::Vector3& p) {
    // Setting index 3 on two points also creates point 2, at the origin.
    if (index >= positions.size()) positions.resize(index + 1, engine::Vector3(0));
    positions[index] = p;
}

IRONVALE_COMPONENT(DamageBase) {
    type.Field("Damage", &DamageBase::Damage).Field("TargetTag", &DamageBase::TargetTag);
}

IRONVALE_COMPONENT(LineTrail) {
    type.Field("positions", &LineTrail::positions);
}
