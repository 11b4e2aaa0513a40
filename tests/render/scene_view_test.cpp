// What the 3D view shows of the shipped game: the level's ground and gunmen in their content colours, in
// the shapes of their colliders, through the player's camera as the engine projects it.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera.h"
#include "engine/device.h"
#include "engine/physics/colliders.h"
#include "engine/renderer.h"
#include "render/Palette.h"
#include "render/SceneView.h"
#include "tests/render/session_fixture.h"

namespace {

using render::Primitive;

class SceneViewTest : public render_test::SessionFixture {
  protected:
    render::Palette palette = render::Palette::Load(IRONVALE_CONTENT_DIR);
    float Aspect() {
        return static_cast<float>(E().device().screenWidth()) /
               static_cast<float>(E().device().screenHeight());
    }
    std::vector<const render::Solid*> Of(const render::SceneView& v, const engine::GameObject* go) {
        std::vector<const render::Solid*> out;
        for (const auto& s : v.solids)
            if (s.object == go) out.push_back(&s);
        return out;
    }
};

glm::vec3 Corner(const glm::mat4& model, glm::vec3 unit) {
    return glm::vec3(model * glm::vec4(unit, 1));
}

TEST_F(SceneViewTest, ALevelShowsItsGroundAndGunmenInTheirShapesAndColours) {
    PlayLevel(4, GameManager::GameModes::Survival, 3);  // waves of gunmen
    const render::SceneView view = render::CollectScene(E(), palette, Aspect());
    ASSERT_TRUE(view.camera.found);

    // The level's ground: a box collider with a sand box renderer on it, drawn as its collider's box.
    const engine::BoxCollider* ground = nullptr;
    for (auto* c : E().FindObjectsOfType<engine::BoxCollider>())
        if (c->gameObject().name() == "Ground" && c->gameObject().GetComponent<engine::MeshRenderer>())
            ground = c;
    ASSERT_TRUE(ground);
    const auto groundSolids = Of(view, &ground->gameObject());
    ASSERT_EQ(groundSolids.size(), 1u);
    EXPECT_EQ(groundSolids[0]->primitive, Primitive::Box);
    EXPECT_EQ(groundSolids[0]->color, palette.materials.at("sand"));
    const glm::vec3 top = Corner(groundSolids[0]->model, {0.5f, 0.5f, 0.5f});
    const glm::vec3 expected = ground->transform().position() + ground->center() + ground->size() * 0.5f;
    EXPECT_NEAR(top.x, expected.x, 1e-3);
    EXPECT_NEAR(top.y, expected.y, 1e-3);
    EXPECT_NEAR(top.z, expected.z, 1e-3);

    // Every gunman's body: a capsule (radius 0.4, height 1.9) as a cylinder between two spheres, red.
    int bodies = 0;
    for (auto* c : E().FindObjectsOfType<engine::CapsuleCollider>()) {
        if (c->gameObject().Parent() == nullptr || c->gameObject().Parent()->tag() != "Enemy") continue;
        ++bodies;
        const auto parts = Of(view, &c->gameObject());
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(parts[0]->primitive, Primitive::Cylinder);
        EXPECT_EQ(parts[0]->color, palette.tags.at("Enemy"));
        const glm::vec3 base = c->transform().position();
        EXPECT_NEAR(Corner(parts[0]->model, {0, 0.5f, 0}).y - base.y, 0.95f + 0.55f, 1e-3);  // cylinder top
        EXPECT_NEAR(Corner(parts[1]->model, {0, -0.5f, 0}).y - base.y, 0, 1e-3);             // lowest point
        EXPECT_NEAR(Corner(parts[2]->model, {0, 0.5f, 0}).y - base.y, 1.9f, 1e-3);           // highest point
    }
    EXPECT_GE(bodies, 2);

    // The player's own capsule carries the camera and is left out; the hidden muzzle flashes too.
    const engine::GameObject* player = E().FindGameObjectWithTag("Player");
    ASSERT_TRUE(player);
    EXPECT_TRUE(Of(view, player).empty());
    for (auto* mr : E().FindObjectsOfType<engine::MeshRenderer>())
        if (!mr->enabled()) {
            EXPECT_TRUE(Of(view, &mr->gameObject()).empty()) << mr->gameObject().name();
        }
}

TEST_F(SceneViewTest, TheViewProjectsAsTheEnginesMainCamera) {
    PlayLevel(4, GameManager::GameModes::Survival, 3);
    const engine::Camera* cam = engine::Camera::main();
    ASSERT_TRUE(cam);
    const render::SceneView view = render::CollectScene(E(), palette, Aspect());
    const glm::vec3 eye = cam->transform().position();
    const glm::vec3 points[] = {eye + cam->transform().forward() * 10.0f,
                                eye + cam->transform().forward() * 25.0f + cam->transform().right() * 4.0f,
                                eye + glm::vec3(3, -1.5f, 8), eye + glm::vec3(-6, 2, 30)};
    for (const glm::vec3& p : points) {
        const glm::vec3 want = cam->WorldToViewportPoint(p);
        const glm::vec3 got = render::ToViewport(view.camera, p);
        EXPECT_NEAR(got.x, want.x, 1e-4);
        EXPECT_NEAR(got.y, want.y, 1e-4);
        EXPECT_NEAR(got.z, want.z, 1e-4);
    }
}

}  // namespace
