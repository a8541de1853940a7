/*
 * Turns ImGui draw lists into GL draws in two stages: one chosen list can go through a persistent
 * off-screen picture, and the remaining lists are drawn straight into the framebuffer that was
 * bound on entry. Init must succeed with GL and ImGui contexts current before Render is called,
 * and Shutdown needs the GL context as well. Within Render, SetupState binds the program,
 * projection and buffers that DrawList relies on, so it runs again whenever other GL work has
 * disturbed them. The off-screen picture and its valid flag carry over between frames and decide
 * whether that list is redrawn at all.
 */
#include "platform/desktop/ImGuiRenderer.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/Log.h"
#include "platform/desktop/Shaders.h"
#include "platform/ui/Font.h"

namespace engine::desktop {

// Bold wins when both styles are asked for, and a style with no loaded fonts falls back to
// regular. The 3% tolerance avoids jumping a whole step for a tiny excess: with sizes 16 and 20, a
// wish for 16.4 gives 15.9 and takes 16, while 17 gives 16.5 and takes 20. Wishes above the ladder
// get the last font.
ImFont* FontSet::Pick(float pixelSize, bool isBold, bool isItalic) const {
    const std::vector<ImFont*>& list = isBold && !bold.empty() ? bold : isItalic && !italic.empty() ? italic : regular;
    if (list.empty()) return nullptr;
    for (size_t i = 0; i < sizes.size() && i < list.size(); ++i)
        if (sizes[i] >= pixelSize * 0.97f) return list[i];
    return list.back();
}

namespace {
// The interface's glyph ranges, so that drawing and measuring know the same characters.
const ImWchar* GlyphRanges() {
    // Static because ImGui keeps the pointer it is given and reads the ranges only when the atlas
    // is built, after this function has returned.
    static const std::vector<ImWchar> ranges = [] {
        std::vector<ImWchar> r;
        for (char32_t c : ui::kGlyphRanges) r.push_back(static_cast<ImWchar>(c));
        return r;
    }();
    return ranges.data();
}
}  // namespace

bool ImGuiRenderer::Init(FontSet& fonts) {
    if (!program_.Build("imgui", shaders::kUiVertex, shaders::kUiFragment)) return false;
    if (!composite_.Build("ui composite", shaders::kRectBlitVertex, shaders::kBlitFragment)) return false;
    glGenVertexArrays(1, &emptyVao_);
    ImGuiIO& io = ImGui::GetIO();
    // Clearing the atlas destroys its fonts, so the pointer lists in the font set have to be
    // emptied and refilled below.
    io.Fonts->Clear();
    const std::string regular = ui::FontFile(ui::FontFace::Regular);
    const std::string bold = ui::FontFile(ui::FontFace::Bold);
    const std::string italic = ui::FontFile(ui::FontFace::Italic);
    // Sizes set by the caller are kept. They must ascend, since Pick stops at the first one large
    // enough, and each font list is filled in this same order so that one index serves both.
    if (fonts.sizes.empty()) fonts.sizes = {13, 16, 20, 26, 34, 44, 58, 76, 100};
    fonts.regular.clear();
    fonts.bold.clear();
    fonts.italic.clear();
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = false;
    // The overlay font first, so that it is ImGui's default.
    ImFont* overlay = nullptr;
    if (!regular.empty()) overlay = io.Fonts->AddFontFromFileTTF(regular.c_str(), 16.0f, &cfg, GlyphRanges());
    if (!overlay) {
        Log::Warning("interface font DejaVuSans.ttf not found (install fonts-dejavu-core): using ImGui's own font");
        io.Fonts->AddFontDefault();
    }
    for (float s : fonts.sizes) {
        // Large glyphs need no horizontal oversampling; it only doubles their atlas space.
        cfg.OversampleH = s <= 30.0f ? 2 : 1;
        if (!regular.empty()) fonts.regular.push_back(io.Fonts->AddFontFromFileTTF(regular.c_str(), s, &cfg, GlyphRanges()));
        if (!bold.empty()) fonts.bold.push_back(io.Fonts->AddFontFromFileTTF(bold.c_str(), s, &cfg, GlyphRanges()));
        if (!italic.empty()) fonts.italic.push_back(io.Fonts->AddFontFromFileTTF(italic.c_str(), s, &cfg, GlyphRanges()));
    }
    // Without a regular font file the list still gets one entry, so Pick has something to return
    // whatever size is asked for.
    if (fonts.regular.empty()) fonts.regular.push_back(io.Fonts->Fonts[0]);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Has to be set before the next call, which builds the atlas.
    io.Fonts->TexDesiredWidth = 2048;
    // One byte a texel (coverage); the swizzle makes it white with that alpha, as ImGui expects.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    Log::Debug("font atlas {}×{} ({} fonts)", w, h, io.Fonts->Fonts.Size);
    glGenTextures(1, &fontTex_);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // Rows are tightly packed single bytes; GL's default alignment of 4 would misread rows whose
    // width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Tells ImGui it may use vertex offsets, which let one list exceed the reach of 16-bit
    // indices; DrawList honours them through the base vertex.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTex_)));
    // Frees the processor-side pixels, so it must follow the upload; `pixels` dangles from here
    // on.
    io.Fonts->ClearTexData();

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this index buffer binding, and each attribute pointer below records
    // the vertex buffer bound at that moment.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    gl::CheckErrors("ImGuiRenderer::Init");
    return true;
}

ImGuiRenderer::~ImGuiRenderer() = default;

// Zeroing the names makes a second call harmless. The plain GL names are deleted only here, not by
// the destructor.
void ImGuiRenderer::Shutdown() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    vao_ = vbo_ = ibo_ = fontTex_ = emptyVao_ = 0;
    program_.Release();
    composite_.Release();
    layer_.Release();
    layerValid_ = false;
}

