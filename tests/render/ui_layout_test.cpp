// Where the engine's widgets land in the window: rects by anchors, pivot, position and size on a canvas
// 1080 units high, the column rect-less widgets join, what a pointer hits, and canvases in the world.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ui.h"
#include "render/UiLayout.h"
#include "tests/harness/harness.h"

namespace {

using render::ScreenRect;
using render::UiElement;

// Builds small widget trees in a bare engine, lays them out with LayoutUi and checks the resulting
// list of elements in window pixels. Canvas and Widget make the objects, Layout turns the current
// tree into a UiFrame, and Find and HitObject query it. A frame is a snapshot: after a change to
// the tree, a test has to lay out again to see it.
class UiLayoutTest : public testing_harness::EngineFixture {
  protected:
    // A 1280 x 720 view below a 40-pixel band: 1 canvas unit is 2/3 of a pixel.
    const ScreenRect view{0, 40, 1280, 720};
    // Left at its defaults, as these tests do not depend on the shipped colours.
    render::Palette palette;

    engine::GameObject* Canvas(int order = 0) {
        auto* go = Make("Canvas" + std::to_string(order));
        go->AddComponent<engine::RectTransform>();
        go->AddComponent<engine::Canvas>()->sortingOrder = order;
        return go;
    }
    // Anchors and pivot are fractions measured from the bottom left with y up, while position and
    // size are in canvas units. The Image gives the widget an element that Find can look up by
    // name.
    engine::GameObject* Widget(const std::string& name, engine::GameObject* parent, glm::vec2 anchorMin,
                               glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
        auto* go = Make(name, parent);
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        go->AddComponent<engine::Image>();
        return go;
    }
    render::UiFrame Layout() { return render::LayoutUi(E(), palette, view, {}); }
    // What a pointer at (x, y) lands on now; null for the 3D view.
    const engine::GameObject* HitObject(float x, float y) {
        const render::UiFrame frame = Layout();
        const UiElement* hit = frame.Hit(x, y);
        return hit ? hit->object : nullptr;
    }
    // Matches the kind as well as the name because one object can yield several elements, such as
    // a button's face and label. The result points into f.elements, so the frame must outlive it.
    static const UiElement* Find(const render::UiFrame& f, const std::string& name, UiElement::Kind kind) {
        for (const auto& e : f.elements)
            if (e.object->name() == name && e.kind == kind) return &e;
        return nullptr;
    }
};

void ExpectRect(const ScreenRect& r, ScreenRect want) {
    EXPECT_NEAR(r.x, want.x, 0.01f);
    EXPECT_NEAR(r.y, want.y, 0.01f);
    EXPECT_NEAR(r.w, want.w, 0.01f);
    EXPECT_NEAR(r.h, want.h, 0.01f);
}

TEST_F(UiLayoutTest, RectsFollowAnchorsPivotPositionAndSize) {
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, pos, size;
        ScreenRect want;  // window pixels
    };
    const float k = 720.0f / 1080.0f;
    // Size is the anchor span plus sizeDelta. The view is 1920 x 1080 units, so "stretched with
    // margins" is 1720 x 980 units, and the centred pivot splits the difference into margins of
    // 100 and 50. For "bottom right corner" the right edge lies 80 units in and the bottom edge
    // 150 up, which puts the left edge at 80 + 240 = 320 units from the right and the top at 150 +
    // 240 = 390 from the bottom.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {300, 150},
         {640 - 150 * k, 400 - 75 * k, 300 * k, 150 * k}},
        {"whole canvas", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 40, 1280, 720}},
        {"top left, moved in",
         {0, 1},
         {0, 1},
         {0, 1},
         {30, -60},
         {120, 90},
         {30 * k, 40 + 60 * k, 120 * k, 90 * k}},
        {"bottom right corner",
         {1, 0},
         {1, 0},
         {1, 0},
         {-80, 150},
         {240, 240},
         {1280 - 320 * k, 760 - 390 * k, 240 * k, 240 * k}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-200, -100},
         {100 * k, 40 + 50 * k, 1280 - 200 * k, 720 - 100 * k}},
        {"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}, {0, 40, 1280, 120 * k}},
    };
    auto* canvas = Canvas();
    // The widgets overlap on one canvas, which does no harm because each rect is looked up by
    // name.
    for (const auto& c : cases) Widget(c.name, canvas, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
    const auto frame = Layout();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UiElement* e = Find(frame, c.name, UiElement::Kind::Image);
        ASSERT_TRUE(e);
        ExpectRect(e->rect, c.want);
    }
}

