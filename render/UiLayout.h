#pragma once
// Where the engine's UI widgets land in the window, without drawing anything. Screen canvases (root
// objects with a Canvas) fill the view, laid out in canvas units 1080 high whatever the window's size;
// a canvas below another object (an enemy's health bar) floats at that object's place in the 3D view.
// Rects follow their anchors, pivot, position and size. An object without a rect fills its parent,
// except a rect-less button, toggle, slider, scrollbar or text, which joins a column centred in its
// parent, and a rect-less simple image with a sprite, which takes the sprite's size at the centre.
#include <string>
#include <vector>

#include "engine/color.h"
#include "render/Palette.h"
#include "render/SceneView.h"

namespace engine {
class Engine;
class GameObject;
class Selectable;
}  // namespace engine

namespace render {

// Canvas units on the height of a screen canvas.
inline constexpr float kCanvasHeight = 1080;

// Window pixels, from the top left.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    float centerX() const { return x + w / 2; }
    float centerY() const { return y + h / 2; }
};

struct UiElement {
    enum class Kind { Image, ButtonFace, Toggle, Slider, Scrollbar, Text, ButtonLabel };
    Kind kind = Kind::Image;
    const engine::GameObject* object = nullptr;
    ScreenRect rect;
    engine::Color color;  // canvas-group alpha and cross-fades applied
    std::string text;     // Text and ButtonLabel
    float fontPixels = 0;
    // Image: its fill (1 unless filled); Toggle: 1 when on; Slider: the normalised value; Scrollbar:
    // the value, with `size` the handle's share.
    float value = 1;
    float size = 0;
    SpriteLook::Shape shape = SpriteLook::Shape::Rect;
    bool interactable = true;
    // Whether a pointer stops here, and the widget it then acts on (the nearest selectable at or above
    // the element; null for a plain image or text, which only swallow the pointer).
    bool raycast = true;
    engine::Selectable* target = nullptr;
};

struct UiFrame {
    std::vector<UiElement> elements;  // back to front
    float pixelsPerUnit = 1;          // of the screen canvases

    // The front-most element that stops a pointer at (x, y); null when the pointer reaches the 3D view.
    const UiElement* Hit(float x, float y) const;
};

// `view` is the 3D view's rect in the window; `camera` places the world canvases.
UiFrame LayoutUi(engine::Engine& engine, const Palette& palette, const ScreenRect& view,
                 const CameraView& camera);

}  // namespace render