void ImGuiRenderer::SetupState(ImDrawData* data, int fbWidth, int fbHeight) {
    const ImVec2 origin = data->DisplayPos;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that coverage adds up properly in the off-screen picture: 0.5
    // drawn over 0.5 gives 0.5 + 0.5 × 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbWidth, fbHeight);
    // Bottom and top are passed swapped because ImGui's y grows downwards.
    glm::mat4 proj = glm::ortho(origin.x, origin.x + data->DisplaySize.x, origin.y + data->DisplaySize.y, origin.y);
    program_.Use();
    glUniformMatrix4fv(program_.Loc("uProj"), 1, GL_FALSE, glm::value_ptr(proj));
    glUniform1i(program_.Loc("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
}

// Replaces the contents of both shared buffers, so each list is uploaded and drawn before the
// next. Needs SetupState's bindings.
void ImGuiRenderer::DrawList(const ImDrawList* list, ImDrawData* data, int fbHeight) {
    const ImVec2 scale = data->FramebufferScale;
    const ImVec2 origin = data->DisplayPos;
    const float fbWidth = data->DisplaySize.x * scale.x;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)), list->VtxBuffer.Data,
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback) {
            if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
            continue;
        }
        // Clip rectangles become framebuffer pixels, then flip for GL's bottom-left origin. With
        // origin 0, scale 2 and height 1440, the clip (10, 20, 110, 70) becomes (20, 40, 220, 140)
        // and the scissor x 20, y 1300, size 200 × 100.
        float x0 = (cmd.ClipRect.x - origin.x) * scale.x, y0 = (cmd.ClipRect.y - origin.y) * scale.y;
        float x1 = (cmd.ClipRect.z - origin.x) * scale.x, y1 = (cmd.ClipRect.w - origin.y) * scale.y;
        // Besides saving draws, this keeps negative sizes from glScissor, which rejects them with
        // an error.
        if (x1 <= x0 || y1 <= y0 || x0 >= fbWidth || y0 >= fbHeight || x1 <= 0 || y1 <= 0) continue;
        glScissor(static_cast<GLint>(x0), static_cast<GLint>(fbHeight - y1), static_cast<GLsizei>(x1 - x0),
                  static_cast<GLsizei>(y1 - y0));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                                 sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                 reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
                                 static_cast<GLint>(cmd.VtxOffset));
    }
}

