/*
 * Flattens the canvas hierarchies into one back-to-front list of elements in window pixels.
 * LayoutUi splits the outermost canvases into world and screen ones, gives each a Mapping and
 * starts Layout::Visit, which emits an object, then finds each child's box with RectOf and
 * descends. Parents therefore come before their children in the list, and UiFrame::Hit searches it
 * from the end. Boxes stay in canvas units with y up until Emit converts them.
 */
#include "render/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/ui.h"

namespace render {

namespace {

// A box in canvas units, from the bottom left (as rects are written).
struct Box {
    glm::vec2 min{0}, size{0};
};

// Canvas units to window pixels: x right, y down from `bottom`.
struct Mapping {
    float scale = 1;
    float left = 0, bottom = 0;
    // The box's upper edge becomes the rect's y because the y axis flips: with a bottom of 1080
    // and scale 1, a box from 100 to 150 lands at y 930 with height 50.
    ScreenRect ToScreen(const Box& b) const {
        return {left + b.min.x * scale, bottom - (b.min.y + b.size.y) * scale, b.size.x * scale,
                b.size.y * scale};
    }
};

// Rect-less widgets of one parent, stacked in a column centred in it.
struct Column {
    int count = 0;     // how many join it
    float height = 0;  // their total height with the gaps
    float cursor = 0;  // top of the next one, from the parent's top
};

constexpr float kGap = 14;

bool JoinsColumn(const engine::GameObject& go) {
    return !go.GetComponent<engine::RectTransform>() &&
           (go.GetComponent<engine::Selectable>() || go.GetComponent<engine::Text>());
}

// Sizes are in canvas units. Plain text gets 1.6 times its font size, so 20 gives 32, with a floor
// of 24. A text on the same object as a selectable takes the widget's size instead. Visit adds
// these heights up before RectOf uses them, so both must get the same answer.
glm::vec2 ColumnSize(const engine::GameObject& go) {
    if (const auto* t = go.GetComponent<engine::Text>(); t && !go.GetComponent<engine::Selectable>())
        return {640, std::max(1.6f * static_cast<float>(t->fontSize), 24.0f)};
    if (go.GetComponent<engine::Slider>()) return {420, 44};
    if (go.GetComponent<engine::Scrollbar>()) return {420, 28};
    if (go.GetComponent<engine::Toggle>()) return {420, 64};
    return {420, 84};
}

struct Layout {
    const Palette& palette;
    UiFrame& frame;
    Mapping map;

    // The first rule that fits wins: an explicit rect, a place in the column, the sprite's size,
    // then the whole parent.
    Box RectOf(const engine::GameObject& go, const Box& parent, Column& column) const {
        if (const auto* rt = go.GetComponent<engine::RectTransform>()) {
            // Anchors are fractions of the parent. In a parent 1000 wide, anchors and pivot at 0.5
            // with a size of 200 and no offset give a box from 400 to 600. With anchors at 0 and 1
            // the size is added to the stretch, so -20 leaves 980.
            const glm::vec2 aMin = parent.min + parent.size * rt->anchorMin;
            const glm::vec2 aMax = parent.min + parent.size * rt->anchorMax;
            const glm::vec2 size = aMax - aMin + rt->sizeDelta;
            const glm::vec2 pivotAt = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
            return {pivotAt - size * rt->pivot, size};
        }
        if (JoinsColumn(go)) {
            const glm::vec2 size = ColumnSize(go);
            // Two buttons make a column of 84 + 14 + 84 = 182. In a parent 1080 high the first
            // one's top is at 631 and, with the cursor at 98, the second one's at 533.
            const float top =
                parent.min.y + parent.size.y - (parent.size.y - column.height) / 2 - column.cursor;
            // Each call moves the cursor, so RectOf must run exactly once per joining child, in
            // child order.
            column.cursor += size.y + kGap;
            return {{parent.min.x + (parent.size.x - size.x) / 2, top - size.y}, size};
        }
        if (const auto* img = go.GetComponent<engine::Image>();
            img && img->sprite && img->type == engine::Image::Type::Simple && img->sprite->size.x > 0) {
            const glm::vec2 size = img->sprite->size;
            return {parent.min + (parent.size - size) / 2.0f, size};
        }
        return parent;
    }

