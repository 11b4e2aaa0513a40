/*
 * Sends a Damage message to each found object tagged Enemy that lies within the radius of this
 * object, so no particular enemy class has to be known here.
 */
#include "gameplay/enemies/ScriptedStrike.h"

#include "engine/engine.h"
#include "engine/scenedata/registry.h"

void ScriptedStrike::Strike() {
    const engine::Vector3 here = transform().position();
    for (engine::GameObject* enemy : engine().FindGameObjectsWithTag("Enemy"))
        if (radius <= 0 || engine::Distance(enemy->transform().position(), here) <= radius)
            enemy->SendMessage("Damage", damage);
}

IRONVALE_COMPONENT(ScriptedStrike) {
    type.Field("damage", &ScriptedStrike::damage).Field("radius", &ScriptedStrike::radius);
    type.Operation("Strike", &ScriptedStrike::Strike);
}
