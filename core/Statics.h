#pragma once
// Shared names: animation parameters (as integer ids), input axes and buttons, tags.
#include <string>
#include <vector>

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
    // Every axis and every button (a key as "key:Name") the game reads; input files name only these.
    static const std::vector<std::string>& InputAxes();
    static const std::vector<std::string>& InputButtons();

    static inline const std::string player = "Player";
    static inline const std::string enemy = "Enemy";
};
