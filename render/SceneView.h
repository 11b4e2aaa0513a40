#pragma once
// What the 3D view shows, gathered from the engine without drawing anything: every active object with an
// enabled collider (triggers, and the body carrying the camera, aside) in the collider's shape, or with
// only a mesh renderer in its mesh's, as unit primitives placed in the world in their content colour (a
// disabled mesh renderer hides its object); the playing particle systems; the main camera's matrices.
#include <glm/glm.hpp>
#include <vector>

#include "engine/color.h"
#include "engine/math.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace render {

class Palette;

// Unit primitives: a box of size 1, a sphere of diameter 1, a cylinder of diameter 1 and height 1 along
// Y, a 10 x 10 plane facing +Y, all centred on the origin.
enum class Primitive { Box, Sphere, Cylinder, Plane };

struct Solid {
    Primitive primitive = Primitive::Box;
    glm::mat4 model{1};  // the unit primitive to world space
    engine::Color color;
    const engine::GameObject* object = nullptr;
};

// World-space triangles of a mesh collider.
struct TriangleMesh {
    std::vector<engine::Vector3> triangles;  // three corners each
    engine::Color color;
};

struct Particles {
    engine::Vector3 position{0};
    float size = 0.5f;  // world units across a puff
    float time = 0;     // seconds that drive the puffs' motion
    engine::Color color;
};

struct CameraView {
    bool found = false;  // false: no main camera, only the backdrop shows
    glm::mat4 view{1};   // world to OpenGL eye space (the engine's +Z forward becomes -Z)
    glm::mat4 projection{1};
    engine::Vector3 position{0};
    engine::Vector3 right{1, 0, 0}, up{0, 1, 0};
};

struct SceneView {
    CameraView camera;
    std::vector<Solid> solids;
    std::vector<TriangleMesh> meshes;
    std::vector<Particles> particles;
};

// `aspect` is the width over the height of the view.
SceneView CollectScene(engine::Engine& engine, const Palette& palette, float aspect);

// Where a world point lands in the view: x, y in 0..1 from the bottom left, z the distance in front of
// the camera (negative behind it).
engine::Vector3 ToViewport(const CameraView& camera, const engine::Vector3& world);

}  // namespace render
