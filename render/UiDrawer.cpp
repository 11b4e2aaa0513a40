/*
 * Paints an already laid-out UiFrame into an ImGui draw list. DrawUi takes the elements in list
 * order, so later ones cover earlier ones, picks a colour from the pointer's state and then draws
 * by kind. Positions come ready in window pixels from each element's rect, and nothing is
 * remembered between calls, so the caller passes the current frame and pointer each time.
 */
#include "render/UiDrawer.h"

#include <imgui.h>

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui.h"

namespace render {

namespace {

// Alpha is left alone and each colour channel stops at 1: 0.9 lightened by 1.2 stays at 1 instead
// of 1.08.
engine::Color Scaled(engine::Color c, float k) {
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}

// The colour transition of a widget's own graphic.
engine::Color Tinted(const UiElement& e, const UiPointer& p) {
    // An image on a child of a button has that button as its target too, but keeps its colour;
    // just the graphics on the widget's own object react.
    if (!e.target || &e.target->gameObject() != e.object) return e.color;
    // The order of the tests matters: a widget that can't be used shows neither hover nor press,
    // and a held one is darkened even though the pointer is also over it.
    if (!e.interactable) return {e.color.r * 0.6f, e.color.g * 0.6f, e.color.b * 0.6f, e.color.a * 0.55f};
    if (e.target == p.pressed) return Scaled(e.color, 0.75f);
    if (e.target == p.hovered) return Scaled(e.color, 1.2f);
    return e.color;
}

ImVec2 Min(const ScreenRect& r) {
    return {r.x, r.y};
}
ImVec2 Max(const ScreenRect& r) {
    return {r.x + r.w, r.y + r.h};
}

void CenteredText(ImDrawList& list, ImFont* font, const UiElement& e, engine::Color color) {
    if (e.text.empty() || e.fontPixels < 1 || color.a <= 0) return;
    // A rect narrower than one character size still gets a usable wrap width.
    const float wrap = std::max(e.rect.w, e.fontPixels);
    // Measured with the same font, size and wrap width as the drawing below; a difference would
    // push the text off centre. The huge maximum width means no cut-off.
    const ImVec2 size = font->CalcTextSizeA(e.fontPixels, 1e9f, wrap, e.text.c_str());
    const ImVec2 at{e.rect.centerX() - size.x / 2, e.rect.centerY() - size.y / 2};
    list.AddText(font, e.fontPixels, at, PackColor(color), e.text.c_str(), nullptr, wrap);
}

void Shape(ImDrawList& list, const UiElement& e, engine::Color color) {
    const ImU32 c = PackColor(color);
    const ScreenRect& r = e.rect;
    switch (e.shape) {
        case SpriteLook::Shape::Rect:
            // A partly filled image shows its whole rect at a quarter of its alpha, then the
            // filled share from the left: 0.3 of 200 pixels paints 60 on top.
            if (e.value < 1) {
                list.AddRectFilled(Min(r), Max(r), PackColor({color.r, color.g, color.b, color.a * 0.25f}));
                list.AddRectFilled(Min(r), {r.x + r.w * std::clamp(e.value, 0.0f, 1.0f), r.y + r.h}, c);
            } else {
                list.AddRectFilled(Min(r), Max(r), c);
            }
            break;
        case SpriteLook::Shape::Circle:
            // The smaller side is the diameter, so the circle stays round and inside an oblong
            // rect.
            list.AddCircleFilled({r.centerX(), r.centerY()}, std::min(r.w, r.h) / 2, c, 32);
            break;
        case SpriteLook::Shape::Cross: {
            // Four ticks around an open centre, and a dot.
            const float cx = r.centerX(), cy = r.centerY();
            // In a 100 pixel square the ticks run from 15 to 50 pixels off the centre and are 7
            // thick; small crosses keep at least 2 pixels of thickness.
            const float reach = std::min(r.w, r.h) / 2, gap = reach * 0.3f;
            const float thick = std::max(2.0f, reach * 0.14f);
            list.AddLine({cx - reach, cy}, {cx - gap, cy}, c, thick);
            list.AddLine({cx + gap, cy}, {cx + reach, cy}, c, thick);
            list.AddLine({cx, cy - reach}, {cx, cy - gap}, c, thick);
            list.AddLine({cx, cy + gap}, {cx, cy + reach}, c, thick);
            list.AddCircleFilled({cx, cy}, thick * 0.6f, c, 12);
            break;
        }
    }
}

}  // namespace

unsigned int PackColor(const engine::Color& c) {
    return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)});
}