    void Add(UiElement e, const engine::GameObject& go, const ScreenRect& r, float alpha, bool blocks) {
        e.object = &go;
        e.rect = r;
        e.color.a *= alpha;
        // A group can only take pointer blocking away; an element that lets the pointer through
        // stays that way.
        if (!blocks) e.raycast = false;
        // The search starts at the object itself, so a button's face finds its own button and a
        // nested label finds the one above it.
        if (!e.target) e.target = go.GetComponentInParent<engine::Selectable>();
        if (e.target) e.interactable = e.target->IsInteractable();
        frame.elements.push_back(std::move(e));
    }

    // The order of the blocks is the drawing order on one object: image or face, then widget, then
    // text. The last one added is also the first to be hit.
    void Emit(const engine::GameObject& go, const Box& box, float alpha, bool blocks) {
        const ScreenRect r = map.ToScreen(box);
        const auto* image = go.GetComponent<engine::Image>();
        const auto* button = go.GetComponent<engine::Button>();
        if (image && image->enabled()) {
            UiElement e;
            e.kind = UiElement::Kind::Image;
            const SpriteLook look = palette.Sprite(image->spriteName());
            // The sprite's look tints the image channel by channel, and a running fade enters
            // through the alpha.
            e.color = {image->color.r * look.color.r, image->color.g * look.color.g,
                       image->color.b * look.color.b, image->color.a * look.color.a * image->renderedAlpha()};
            e.shape = look.shape;
            e.value = image->type == engine::Image::Type::Filled ? image->fillAmount() : 1.0f;
            e.raycast = image->raycastTarget;
            // An enabled image replaces the plain face, so a button never gets both.
            Add(std::move(e), go, r, alpha, blocks);
        } else if (button && button->enabled()) {
            UiElement e;
            e.kind = UiElement::Kind::ButtonFace;
            e.color = palette.button;
            Add(std::move(e), go, r, alpha, blocks);
        }
        if (const auto* t = go.GetComponent<engine::Toggle>(); t && t->enabled()) {
            UiElement e;
            e.kind = UiElement::Kind::Toggle;
            e.color = palette.widgetFill;
            e.value = t->isOn() ? 1.0f : 0.0f;
            Add(std::move(e), go, r, alpha, blocks);
        }
        if (const auto* s = go.GetComponent<engine::Slider>(); s && s->enabled()) {
            UiElement e;
            e.kind = UiElement::Kind::Slider;
            e.color = palette.widgetFill;
            e.value = s->normalizedValue();
            Add(std::move(e), go, r, alpha, blocks);
        }
        if (const auto* s = go.GetComponent<engine::Scrollbar>(); s && s->enabled()) {
            UiElement e;
            e.kind = UiElement::Kind::Scrollbar;
            e.color = palette.widgetFill;
            e.value = s->value();
            e.size = s->size();
            Add(std::move(e), go, r, alpha, blocks);
        }
        if (const auto* t = go.GetComponent<engine::Text>(); t && t->enabled()) {
            UiElement e;
            e.kind = UiElement::Kind::Text;
            e.color = t->color;
            e.color.a *= t->renderedAlpha();
            e.text = t->text;
            // Font sizes are canvas units as well: in a view 540 pixels high the scale is 0.5, and
            // a size of 40 becomes 20 pixels.
            e.fontPixels = static_cast<float>(t->fontSize) * map.scale;
            e.raycast = t->raycastTarget;
            Add(std::move(e), go, r, alpha, blocks);
        }
        // A button nobody wrote a label for shows its name.
        if (button && button->enabled() && !go.GetComponentInChildren<engine::Text>()) {
            UiElement e;
            e.kind = UiElement::Kind::ButtonLabel;
            e.color = palette.buttonLabel;
            e.text = go.name();
            // The label takes 45% of the button's height, at most 30 units: a height of 40 gives
            // 18, and 84 stops at 30.
            e.fontPixels = std::min(30.0f, 0.45f * box.size.y) * map.scale;
            // The pointer passes through to the face or image below it.
            e.raycast = false;
            Add(std::move(e), go, r, alpha, blocks);
        }
    }

