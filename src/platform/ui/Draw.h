// What the interface draws, in drawing order, for the desktop backend (and tools): one item per visible
// graphic of every live root canvas (canvases by increasing sort order, then hierarchy order; inside a
// canvas parents before children, siblings in order). Layout is brought up to date and selectables'
// tints are refreshed first.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "platform/ui/Rect.h"

namespace engine {

class Graphic;
class RectTransform;
class Canvas;

struct UiDrawItem {
    const Graphic* graphic = nullptr;       // an Image or a Text (dynamic_cast to tell)
    const RectTransform* rect = nullptr;
    const Canvas* canvas = nullptr;         // the root canvas
    Rect screenRect;                        // pixels, bottom-left origin, rotation not applied
    glm::vec2 corners[4];                   // pixels, rotation applied: bottom-left, top-left, top-right, bottom-right
    glm::vec2 scale{1.0f};                  // pixels per canvas unit (for text sizes)
    float rotation = 0.0f;                  // degrees, counter-clockwise
    glm::vec4 color{1.0f};                  // graphic colour × tint, alpha × canvas groups
    bool clipped = false;                   // clip to clipRect (a Mask or RectMask2D above)
    Rect clipRect;                          // pixels, bottom-left origin
};

namespace ui {
// Fills out (cleared first). Elements whose canvas-group alpha is 0 and graphics of a Mask with
// showMaskGraphic off are left out.
void CollectDrawItems(std::vector<UiDrawItem>& out);
// Brings every pending layout up to date now.
void UpdateLayout();
// Number of layout passes run so far (diagnostics, benchmarks).
unsigned long long LayoutPassCount();
}  // namespace ui

}  // namespace engine
