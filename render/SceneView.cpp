/*
 * Turns the engine's live objects into flat lists that can be drawn without asking the engine
 * again for shapes or placement. CollectScene builds the camera's matrices first, then runs over
 * colliders, mesh renderers and particle systems, appending to one SceneView; the second pass
 * leaves out what the first has covered. ToViewport needs only the CameraView, so it can project
 * points long after the collection. Solids keep raw pointers to their objects and must not outlive
 * them.
 */
#include "render/SceneView.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/renderer.h"
#include "render/Palette.h"

namespace render {

namespace {

// Rotates, then moves, and leaves the scale out on purpose: callers put scale into sizes and
// offsets themselves, and ViewOf can invert the result without a zero scale spoiling it.
glm::mat4 Pose(const engine::Transform& t) {
    return glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
}

float MaxAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}

// A capsule along `axis` (0 X, 1 Y, 2 Z of `pose`): a cylinder between two spheres.
void AddCapsule(std::vector<Solid>& out, const glm::mat4& pose, int axis, float radius, float height,
                const engine::Color& color, const engine::GameObject* go) {
    const float r = std::max(radius, 0.0f);
    // `height` counts both round ends, so the cylinder gets the rest: radius 0.5 and height 2
    // leave 1. At height 1 or less nothing is left and the capsule shows as a sphere.
    const float body = std::max(height - 2 * r, 0.0f);
    // The cylinder's own axis is Y: turn it onto X or Z.
    glm::mat4 along(1);
    // Turning by -90 degrees about Z takes +Y to +X; turning by +90 about X, below, takes +Y to
    // +Z. Axis 1 keeps the identity.
    if (axis == 0) along = glm::rotate(glm::mat4(1), glm::radians(-90.0f), {0, 0, 1});
    if (axis == 2) along = glm::rotate(glm::mat4(1), glm::radians(90.0f), {1, 0, 0});
    const glm::mat4 axisFrame = pose * along;
    if (body > 0)
        out.push_back(
            {Primitive::Cylinder, axisFrame * glm::scale(glm::mat4(1), {2 * r, body, 2 * r}), color, go});
    // The spheres are centred on the cylinder's ends. With a body of 1 and a radius of 0.5 they
    // sit at -0.5 and 0.5 and reach -1 and 1, which gives back the full height of 2.
    for (float end : {-0.5f * body, 0.5f * body})
        out.push_back({Primitive::Sphere,
                       axisFrame * glm::translate(glm::mat4(1), {0, end, 0}) *
                           glm::scale(glm::mat4(1), glm::vec3(2 * r)),
                       color, go});
}

Primitive FromMeshKind(const std::string& kind) {
    if (kind == "sphere") return Primitive::Sphere;
    if (kind == "plane") return Primitive::Plane;
    return Primitive::Box;  // boxes, and models this view has no shape for
}

void AddCollider(SceneView& view, const engine::Collider& c, const Palette& palette) {
    const engine::GameObject& go = c.gameObject();
    const engine::Transform& t = go.transform();
    const engine::Vector3 s = t.lossyScale();
    const engine::Color color = palette.ObjectColor(go);
    const glm::mat4 pose = Pose(t);
    switch (c.kind()) {
        case engine::Collider::Kind::Box: {
            const auto& box = static_cast<const engine::BoxCollider&>(c);
            // Read from the right: the unit box is sized, moved to its centre, then posed. The
            // centre is multiplied by the scale because the pose has none: a centre 1 along X at
            // scale 2 lies 2 units along the object's own X.
            view.solids.push_back({Primitive::Box,
                                   pose * glm::translate(glm::mat4(1), box.center() * s) *
                                       glm::scale(glm::mat4(1), box.size() * s),
                                   color, &go});
            break;
        }
        case engine::Collider::Kind::Sphere: {
            const auto& sphere = static_cast<const engine::SphereCollider&>(c);
            // A sphere stays round under uneven scale by taking the largest axis, signs ignored:
            // radius 0.5 at scale (1, -3, 2) gives a diameter of 3.
            const float d = 2 * sphere.radius() * std::max(MaxAbs(s.x, s.y), std::abs(s.z));
            view.solids.push_back({Primitive::Sphere,
                                   pose * glm::translate(glm::mat4(1), sphere.center() * s) *
                                       glm::scale(glm::mat4(1), glm::vec3(d)),
                                   color, &go});
            break;
        }
        case engine::Collider::Kind::Capsule: {
            const auto& cap = static_cast<const engine::CapsuleCollider&>(c);
            // Also used as an index into the scale, so it must be 0, 1 or 2.
            const int axis = cap.direction();
            const float along = std::abs(s[axis]);
            // The radius follows the larger of the two scales across the axis, while the height
            // follows the scale along it.
            const float across = axis == 0   ? MaxAbs(s.y, s.z)
                                 : axis == 1 ? MaxAbs(s.x, s.z)
                                             : MaxAbs(s.x, s.y);
            AddCapsule(view.solids, pose * glm::translate(glm::mat4(1), cap.center() * s), axis,
                       cap.radius() * across, cap.height() * along, color, &go);
            break;
        }
        case engine::Collider::Kind::Character: {
            const auto& cc = static_cast<const engine::CharacterController&>(c);
            // Centre, radius and height are used as given, without the object's scale, and the
            // capsule stands along the object's Y.
            AddCapsule(view.solids, pose * glm::translate(glm::mat4(1), cc.center()), 1, cc.radius(),
                       cc.height(), color, &go);
            break;
        }
        case engine::Collider::Kind::Mesh: {
            const auto& mesh = static_cast<const engine::MeshCollider&>(c);
            TriangleMesh m{{}, color};
            const auto& v = mesh.vertices();
            const auto& tris = mesh.triangles();
            const int n = static_cast<int>(v.size());
            // Adding to `i` rather than subtracting from the size keeps an empty list from
            // wrapping round; one or two leftover indices at the end are ignored.
            for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                // One bad index drops the whole triangle, so the corner list stays a multiple of
                // three.
                if (std::any_of(tris.begin() + static_cast<std::ptrdiff_t>(i),
                                tris.begin() + static_cast<std::ptrdiff_t>(i) + 3,
                                [n](int k) { return k < 0 || k >= n; }))
                    continue;
                // Corners are stored in world space, scale included, since a TriangleMesh carries
                // no matrix of its own.
                for (size_t k = 0; k < 3; ++k)
                    m.triangles.push_back(t.TransformPoint(v[static_cast<size_t>(tris[i + k])]));
            }
            if (!m.triangles.empty()) view.meshes.push_back(std::move(m));
            break;
        }
    }
}

