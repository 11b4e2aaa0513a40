// The shipped game in the window, checked on its pixels: the main menu's buttons where the layout puts
// them in their colours, a gameplay frame with the ground, an enemy and the crosshair, the launch ad as an
// overlay closed early from its button or the back key, and clicks and keys reaching the game.
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/device.h"
#include "engine/physics/colliders.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "render/Overlays.h"
#include "tests/window/window_fixture.h"

namespace {

using render::UiElement;
using window_test::Expected;
using window_test::Near;
using window_test::Shaded;

class WindowTest : public window_test::WindowFixture {};

TEST_F(WindowTest, TheMainMenuShowsItsButtonsWhereTheyAreLaidOutInTheirColours) {
    MenuWithoutAds();
    const auto shot = Shot("menu");
    const render::Palette palette = render::Palette::Load(IRONVALE_CONTENT_DIR);
    int buttons = 0;
    for (const UiElement& e : window->ui().elements) {
        // A button's own face: its image, or the window's face for a button without one.
        if (!e.target || &e.target->gameObject() != e.object || !dynamic_cast<engine::Button*>(e.target))
            continue;
        if (e.kind != UiElement::Kind::Image && e.kind != UiElement::Kind::ButtonFace) continue;
        SCOPED_TRACE(e.object->name());
        ++buttons;
        // Away from its label, which sits in the middle.
        EXPECT_TRUE(
            Near(shot.At(e.rect.x + e.rect.w * 0.12f, e.rect.y + e.rect.h * 0.2f), Expected(e.color)));
    }
    EXPECT_GE(buttons, 7);  // Play, the five below it, Settings
    // Play is the big green one, centred above the others.
    const UiElement* play = Element("PlayBtn", UiElement::Kind::Image);
    ASSERT_TRUE(play);
    const render::ScreenRect view = window->View(E());
    EXPECT_NEAR(play->rect.centerX(), view.centerX(), 1);
    for (const char* below : {"LeaderboardBtn", "RateBtn", "ExitBtn"})
        EXPECT_GT(Element(below, UiElement::Kind::Image)->rect.y, play->rect.y + play->rect.h) << below;
    EXPECT_TRUE(Near(shot.At(play->rect.x + 10, play->rect.y + 10),
                     Expected(engine::Color::Parse("#2fa84f").value())));
    // Between the widgets the sky of the menu's camera shows.
    EXPECT_TRUE(Near(shot.At(view.x + 3, view.centerY()), Expected(palette.sky)));
}

TEST_F(WindowTest, AGameplayFrameShowsTheGroundAnEnemyAndTheCrosshair) {
    PlayLevel(4, GameManager::GameModes::Survival, 3);
    session->RunFor(1);
    const auto shot = Shot("screenshot");  // the README's picture
    const render::ScreenRect view = window->View(E());
    const render::Palette palette = render::Palette::Load(IRONVALE_CONTENT_DIR);

    // The crosshair: centred, in its image's colour on its arms.
    const UiElement* cross = Element("Crosshair", UiElement::Kind::Image);
    ASSERT_TRUE(cross);
    EXPECT_NEAR(cross->rect.centerX(), view.centerX(), 1);
    EXPECT_NEAR(cross->rect.centerY(), view.centerY(), 1);
    const float arm = cross->rect.w * 0.4f;
    for (const auto& [dx, dy] : {std::pair{arm, 0.0f}, {-arm, 0.0f}, {0.0f, arm}, {0.0f, -arm}})
        EXPECT_TRUE(
            Near(shot.At(cross->rect.centerX() + dx, cross->rect.centerY() + dy), Expected(cross->color), 8));

    // The ground below the horizon, in the level's sand, lit from above; the sky above it.
    const engine::Camera* cam = engine::Camera::main();
    ASSERT_TRUE(cam);
    const glm::vec3 ahead = cam->transform().position() + cam->transform().forward() * 6.0f;
    const glm::vec3 onGround = cam->WorldToViewportPoint({ahead.x, 0, ahead.z});
    const float gx = view.x + view.w * 0.3f, gy = view.y + (1 - onGround.y) * view.h;
    ASSERT_EQ(window->ui().Hit(gx, gy), nullptr);
    EXPECT_TRUE(Shaded(shot.At(gx, gy), palette.materials.at("sand")));
    const glm::vec3 high = cam->WorldToViewportPoint(
        cam->transform().position() + cam->transform().forward() * 50.0f + glm::vec3(0, 40, 0));
    const float sx = view.x + view.w * 0.4f, sy = view.y + (1 - high.y) * view.h;
    if (window->ui().Hit(sx, sy) == nullptr) {
        EXPECT_TRUE(Near(shot.At(sx, sy), Expected(palette.sky)));
    }

    // An enemy in view: the middle of a gunman's body is red.
    int seen = 0;
    for (auto* body : E().FindObjectsOfType<engine::CapsuleCollider>()) {
        const engine::GameObject* root = body->gameObject().Parent();
        if (!root || root->tag() != "Enemy") continue;
        const glm::vec3 at = cam->WorldToViewportPoint(body->transform().position() + glm::vec3(0, 0.95f, 0));
        const float x = view.x + at.x * view.w, y = view.y + (1 - at.y) * view.h;
        if (at.z <= 0 || !view.Contains(x, y) || window->ui().Hit(x, y)) continue;
        EXPECT_TRUE(Shaded(shot.At(x, y), palette.tags.at("Enemy"))) << root->name();
        ++seen;
    }
    EXPECT_GE(seen, 1);
}

TEST_F(WindowTest, TheLaunchAdIsAnOverlayThatItsButtonOrTheBackKeyClosesEarly) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "close button");
        if (byKey) {
            TearDown();
            SetUp();
        }
        session->Boot();
        ASSERT_TRUE(session->RunUntil([&] { return sims().adOnScreen().has_value(); }, 30));
        session->RunFor(0.2);
        const auto ad = sims().adOnScreen();
        ASSERT_TRUE(ad && ad->closesAt);
        const auto shot = Shot(byKey ? "launch-ad-key" : "launch-ad");
        const render::ScreenRect view = window->View(E());
        const float ppu = window->ui().pixelsPerUnit;
        EXPECT_TRUE(Near(shot.At(view.x + 4, view.y + view.h - 4), Expected(render::kAdBackdrop)));
        EXPECT_TRUE(Near(shot.At(view.centerX(), view.y + view.h * 0.24f), Expected(render::kAdCard)));
        const render::ScreenRect close = render::AdCloseRect(view, ppu);
        EXPECT_TRUE(Near(shot.At(close.centerX(), close.y + close.h * 0.15f), Expected(render::kAdClose)));

        // Closed well before its script would close it.
        ASSERT_LT(E().time().realtimeAsDouble() + 0.5, *ad->closesAt);
        if (byKey) {
            Key(SDLK_ESCAPE, true);
            window->Frame(E(), &sims());
            Key(SDLK_ESCAPE, false);
        } else {
            Click(close.centerX(), close.centerY());
        }
        EXPECT_FALSE(sims().adOnScreen());
        // The layer hears the close and the start-up goes on to the menu.
        EXPECT_TRUE(session->RunUntil([&] { return ActiveScene() == 1; }, 30));
        EXPECT_FALSE(sims().adOnScreen());
    }
}

