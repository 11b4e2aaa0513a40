#include "core/Statics.h"

#include <cstdint>

int Statics::AnimatorHash(const std::string& name) {
    // FNV-1a: stable across runs, so ids can be compared with stored ones.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

const int Statics::horizontal = AnimatorHash("horizontal");
const int Statics::vertical = AnimatorHash("vertical");
const int Statics::special = AnimatorHash("special");
const int Statics::specialType = AnimatorHash("specialType");
const int Statics::onLocomotion = AnimatorHash("onLocomotion");
const int Statics::jumpType = AnimatorHash("jumpType");
const int Statics::jump = AnimatorHash("jump");
const int Statics::onAir = AnimatorHash("onAir");
const int Statics::mirrorJump = AnimatorHash("mirrorJump");
const int Statics::scaling = AnimatorHash("scaling");
const int Statics::airTime = AnimatorHash("airTime");
const int Statics::attack = AnimatorHash("attack");
const int Statics::onCombat = AnimatorHash("onCombat");
const int Statics::isDead = AnimatorHash("isDead");
const int Statics::hitReaction = AnimatorHash("TriggerReaction");
const int Statics::interaction = AnimatorHash("interact");
const int Statics::hasHammer = AnimatorHash("hasHammer");
const int Statics::footSteps = AnimatorHash("footSteps");

const std::vector<std::string>& Statics::InputAxes() {
    // Fire1 is also read as an axis (a trigger held part way); the training and the sky-dive read the
    // joystick's own axes.
    static const std::vector<std::string> axes{Horizontal,  Vertical,          "Mouse X",        "Mouse Y",
                                               attackInput, "Joystick Move X", "Joystick Move Y"};
    return axes;
}

const std::vector<std::string>& Statics::InputButtons() {
    static const std::vector<std::string> buttons{
        attackInput, interactInput, Jump, "Aim", "Crouch", "Inventory", "Melee", "Reload", "ThrowGrenade",
        "key:Escape",
        // the frame-rate display's toggle (EasyFramerateCounter::keyCode)
        "key:F1"};
    return buttons;
}
