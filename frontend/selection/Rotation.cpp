/*
 * Fades the selection screen's controls on press and release, and stops the model's tweens on
 * press and on disable; a release does not start them again.
 */
#include "frontend/selection/Rotation.h"

#include "engine/scenedata/registry.h"
#include "engine/tween/tween.h"
#include "frontend/selection/BusSelection.h"

void Rotation::OnPointerDown() {
    if (BusSelection* screen = BusSelection::Instance()) screen->FadeCanvas(true);
    engine::tween::Kill(gameObject());
}

void Rotation::OnPointerUp() {
    if (BusSelection* screen = BusSelection::Instance()) screen->FadeCanvas(false);
}

void Rotation::OnDisable() {
    // Leaves no tween running on a hidden model.
    engine::tween::Kill(gameObject());
}

IRONVALE_COMPONENT(Rotation) {
    type.Operation("OnPointerDown", &Rotation::OnPointerDown)
        .Operation("OnPointerUp", &Rotation::OnPointerUp);
}