void DrawUi(const UiFrame& frame, ImDrawList& list, ImFont* font, const Palette& palette,
            const UiPointer& pointer) {
    for (const UiElement& e : frame.elements) {
        const ScreenRect& r = e.rect;
        // Collapsed or inverted rects are dropped before the sizes below are derived from them.
        if (r.w <= 0 || r.h <= 0) continue;
        const engine::Color color = Tinted(e, pointer);
        switch (e.kind) {
            case UiElement::Kind::Image:
                Shape(list, e, color);
                break;
            case UiElement::Kind::ButtonFace: {
                // Corners grow with the height up to a limit: 50 pixels give 9, and 100 would give
                // 18 but stop at 12.
                const float round = std::min(r.h * 0.18f, 12.0f);
                list.AddRectFilled(Min(r), Max(r), PackColor(color), round);
                list.AddRect(Min(r), Max(r), PackColor(Scaled(color, 0.6f)), round, 0, 2);
                break;
            }
            case UiElement::Kind::Toggle: {
                const float side = std::min(r.h, r.w) * 0.7f;
                // The left inset equals the space above and below when the rect is at least as
                // wide as high: a height of 40 gives a 28 pixel box, 6 from the edge.
                const ImVec2 a{r.x + (r.h - side) / 2, r.centerY() - side / 2};
                const ImVec2 b{a.x + side, a.y + side};
                list.AddRectFilled(a, b, PackColor(palette.widgetTrack), 4);
                // The mark leaves a fifth of the box free on each side, so the track colour shows
                // as a frame.
                if (e.value > 0.5f)
                    list.AddRectFilled({a.x + side * 0.2f, a.y + side * 0.2f},
                                       {b.x - side * 0.2f, b.y - side * 0.2f}, PackColor(color), 3);
                break;
            }
            case UiElement::Kind::Slider: {
                const float trackH = std::max(4.0f, r.h * 0.35f);
                const float y = r.centerY() - trackH / 2;
                const float v = std::clamp(e.value, 0.0f, 1.0f);
                list.AddRectFilled({r.x, y}, {r.x + r.w, y + trackH}, PackColor(palette.widgetTrack),
                                   trackH / 2);
                list.AddRectFilled({r.x, y}, {r.x + r.w * v, y + trackH}, PackColor(color), trackH / 2);
                // The knob is centred on the value, so at 0 and 1 half of it reaches past the
                // rect's end.
                list.AddCircleFilled({r.x + r.w * v, r.centerY()}, r.h / 2, PackColor(Scaled(color, 1.15f)),
                                     24);
                break;
            }
            case UiElement::Kind::Scrollbar: {
                list.AddRectFilled(Min(r), Max(r), PackColor(palette.widgetTrack), 4);
                // The handle keeps at least a twentieth of the track, so it can be seen however
                // long the content is.
                const float share = std::clamp(e.size, 0.05f, 1.0f), v = std::clamp(e.value, 0.0f, 1.0f);
                if (r.h > r.w) {  // vertical: 1 is the top
                    // The handle travels only over the track it doesn't fill. At 200 high with a
                    // share of 0.25 it is 50 high, and its top goes from 150 at value 0 to 0 at
                    // value 1.
                    const float h = r.h * share, top = r.y + (1 - v) * (r.h - h);
                    list.AddRectFilled({r.x, top}, {r.x + r.w, top + h}, PackColor(color), 4);
                } else {
                    const float w = r.w * share, left = r.x + v * (r.w - w);
                    list.AddRectFilled({left, r.y}, {left + w, r.y + r.h}, PackColor(color), 4);
                }
                break;
            }
            case UiElement::Kind::Text:
            case UiElement::Kind::ButtonLabel:
                // Passes the element's own colour rather than the tinted one, so words don't
                // change with hover, press or a disabled widget.
                CenteredText(list, font, e, e.color);
                break;
        }
    }
}

}  // namespace render