void ImGuiRenderer::Render(ImDrawData* data, int fbWidth, int fbHeight, const ImDrawList* layerList,
                           const UiFrame* update) {
    if (!data || fbWidth <= 0 || fbHeight <= 0) return;
    GLint target = 0;
    // Remembered because drawing the off-screen picture binds another framebuffer; it is bound
    // again before compositing.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const ImVec2 scale = data->FramebufferScale;
    if (layerList && update) {
        // A request to reuse is overruled when the picture is invalid or has another size; it is
        // then redrawn whole.
        if (update->update != LayerUpdate::Reuse || !LayerValid(fbWidth, fbHeight)) {
            // Straight alpha blending into a transparent picture leaves premultiplied colours, which the
            // composite below puts over the frame exactly as drawing on it would.
            const bool partial = update->update == LayerUpdate::Partial && LayerValid(fbWidth, fbHeight);
            // Must come after `partial` is worked out: Ensure updates the stored size, so a
            // freshly recreated picture would otherwise pass for a valid one.
            layer_.Ensure(fbWidth, fbHeight, 1);
            layer_.BindDraw();
            glClearColor(0, 0, 0, 0);
            if (partial) {
                glEnable(GL_SCISSOR_TEST);
                // Only the dirty areas are wiped, as glClear obeys the scissor. The redraw itself
                // is clipped just by the list's own rectangles, so translucent drawing outside the
                // dirty areas would blend twice over what was kept.
                for (const ImVec4& d : update->dirty) {
                    const int x0 = std::max(0, static_cast<int>(d.x * scale.x)), x1 = std::min(fbWidth, static_cast<int>(d.z * scale.x));
                    const int y0 = std::max(0, static_cast<int>(d.y * scale.y)), y1 = std::min(fbHeight, static_cast<int>(d.w * scale.y));
                    if (x1 <= x0 || y1 <= y0) continue;
                    glScissor(x0, fbHeight - y1, x1 - x0, y1 - y0);
                    glClear(GL_COLOR_BUFFER_BIT);
                }
            } else {
                // A scissor left on from earlier drawing would limit the clear.
                glDisable(GL_SCISSOR_TEST);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            SetupState(data, fbWidth, fbHeight);
            if (layerList->VtxBuffer.Size > 0) DrawList(layerList, data, fbHeight);
            layerValid_ = true;
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        }
        if (!update->empty) {
            const float w = data->DisplaySize.x, h = data->DisplaySize.y;
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            // The colours already carry their alpha, so the source factor is one; multiplying
            // again would darken translucent parts.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glViewport(0, 0, fbWidth, fbHeight);
            composite_.Use();
            glUniform1i(composite_.Loc("uTex"), 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, layer_.texture());
            // The quad's corners use no vertex attributes, yet a core profile still needs a vertex
            // array bound to draw.
            glBindVertexArray(emptyVao_);
            for (const ImVec4& c : update->content) {
                const float x0 = std::clamp(c.x / w, 0.0f, 1.0f), x1 = std::clamp(c.z / w, 0.0f, 1.0f);
                // Flips y into bottom-up fractions: at height 720, a rectangle from 180 to 360
                // gives 0.5 to 0.75. Overlapping rectangles would composite translucent pixels
                // twice.
                const float y0 = std::clamp(1.0f - c.w / h, 0.0f, 1.0f), y1 = std::clamp(1.0f - c.y / h, 0.0f, 1.0f);
                glUniform4f(composite_.Loc("uRect"), x0, y0, x1, y1);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
        }
    }
    // Compositing changed the program, vertex array and blending, so all of it is set again.
    SetupState(data, fbWidth, fbHeight);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        // This list already reached the frame through the off-screen picture.
        if (list == layerList) continue;
        DrawList(list, data, fbHeight);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    gl::CheckErrors("ImGuiRenderer::Render");
}

}  // namespace engine::desktop