TEST_F(UiLayoutTest, ChildrenAreLaidOutInTheirParentsRect) {
    auto* canvas = Canvas();
    auto* bar = Widget("Bar", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120});
    Widget("Settings", bar, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-40, 0}, {90, 90});
    const float k = 720.0f / 1080.0f;
    const render::UiFrame frame = Layout();
    // The bar is 120 units high, so a 90-unit button centred in it starts 15 units below its top:
    // 40 + 15 * 2/3 = 50 pixels. Its right edge is 40 units in, so its left edge is 40 + 90 = 130
    // units from the right.
    ExpectRect(Find(frame, "Settings", UiElement::Kind::Image)->rect,
               {1280 - 130 * k, 40 + 15 * k, 90 * k, 90 * k});
}

TEST_F(UiLayoutTest, RectlessButtonsStackInACentredColumnAndNameThemselves) {
    auto* canvas = Canvas();
    auto* group = Make("Group", canvas);  // a container without a rect fills its parent
    // These buttons have neither a rect nor a text, so both their place and their label have to
    // come from the layout.
    for (const char* name : {"Play", "Options", "Quit"}) Make(name, group)->AddComponent<engine::Button>();
    const auto frame = Layout();
    float lastBottom = 0;
    for (const char* name : {"Play", "Options", "Quit"}) {
        SCOPED_TRACE(name);
        const UiElement* face = Find(frame, name, UiElement::Kind::ButtonFace);
        const UiElement* label = Find(frame, name, UiElement::Kind::ButtonLabel);
        ASSERT_TRUE(face && label);
        EXPECT_EQ(label->text, name);
        EXPECT_NEAR(face->rect.centerX(), 640, 0.01f);
        EXPECT_GT(face->rect.y, lastBottom);  // below the one before, no overlap
        lastBottom = face->rect.y + face->rect.h;
    }
    // The column is centred: as much room above the first as below the last.
    const float top = Find(frame, "Play", UiElement::Kind::ButtonFace)->rect.y - 40;
    // The view ends at 40 + 720 = 760, so this compares the room left below the column with the
    // room above it.
    EXPECT_NEAR(top, 760 - lastBottom, 0.5f);
}

TEST_F(UiLayoutTest, APointerActsOnTheFrontMostWidgetUnlessItsGroupLetsPointersThrough) {
    auto* canvas = Canvas();
    // 600 x 300 units make 400 x 200 pixels around (640, 400), so the button covers x 440 to 840
    // and y 300 to 500.
    auto* back = Widget("Back", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300});
    back->AddComponent<engine::Button>();
    auto* label = Make("Label", back);  // a text on the button passes the click to it
    auto* rt = label->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    label->AddComponent<engine::Text>()->text = "Back";
    const float cx = 640, cy = 400;
    {
        const render::UiFrame frame = Layout();
        const UiElement* hit = frame.Hit(cx, cy);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object, label);
        // The hit keeps two things apart: object is the front-most thing under the pointer, target
        // is the button that would receive the click, here found on the label's parent.
        EXPECT_EQ(hit->target, back->GetComponent<engine::Button>());
    }
    // A panel over it swallows the pointer: it is no widget of its own.
    auto* panel = Widget("Panel", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    {
        const render::UiFrame frame = Layout();
        const UiElement* hit = frame.Hit(cx, cy);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object, panel);
        EXPECT_EQ(hit->target, nullptr);
    }
    // ... unless its canvas group lets pointers through, or it is hidden.
    panel->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(HitObject(cx, cy), label);
    // Blocking is switched back on so that hiding the panel is the only reason the pointer gets
    // through next.
    panel->GetComponent<engine::CanvasGroup>()->blocksRaycasts = true;
    panel->SetActive(false);
    EXPECT_EQ(HitObject(cx, cy), label);
    // Outside every widget the pointer reaches the 3D view.
    EXPECT_EQ(HitObject(5, 50), nullptr);
    // A button that cannot be used says so.
    back->GetComponent<engine::Button>()->interactable = false;
    const render::UiFrame frame = Layout();
    // The flag is read from the image element, so a disabled button also marks the picture on the
    // same object.
    EXPECT_FALSE(Find(frame, "Back", UiElement::Kind::Image)->interactable);
}

