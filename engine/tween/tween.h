#pragma once
// The least of a tweening library: a value moved linearly to a target over seconds of game time. A
// tween belongs to the object it runs on and ends with it, or when Kill stops it.
#include <functional>

#include "engine/math.h"

namespace engine {

class CanvasGroup;
class GameObject;
class Image;
class Transform;

namespace tween {

// Moves the group's alpha from its current value to `to`; a fade already running on the group is
// replaced.
void Fade(CanvasGroup& group, float to, float seconds);
// Moves the object in a straight line to the world point `to`; `done` runs once, on arrival. A move
// already running on the object is replaced (its `done` never runs).
void Move(Transform& target, const Vector3& to, float seconds, std::function<void()> done = {});
// Moves the image's fill amount from its current value to `to`; a fill already running is replaced.
void Fill(Image& image, float to, float seconds);
// Stops every tween running on the object; values stay where they are.
void Kill(GameObject& target);
// Tweens running on the object.
int Running(const GameObject& target);

}  // namespace tween
}  // namespace engine
