// Draws Dear ImGui draw data with our own GL 3.3 code (no ImGui GL loader), and builds the DejaVu Sans
// font atlas at the sizes the interface needs.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

#include "platform/desktop/Gl.h"
#include "platform/desktop/UiDraw.h"

namespace engine::desktop {

// The interface fonts: DejaVu Sans regular, bold and oblique at a ladder of pixel sizes.
struct FontSet {
    std::vector<float> sizes;              // ascending pixel sizes
    std::vector<ImFont*> regular, bold, italic;
    // The font closest above the wanted pixel size (the draw list scales it down to the exact size).
    ImFont* Pick(float pixelSize, bool isBold, bool isItalic) const;
};


class ImGuiRenderer {
public:
    ImGuiRenderer() = default;
    ~ImGuiRenderer();
    ImGuiRenderer(const ImGuiRenderer&) = delete;
    ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

    // Adds the fonts to the current context's atlas and uploads it. The first regular font becomes
    // ImGui's default (16 px) for developer overlays.
    bool Init(FontSet& fonts);
    void Shutdown();
    // Draws the draw data into the bound framebuffer (framebuffer size in pixels). `layerList`, when
    // given, holds the interface picture's drawing (UiDrawer): it goes into an off-screen picture kept
    // from frame to frame (reused, partly redrawn or redrawn whole, as `update` says), which is then put
    // over the frame where `content` says the interface draws.
    void Render(ImDrawData* data, int fbWidth, int fbHeight, const ImDrawList* layerList = nullptr,
                const UiFrame* update = nullptr);
    // Whether the picture of the last frame still exists at this size.
    bool LayerValid(int fbWidth, int fbHeight) const {
        return layerValid_ && layer_.width() == fbWidth && layer_.height() == fbHeight;
    }
    void InvalidateLayer() { layerValid_ = false; }

private:
    void SetupState(ImDrawData* data, int fbWidth, int fbHeight);
    void DrawList(const ImDrawList* list, ImDrawData* data, int fbHeight);

    gl::Program program_, composite_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, fontTex_ = 0, emptyVao_ = 0;
    gl::RenderTarget layer_;
    bool layerValid_ = false;
};

}  // namespace engine::desktop
