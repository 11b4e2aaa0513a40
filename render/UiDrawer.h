#pragma once
// Draws a laid-out UI frame with Dear ImGui's draw lists: images as rectangles (or their sprite's
// shape) in their colour, partly filled when they are fill images; buttons without an image of their
// own as a face with their name; toggles, sliders and scrollbars as a track and a mark; texts centred
// in their rect. The widget under the pointer is lightened and the one held down darkened.
#include "render/UiLayout.h"

struct ImDrawList;
struct ImFont;

namespace render {

struct UiPointer {
    const engine::Selectable* hovered = nullptr;
    const engine::Selectable* pressed = nullptr;
};

void DrawUi(const UiFrame& frame, ImDrawList& list, ImFont* font, const Palette& palette,
            const UiPointer& pointer);

// ImGui's packed colour of an engine colour.
unsigned int PackColor(const engine::Color& c);

}  // namespace render
