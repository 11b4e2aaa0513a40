/*
 * Keeps an object listed on the minimap while it is enabled and, for waypoints, floats an icon
 * over it on the screen. Enabling registers the object and creates the icon under the level's
 * waypoint canvas; LateUpdate then moves the icon each frame. Once the map no longer lists the
 * object, the icon is destroyed for good.
 */
#include "gameplay/minimap/MapMarker.h"

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/minimap/MiniMap.h"

MiniMap* MapMarker::Map() const {
    LevelManager* m = LevelManager::Instance();
    return m ? m->minimap : nullptr;
}

void MapMarker::OnEnable() {
    // Must come before the icon exists, since LateUpdate drops the icon of an object the map
    // doesn't list.
    if (MiniMap* map = Map()) map->AddMarker(&gameObject());
    if (waypoint && !dropped_ && !indicator_) MakeIndicator();
}

void MapMarker::OnDisable() {
    if (engine().unloading()) return;
    if (MiniMap* map = Map()) map->RemoveMarker(&gameObject());
    // Hidden rather than destroyed, so enabling again reuses it and LateUpdate shows it.
    if (engine::GameObject* i = indicator_.get()) i->SetActive(false);
}

void MapMarker::OnDestroy() {
    if (engine().unloading()) return;
    if (engine::GameObject* i = indicator_.get()) engine().Destroy(i);
}

void MapMarker::MakeIndicator() {
    LevelManager* m = LevelManager::Instance();
    // Without a canvas no icon is made; the next OnEnable tries again.
    if (!m || !m->waypointCanvas) return;
    engine::GameObject* i = engine().CreateGameObject(name() + " marker", &m->waypointCanvas->gameObject());
    auto* rect = i->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {size, size};
    auto* image = i->AddComponent<engine::Image>();
    image->sprite = icon;
    indicator_ = i;
}

void MapMarker::LateUpdate() {
    engine::GameObject* i = indicator_.get();
    if (!i) return;
    MiniMap* map = Map();
    if (map && !map->HasMarker(&gameObject())) {
        // Stops a later OnEnable from making a new icon.
        dropped_ = true;
        engine().Destroy(i);
        indicator_.reset();
        return;
    }
    const engine::Camera* cam = engine::Camera::main();
    // With no main camera, the depth of -1 hides the icon.
    const engine::Vector3 vp =
        cam ? cam->WorldToViewportPoint(transform().position() + engine::Vector3(0, height, 0))
            : engine::Vector3(0, 0, -1);
    // Behind the camera there is nowhere on the screen to put it.
    const bool shown = vp.z > 0;
    if (i->activeSelf() != shown) i->SetActive(shown);
    if (!shown) return;
    auto* rect = i->GetComponent<engine::RectTransform>();
    // Viewport coordinates serve directly as anchors: (0.5, 0.5) is the centre of the parent.
    rect->anchorMin = rect->anchorMax = {vp.x, vp.y};
    rect->anchoredPosition = {0, 0};
}

IRONVALE_COMPONENT(MapMarker) {
    type.Field("waypoint", &MapMarker::waypoint)
        .Field("icon", &MapMarker::icon)
        .Field("height", &MapMarker::height)
        .Field("size", &MapMarker::size);
}