TEST_F(UiLayoutTest, CanvasesDrawInSortingOrderWithTheirGroupsAlpha) {
    // The canvas with the higher order is made first, so creation order alone would give the wrong
    // result.
    auto* top = Canvas(5);
    auto* bottom = Canvas(1);
    Widget("OnTop", top, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* under = Widget("Under", bottom, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    bottom->AddComponent<engine::CanvasGroup>()->alpha(0.5f);
    under->GetComponent<engine::Image>()->color = {1, 0, 0, 0.8f};
    const auto frame = Layout();
    ASSERT_EQ(frame.elements.size(), 2u);
    // Elements are listed back to front: order 1 comes before order 5, and the hit below goes to
    // the later one.
    EXPECT_EQ(frame.elements[0].object, under);
    // The group's alpha multiplies the image's own: 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(frame.elements[0].color.a, 0.4f, 1e-6f);
    EXPECT_EQ(HitObject(640, 400)->name(), "OnTop");
}

TEST_F(UiLayoutTest, ACanvasBelowAnObjectFloatsAtItsPlaceInTheView) {
    auto* enemy = Make("Enemy");
    enemy->transform().position({0, 2, 10});
    auto* bar = Make("HealthCanvas", enemy);
    bar->AddComponent<engine::Canvas>();
    auto* rt = bar->AddComponent<engine::RectTransform>();
    // World units here, not canvas units; only the 1.2 / 0.15 = 8 proportion is checked on screen.
    rt->sizeDelta = {1.2f, 0.15f};
    bar->AddComponent<engine::Image>();
    render::CameraView cam;
    cam.found = true;
    cam.projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f);
    // The engine looks along +z but glm::perspective expects -z in front, so the view matrix flips
    // z. The camera itself sits at the origin.
    cam.view = glm::scale(glm::mat4(1), {1, 1, -1});
    const auto frame = render::LayoutUi(E(), palette, view, cam);
    const UiElement* e = Find(frame, "HealthCanvas", UiElement::Kind::Image);
    ASSERT_TRUE(e);
    const glm::vec3 at = render::ToViewport(cam, {0, 2, 10});
    EXPECT_NEAR(e->rect.centerX(), at.x * 1280, 0.5f);
    // Viewport y runs upwards and window y downwards, hence 1 - at.y. At height 2 and distance 10,
    // at.y is about 0.673, which lands near pixel 275.
    EXPECT_NEAR(e->rect.centerY(), 40 + (1 - at.y) * 720, 0.5f);
    EXPECT_NEAR(e->rect.w / e->rect.h, 8, 0.01f);
    // Behind the camera it is not drawn.
    enemy->transform().position({0, 2, -10});
    const render::UiFrame behind = render::LayoutUi(E(), palette, view, cam);
    EXPECT_FALSE(Find(behind, "HealthCanvas", UiElement::Kind::Image));
}

}  // namespace