TEST_F(WindowTest, AClickOnAMenuButtonFiresItsBinding) {
    MenuWithoutAds();
    auto settingsOpen = [&] {
        for (auto* b : E().FindObjectsOfType<engine::Button>())
            if (b->gameObject().name() == "SettingCloseBtn") return true;
        return false;
    };
    // A click on the 3D view between the widgets does nothing; one on Settings opens its panel.
    const render::ScreenRect view = window->View(E());
    ASSERT_EQ(window->ui().Hit(view.x + 3, view.centerY()), nullptr);
    Click(view.x + 3, view.centerY());
    EXPECT_FALSE(settingsOpen());
    const UiElement* settings = Element("SettingsBtn", UiElement::Kind::Image);
    ASSERT_TRUE(settings);
    Click(settings->rect.x + 5, settings->rect.y + 5);
    EXPECT_TRUE(settingsOpen());
}

TEST_F(WindowTest, PlayGoesToLevelSelectThroughAnInterstitial) {
    E().store().SetInt("SDKsessionNumber", 1);  // interstitials start in the second session
    MenuWithoutAds();
    const UiElement* face = Element("PlayBtn", UiElement::Kind::Image);
    ASSERT_TRUE(face);
    Click(face->rect.x + 10, face->rect.y + 10);
    // With the default scenario an interstitial comes first, over everything.
    ASSERT_TRUE(session->RunUntil(
        [&] {
            const auto ad = sims().adOnScreen();
            return ad && ad->kind == services::sim::AdKind::Interstitial;
        },
        15));
    EXPECT_EQ(render::GatherAds(E(), sims()).placement, "Menu / PlayBtn");
    const auto shot = Shot("play-interstitial");
    const render::ScreenRect view = window->View(E());
    EXPECT_TRUE(Near(shot.At(view.x + 4, view.y + view.h - 4), Expected(render::kAdBackdrop)));
    EXPECT_TRUE(session->RunUntil([&] { return ActiveScene() == 2; }, 30)) << "no level select";
}

TEST_F(WindowTest, KeysAndTheMouseReachTheInputLayerAndF1ShowsTheKeys) {
    MenuWithoutAds();
    auto& in = E().input();
    auto frame = [&] {
        window->Frame(E(), &sims());
        session->Step();  // the input layer latches at the start of a frame
    };
    Key(SDLK_w, true);
    Key(SDLK_LSHIFT, true);
    Key(SDLK_ESCAPE, true);
    frame();
    EXPECT_EQ(in.GetAxis("Vertical"), 1);
    EXPECT_TRUE(in.GetButton("Fire2"));
    EXPECT_TRUE(in.GetKey("Escape"));
    Key(SDLK_w, false);
    Key(SDLK_LSHIFT, false);
    Key(SDLK_ESCAPE, false);
    frame();
    EXPECT_EQ(in.GetAxis("Vertical"), 0);
    EXPECT_FALSE(in.GetButton("Fire2"));
    EXPECT_FALSE(in.GetKey("Escape"));

    EXPECT_FALSE(window->helpShown());
    Key(SDLK_F1, true);
    frame();
    EXPECT_TRUE(window->helpShown());
}

TEST_F(WindowTest, TheEnginesScreenKeepsItsShapeInAWindowOfAnotherShape) {
    window.reset();  // one window at a time
    window::WindowOptions wo;
    wo.contentDir = IRONVALE_CONTENT_DIR;
    wo.width = 1600;
    wo.height = 600;
    window = std::make_unique<window::GameWindow>(wo);
    ASSERT_EQ(E().device().screenWidth() * 9, E().device().screenHeight() * 16);
    const render::ScreenRect view = window->View(E());
    EXPECT_NEAR(view.h, 600, 0.01f);
    EXPECT_NEAR(view.w, 600 * 16.0f / 9.0f, 0.01f);
    EXPECT_NEAR(view.x, (1600 - view.w) / 2, 0.01f);
    EXPECT_NEAR(view.y, 0, 0.01f);
}

}  // namespace