CameraView ViewOf(const engine::Camera& cam, float aspect) {
    CameraView v;
    v.found = true;
    const engine::Transform& t = cam.transform();
    v.position = t.position();
    v.right = t.right();
    v.up = t.up();
    // A point 5 units ahead has z = 5 in the camera's own frame and must have -5 in eye space for
    // the glm projections below.
    const glm::mat4 flipZ = glm::scale(glm::mat4(1), {1, 1, -1});
    v.view = flipZ * glm::inverse(Pose(t));
    // Both planes are forced apart and in front of the eye, because the projection divides by
    // their distance.
    const float nearPlane = std::max(cam.nearClipPlane, 0.01f);
    const float farPlane = std::max(cam.farClipPlane, nearPlane + 0.01f);
    if (cam.orthographic) {
        // This is half the visible height: a size of 5 at aspect 2 shows 20 by 10 units.
        const float h = cam.orthographicSize;
        v.projection = glm::ortho(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    } else {
        // The angle is vertical, in degrees. The clamp avoids 0 and 180, where the tangent of the
        // half angle gives no usable projection.
        v.projection = glm::perspective(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)), aspect,
                                        nearPlane, farPlane);
    }
    return v;
}

}  // namespace

SceneView CollectScene(engine::Engine& engine, const Palette& palette, float aspect) {
    SceneView view;
    const engine::Camera* cam = engine::Camera::main();
    if (cam) view.camera = ViewOf(*cam, aspect);
    // The body the camera rides in (the player's own capsule) would only fill a first-person view.
    auto carriesCamera = [cam](const engine::GameObject& go) {
        // Climbs from the camera's object to the root, so it matches that object and its ancestors
        // but not their other children. Without a camera the loop never starts and nothing is
        // hidden.
        for (const engine::GameObject* g = cam ? &cam->gameObject() : nullptr; g; g = g->Parent())
            if (g == &go) return true;
        return false;
    };
    // A collider gives the shape; a mesh renderer on the same object decides whether it shows and in
    // which material. A mesh renderer alone shows its mesh at the object's scale.
    for (const engine::Collider* c : engine.FindObjectsOfType<engine::Collider>()) {
        const auto* mr = c->gameObject().GetComponent<engine::MeshRenderer>();
        if (!c->enabled() || c->isTrigger() || (mr && !mr->enabled()) || carriesCamera(c->gameObject()))
            continue;
        AddCollider(view, *c, palette);
    }
    for (const engine::MeshRenderer* mr : engine.FindObjectsOfType<engine::MeshRenderer>()) {
        const engine::GameObject& go = mr->gameObject();
        const auto* c = go.GetComponent<engine::Collider>();
        // Mirrors the collider test above, so a solid collider is not joined by a second shape,
        // while an object whose collider is a trigger or disabled still shows its mesh.
        if (!mr->enabled() || (c && c->enabled() && !c->isTrigger())) continue;
        const auto kind = mr->mesh ? mr->mesh->kind : std::string("box");
        view.solids.push_back({FromMeshKind(kind),
                               Pose(go.transform()) * glm::scale(glm::mat4(1), go.transform().lossyScale()),
                               palette.ObjectColor(go), &go});
    }
    // Read once, so the systems gathered in this call share one clock value.
    const float now = engine.time().unscaledTime();
    for (const engine::ParticleSystem* p : engine.FindObjectsOfType<engine::ParticleSystem>()) {
        if (!p->enabled() || !p->isPlaying()) continue;
        const engine::GameObject& go = p->gameObject();
        engine::Color color = palette.particles;
        if (auto it = palette.names.find(go.name()); it != palette.names.end()) color = it->second;
        view.particles.push_back(
            {go.transform().position(), 0.6f * go.transform().lossyScale().y, now, color});
    }
    return view;
}

engine::Vector3 ToViewport(const CameraView& camera, const engine::Vector3& world) {
    const glm::vec4 eye = camera.view * glm::vec4(world, 1);
    const glm::vec4 clip = camera.projection * eye;
    // In a perspective view w is the depth, and a point level with the camera would divide by
    // zero. It gets the middle of the view; callers tell it apart by z.
    if (std::abs(clip.w) < 1e-6f) return {0.5f, 0.5f, -eye.z};
    // Maps -1..1 to 0..1, so 0.5 becomes 0.75. Behind a perspective camera w is negative and x and
    // y come out mirrored, so check z before using them.
    return {0.5f + 0.5f * clip.x / clip.w, 0.5f + 0.5f * clip.y / clip.w, -eye.z};
}

}  // namespace render
