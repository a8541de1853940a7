// Draws the interface widget tree (src/platform/ui) with ImGui draw lists and the DejaVu Sans atlas:
// images (plain, sliced with their sprite's borders, tiled, filled), texts from their layouts, clipped by
// masks and scroll views, faded by canvas groups.
#pragma once

#include <imgui.h>

#include <vector>

#include "platform/ui/Draw.h"

namespace engine {
class Image;
class LineGraph;
class RenderTexture;
class Text;
}  // namespace engine

namespace engine::desktop {

class SceneRenderer;
struct FontSet;

// How the cached interface picture is brought up to date this frame.
enum class LayerUpdate { Reuse, Full, Partial };
struct UiFrame {
    LayerUpdate update = LayerUpdate::Full;
    // Partial: the display rectangles drawn anew (x0, y0, x1, y1), a few that never overlap around the
    // items that changed (icons pulsing all over the screen do not redraw what lies between them).
    std::vector<ImVec4> dirty;
    // Where the interface draws anything, as a few rectangles (x0, y0, x1, y1) around its groups of
    // widgets: what the composite covers (the picture between the menus and panels is left alone).
    std::vector<ImVec4> content;
    bool empty = true;           // nothing to draw
};

class UiDrawer {
public:
    void Init(FontSet* fonts, SceneRenderer* scene);
    void Shutdown();
    // Draws the canvases into the list, which holds the interface picture's drawing for this frame:
    // nothing when the picture can be reused (no draw item changed), only the items that touch the
    // changed area when a few changed, everything otherwise. pointScale turns pixels into ImGui's
    // display units. `layerValid` says whether the picture of the last frame still exists.
    UiFrame Draw(ImDrawList* list, int width, int height, float pointScale, bool layerValid);
    // Forgets the last frame (the next Draw draws everything).
    void Invalidate() { previous_.clear(); }
    // Milliseconds the widget tree took to hand over its draw items in the last Draw.
    double lastCollectMs() const { return collectMs_; }

    // The raw images of the last Draw, in drawing order: they are not part of the interface picture (their
    // texture changes every frame); the application puts them on the screen under it.
    struct RawImageDraw {
        const RenderTexture* texture = nullptr;
        Rect screenRect;  // pixels, bottom-left origin
    };
    const std::vector<RawImageDraw>& rawImages() const { return rawImages_; }

private:
    template <class ToIm>
    void DrawImage(ImDrawList* list, const UiDrawItem& item, const Image& image, const ToIm& P, ImVec2 white,
                   ImTextureID fontTex);
    template <class ToIm>
    void DrawLineGraph(ImDrawList* list, const UiDrawItem& item, const LineGraph& graph, const ToIm& P);
    template <class ToIm>
    void DrawText(ImDrawList* list, const UiDrawItem& item, const Text& text, const ToIm& P);

    struct Signature {
        const void* graphic = nullptr;
        uint64_t hash = 0;
        ImVec4 box{0, 0, 0, 0};  // display units, what the item can touch
    };

    FontSet* fonts_ = nullptr;
    SceneRenderer* scene_ = nullptr;
    std::vector<UiDrawItem> items_;
    std::vector<RawImageDraw> rawImages_;
    std::vector<Signature> current_, previous_;
    uint64_t frameKey_ = 0;
    double collectMs_ = 0.0;
};

}  // namespace engine::desktop
