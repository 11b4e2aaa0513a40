#pragma once
// The window's colours, from content/window/colors.json: 3D objects by material, object name, template
// or tag, sprites by name (with a shape for the few that are not plain rectangles), and the window's
// own backdrop, grid, particles and default widget colours.
#include <map>
#include <stdexcept>
#include <string>

#include "engine/color.h"

namespace engine {
class GameObject;
}

namespace render {

class PaletteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SpriteLook {
    enum class Shape { Rect, Cross, Circle };
    engine::Color color = engine::Color::white();
    Shape shape = Shape::Rect;
};

class Palette {
  public:
    // Reads `contentDir`/window/colors.json and the templates it names; throws PaletteError naming the
    // file and the entry.
    static Palette Load(const std::string& contentDir);

    // The first match walking up from `go`: its mesh renderer's material, then for the object and each
    // parent its name (a template's root object included), then its tag; else `object`.
    engine::Color ObjectColor(const engine::GameObject& go) const;
    SpriteLook Sprite(const std::string& name) const;

    engine::Color sky{0.55f, 0.7f, 0.86f, 1};
    engine::Color grid{1, 1, 1, 0.25f};
    engine::Color object{0.63f, 0.64f, 0.66f, 1};
    engine::Color particles{1, 0.7f, 0.25f, 0.75f};
    engine::Color button{0.18f, 0.37f, 0.62f, 1};        // a button without an image of its own
    engine::Color buttonLabel{1, 1, 1, 1};               // its name, when it has no text
    engine::Color widgetTrack{0.1f, 0.1f, 0.12f, 0.8f};  // slider, scrollbar and toggle backgrounds
    engine::Color widgetFill{0.95f, 0.75f, 0.2f, 1};

    std::map<std::string, engine::Color> materials, names, tags;
    std::map<std::string, SpriteLook> sprites;
};

}  // namespace render