    void Visit(const engine::GameObject& go, const Box& box, float alpha, bool blocks) {
        if (const auto* g = go.GetComponent<engine::CanvasGroup>(); g && g->enabled()) {
            // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25, or 0.5 if the inner group
            // ignores its parents. The parameters are copies, so siblings aren't affected.
            alpha = (g->ignoreParentGroups ? 1.0f : alpha) * g->alpha();
            blocks = (g->ignoreParentGroups || blocks) && g->blocksRaycasts;
        }
        Emit(go, box, alpha, blocks);
        const engine::Transform& t = go.transform();
        // Fresh for each parent. The column's full height must be known before its first member
        // can be placed, hence two loops over the children.
        Column column;
        for (int i = 0; i < t.childCount(); ++i) {
            const engine::GameObject& c = t.GetChild(i)->gameObject();
            // Must pick the same children as the placing loop; counting an inactive one would
            // shift the column off centre.
            if (c.activeInHierarchy() && JoinsColumn(c)) {
                // The gap goes before each member but the first, so no space trails the column.
                column.height += ColumnSize(c).y + (column.count ? kGap : 0);
                ++column.count;
            }
        }
        for (int i = 0; i < t.childCount(); ++i) {
            const engine::GameObject& c = t.GetChild(i)->gameObject();
            if (!c.activeInHierarchy()) continue;
            Visit(c, RectOf(c, box, column), alpha, blocks);
        }
    }
};

// A nested canvas is reached by Visit from the outer one; starting at it as well would emit its
// widgets twice.
bool UnderAnotherCanvas(const engine::GameObject& go) {
    for (const engine::GameObject* p = go.Parent(); p; p = p->Parent())
        if (p->GetComponent<engine::Canvas>()) return true;
    return false;
}

}  // namespace

// Disabled widgets are hit too, so the caller has to look at `interactable`. The result points
// into `elements` and is valid only while that vector is unchanged.
const UiElement* UiFrame::Hit(float x, float y) const {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->raycast && it->rect.Contains(x, y)) return &*it;
    return nullptr;
}

UiFrame LayoutUi(engine::Engine& engine, const Palette& palette, const ScreenRect& view,
                 const CameraView& camera) {
    UiFrame frame;
    frame.pixelsPerUnit = view.h / kCanvasHeight;
    std::vector<const engine::Canvas*> world, screen;
    for (const engine::Canvas* c : engine.FindObjectsOfType<engine::Canvas>()) {
        if (!c->enabled() || UnderAnotherCanvas(c->gameObject())) continue;
        (c->gameObject().Parent() ? world : screen).push_back(c);
    }
    // Higher orders come later and so in front; equal ones keep the order in which they were
    // found.
    std::stable_sort(screen.begin(), screen.end(), [](const engine::Canvas* a, const engine::Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });

    // World canvases first, behind the screen's: sized in world units where their object stands.
    for (const engine::Canvas* c : world) {
        if (!camera.found) break;
        const engine::GameObject& go = c->gameObject();
        const engine::Vector3 at = ToViewport(camera, go.transform().position());
        const auto* rt = go.GetComponent<engine::RectTransform>();
        // Rejects canvases behind or almost at the camera, where the projection is mirrored or
        // blows up, and those without a size of their own.
        if (at.z <= 0.05f || !rt) continue;
        // Pixels per world unit at that depth, from how far one unit to the right lands.
        const engine::Vector3 side = ToViewport(camera, go.transform().position() + camera.right);
        // The step along the camera's right keeps the depth, so the ratio holds there: landing at
        // 0.5 and 0.6 in a view 1000 wide means 100 pixels per unit.
        const float perUnit = std::abs(side.x - at.x) * view.w;
        const glm::vec2 size = rt->sizeDelta * glm::vec2(go.transform().lossyScale());
        if (perUnit <= 0 || size.x <= 0 || size.y <= 0) continue;
        const float px = view.x + at.x * view.w, py = view.y + (1 - at.y) * view.h;
        // Shifts the mapping so that the pivot falls on the projected point: a size of 2 at 100
        // pixels per unit with pivot 0.5 starts 100 pixels left of it and ends 100 below.
        Layout layout{palette,
                      frame,
                      {perUnit, px - rt->pivot.x * size.x * perUnit, py + rt->pivot.y * size.y * perUnit}};
        layout.Visit(go, {{0, 0}, size}, 1, true);
    }
    // The height is fixed and the width follows the view: 1600 by 900 pixels gives 1920 by 1080
    // units.
    const Box screenBox{{0, 0}, {view.w / frame.pixelsPerUnit, kCanvasHeight}};
    for (const engine::Canvas* c : screen) {
        Layout layout{palette, frame, {frame.pixelsPerUnit, view.x, view.y + view.h}};
        layout.Visit(c->gameObject(), screenBox, 1, true);
    }
    return frame;
}

}  // namespace render
