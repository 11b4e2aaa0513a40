#pragma once
// Shared names: animation parameters (as integer ids), input axes and buttons, tags.
#include <string>

struct Statics {
    static int AnimatorHash(const std::string& name);

    static const int horizontal, vertical, special, specialType, onLocomotion, jumpType, jump, onAir,
        mirrorJump, scaling, airTime, attack, onCombat, isDead, hitReaction, interaction, hasHammer,
        footSteps;

    static inline const std::string Horizontal = "Horizontal";
    static inline const std::string Vertical = "Vertical";
    static inline const std::string Jump = "Jump";
    static inline const std::string attackInput = "Fire1";
    static inline const std::string interactInput = "Fire2";
    static inline const std::string player = "Player";
    static inline const std::string enemy = "Enemy";
};
