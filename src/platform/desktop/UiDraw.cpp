/*
 * Turns the widget tree's draw items into ImGui draw commands, and works out how little of the
 * cached picture has to be redrawn. Draw collects the items, takes out the raw images, gives each
 * remaining item a hash and a box in display units, and compares these with the previous Draw. The
 * outcome is reuse, a few dirty rectangles or everything, and the items concerned then go to
 * DrawImage, DrawText or DrawLineGraph by type. The signatures live on in previous_ between calls,
 * so the comparison only means something while the caller still has the last picture. Init comes
 * first, as texts need the font set and sprites the scene renderer.
 */
#include "platform/desktop/UiDraw.h"

#include "platform/desktop/ImGuiRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Render.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/ui/Draw.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/LineGraph.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine::desktop {

namespace {

// Grows a cover of a few rectangles that never overlap (each pixel is composited once) by a box: into the
// rectangles it overlaps, or into the one that grows least for it when the grown one is not much more than
// the two (a row of buttons), else as a rectangle of its own; past a handful, the two rectangles whose
// union wastes least become one.
void AddToCover(std::vector<ImVec4>& cover, ImVec4 box) {
    // Bounds the cover's length: the pair search below is quadratic, and in a partial update each
    // rectangle costs a pass over the items.
    constexpr size_t kMostRects = 12;
    auto area = [](const ImVec4& r) { return std::max(0.0f, r.z - r.x) * std::max(0.0f, r.w - r.y); };
    auto unite = [](const ImVec4& a, const ImVec4& b) {
        return ImVec4(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w));
    };
    // The comparisons are strict, so rectangles that merely share an edge stay apart: (0, 0, 10,
    // 10) and (10, 0, 20, 10) do not overlap.
    auto overlap = [](const ImVec4& a, const ImVec4& b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; };
    // Puts r in, uniting it with every rectangle it overlaps (a union may reach further ones).
    auto absorb = [&](ImVec4 r) {
        for (size_t i = 0; i < cover.size();) {
            if (!overlap(cover[i], r)) {
                ++i;
                continue;
            }
            r = unite(r, cover[i]);
            cover.erase(cover.begin() + static_cast<std::ptrdiff_t>(i));
            // Start over, because the grown r may now reach rectangles already passed. It ends, as
            // each restart has taken one rectangle out of the cover.
            i = 0;
        }
        cover.push_back(r);
    };
    // An index equal to the size means that no candidate has been found.
    size_t best = cover.size();
    float bestWaste = 0.0f;
    for (size_t i = 0; i < cover.size(); ++i) {
        // Area the union covers beyond the two boxes, negative when they overlap a lot. Two 100 x
        // 30 buttons 10 apart waste 210 * 30 - 6000 = 300, under the limit of 0.25 * 6000 + 256 =
        // 1756, so they join; 100 apart they waste 3000 and stay separate.
        const float waste = area(unite(cover[i], box)) - area(cover[i]) - area(box);
        if (waste <= 0.25f * (area(cover[i]) + area(box)) + 256.0f && (best == cover.size() || waste < bestWaste))
            best = i, bestWaste = waste;
    }
    // The chosen rectangle need not overlap the box, so absorb alone would not join them; they are
    // united here and the result then goes through absorb like any other box.
    if (best < cover.size()) {
        box = unite(box, cover[best]);
        cover.erase(cover.begin() + static_cast<std::ptrdiff_t>(best));
    }
    absorb(box);
    while (cover.size() > kMostRects) {
        size_t a = 0, b = 1;
        float least = std::numeric_limits<float>::max();
        for (size_t i = 0; i < cover.size(); ++i)
            for (size_t k = i + 1; k < cover.size(); ++k) {
                const float waste = area(unite(cover[i], cover[k])) - area(cover[i]) - area(cover[k]);
                if (waste < least) least = waste, a = i, b = k;
            }
        const ImVec4 merged = unite(cover[a], cover[b]);
        // b is always greater than a, so erasing b first leaves index a valid.
        cover.erase(cover.begin() + static_cast<std::ptrdiff_t>(b));
        cover.erase(cover.begin() + static_cast<std::ptrdiff_t>(a));
        // The union may overlap others, so it goes in through absorb. Two rectangles leave and at
        // most one comes back, so the loop ends.
        absorb(merged);
    }
}

ImU32 ToImColor(glm::vec4 c) {
    // Clamped before scaling, so a component above 1 cannot spill into the neighbouring channel of
    // the packed colour; 0.5 becomes 127.5 and rounds to 128.
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(b(c.x), b(c.y), b(c.z), b(c.w));
}

// Bilinear point inside the item's (possibly rotated) quad: corners bottom-left, top-left, top-right,
// bottom-right; n in normalised coordinates (0, 0 bottom-left).
glm::vec2 QuadPoint(const glm::vec2 c[4], glm::vec2 n) {
    // n is not clamped: values outside 0..1 give points beyond the quad, which text overflowing
    // its rectangle relies on. With corners (0, 0), (0, 10), (20, 10), (20, 0), n = (0.25, 0.5)
    // gives bottom (5, 0), top (5, 10) and the result (5, 5).
    glm::vec2 bottom = glm::mix(c[0], c[3], n.x);
    glm::vec2 top = glm::mix(c[1], c[2], n.x);
    return glm::mix(bottom, top, n.y);
}

}  // namespace

// Both pointers are borrowed and must stay valid for as long as Draw is called.
void UiDrawer::Init(FontSet* fonts, SceneRenderer* scene) {
    fonts_ = fonts;
    scene_ = scene;
}

void UiDrawer::Shutdown() {}

// Works in two passes: the first hashes and boxes the items without touching the list, the second
// emits the drawing. With Reuse it returns between the two and the list stays as it was.
UiFrame UiDrawer::Draw(ImDrawList* list, int width, int height, float pointScale, bool layerValid) {
    UiFrame frame;
    items_.clear();
    const auto t0 = std::chrono::steady_clock::now();
    ui::CollectDrawItems(items_);
    collectMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    rawImages_.clear();
    // Raw images leave before the signatures are made, so a new picture in their texture dirties
    // nothing. Those without a texture or fully transparent are dropped without being recorded.
    // The recorded texture is a bare pointer and does not keep it alive.
    std::erase_if(items_, [&](const UiDrawItem& item) {
        const auto* raw = dynamic_cast<const RawImage*>(item.graphic);
        if (!raw) return false;
        if (raw->texture && item.color.w > 0.0f) rawImages_.push_back({raw->texture.get(), item.screenRect});
        return true;
    });
    RenderStats::widgets = static_cast<int>(items_.size());
    const float H = static_cast<float>(height);
    const float s = pointScale;
    // Pixels (bottom-left origin, y up) to ImGui's display units (top-left origin, y down).
    auto P = [&](glm::vec2 p) { return ImVec2(p.x * s, (H - p.y) * s); };
    // The atlas has a white texel, so untextured shapes can use the font texture and show their
    // plain vertex colour.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImTextureID fontTex = ImGui::GetIO().Fonts->TexID;

    // ---- What each item looks like this frame, and where it can draw.
    uint64_t key = 1469598103934665603ULL;
    // Eight bytes at a time: the signatures of a few thousand items must cost next to nothing.
    auto mixInto = [](uint64_t& h, const void* d, size_t n) {
        const auto* b = static_cast<const unsigned char*>(d);
        auto step = [&h](uint64_t v) {
            h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            h *= 0xff51afd7ed558ccdULL;
        };
        for (; n >= 8; n -= 8, b += 8) {
            uint64_t v;
            // Copied rather than read through a cast, since the data (a run's text, for one) need
            // not be aligned to eight bytes.
            std::memcpy(&v, b, 8);
            step(v);
        }
        if (n) {
            uint64_t v = 0;
            std::memcpy(&v, b, n);
            // The count of leftover bytes goes into the top byte, so tails that look alike once
            // padded with zeros, such as "a" and "a" plus a zero byte, still hash apart.
            step(v ^ (static_cast<uint64_t>(n) << 56));
        }
    };
    // The key holds what concerns the whole picture: size, scale and the renderer's texture
    // generation. A change in any of them forces a full redraw, whatever the items' hashes say.
    mixInto(key, &width, sizeof(width));
    mixInto(key, &height, sizeof(height));
    mixInto(key, &pointScale, sizeof(pointScale));
    const uint64_t gen = scene_ ? scene_->textureGeneration() : 0;
    mixInto(key, &gen, sizeof(gen));
    current_.clear();
    current_.reserve(items_.size());
    std::vector<ImVec4> content;
    auto grow = [](ImVec4& b, ImVec2 p) {
        b.x = std::min(b.x, p.x);
        b.y = std::min(b.y, p.y);
        b.z = std::max(b.z, p.x);
        b.w = std::max(b.w, p.y);
    };
    for (const UiDrawItem& item : items_) {
        Signature sig;
        sig.graphic = item.graphic;
        // Each item's hash starts afresh, so a change in one item leaves the others' hashes alone.
        uint64_t h = 1469598103934665603ULL;
        mixInto(h, &item.graphic, sizeof(item.graphic));
        mixInto(h, item.corners, sizeof(item.corners));
        mixInto(h, &item.color, sizeof(item.color));
        mixInto(h, &item.scale, sizeof(item.scale));
        mixInto(h, &item.clipped, sizeof(item.clipped));
        // The rectangle counts only while clipping is on; otherwise it has no effect on the
        // drawing and must not cause a redraw.
        if (item.clipped) mixInto(h, &item.clipRect, sizeof(item.clipRect));
        // Starts inside out, so the first point grown into it sets all four sides.
        ImVec4 box(1e30f, 1e30f, -1e30f, -1e30f);
        for (const glm::vec2& c : item.corners) grow(box, P(c));
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            const Sprite* sp = image->sprite().get();
            // The version goes in beside the pointer, so the same sprite object with a new version
            // also counts as changed.
            const uint64_t ver = sp ? sp->version() : 0;
            mixInto(h, &sp, sizeof(sp));
            mixInto(h, &ver, sizeof(ver));
            const float fill[2] = {image->fillAmount, static_cast<float>(image->fillOrigin)};
            const int kinds[4] = {static_cast<int>(image->type), static_cast<int>(image->fillMethod),
                                  image->fillClockwise ? 1 : 0, image->preserveAspect ? 1 : 0};
            mixInto(h, fill, sizeof(fill));
            mixInto(h, kinds, sizeof(kinds));
        } else if (const auto* graph = dynamic_cast<const LineGraph*>(item.graphic)) {
            // The points themselves are not hashed: the version stands for them, so it has to
            // change whenever they do or the old lines stay in the picture.
            const uint64_t ver = graph->version();
            mixInto(h, &ver, sizeof(ver));
            mixInto(h, &graph->lineWidth, sizeof(graph->lineWidth));
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            // A text may overflow its rectangle: its box is where its runs are.
            const TextLayout& layout = text->Layout();
            const RectTransform* rt = item.rect;
            const Rect own = rt ? rt->rect() : Rect();
            auto toScreen = [&](glm::vec2 p) {
                // The floor on width and height avoids a division by zero in a collapsed
                // rectangle.
                glm::vec2 n((p.x - own.x) / std::max(own.width, 1e-6f), (p.y - own.y) / std::max(own.height, 1e-6f));
                return QuadPoint(item.corners, n);
            };
            for (const TextLayout::Line& line : layout.lines)
                for (const TextLayout::Run& run : line.runs) {
                    mixInto(h, run.text.data(), run.text.size());
                    mixInto(h, &run.topLeft, sizeof(run.topLeft));
                    mixInto(h, &run.size, sizeof(run.size));
                    mixInto(h, &run.color, sizeof(run.color));
                    const int style = (run.bold ? 1 : 0) | (run.italic ? 2 : 0);
                    mixInto(h, &style, sizeof(style));
                    if (rt) {
                        grow(box, P(toScreen(run.topLeft)));
                        // The box reaches past the run's measured width and size: size 20 and
                        // width 100 count as 106 by 26. Ink outside an item's box would be missed
                        // by a partial redraw. Local y points up, hence the minus.
                        grow(box, P(toScreen(run.topLeft + glm::vec2(run.width + run.size * 0.3f, -run.size * 1.3f))));
                    }
                }
        }
        if (item.clipped) {
            // y flips between the two systems, so the clip's top-left comes from xMin and yMax.
            ImVec2 a = P({item.clipRect.xMin(), item.clipRect.yMax()}), b = P({item.clipRect.xMax(), item.clipRect.yMin()});
            // An item wholly outside its clip can end with an inside-out box, which the checks on
            // the box's sides below leave out of the covers.
            box = ImVec4(std::max(box.x, a.x), std::max(box.y, a.y), std::min(box.z, b.x), std::min(box.w, b.y));
        }
        // Antialiased edges and rounding reach a little further.
        box = ImVec4(box.x - 2, box.y - 2, box.z + 2, box.w + 2);
        sig.hash = h;
        sig.box = box;
        if (box.z > box.x && box.w > box.y) AddToCover(content, box);
        // Added even when the box is empty: current_ must match items_ index for index, as
        // drawItems looks boxes up by item index.
        current_.push_back(sig);
    }
    frame.empty = current_.empty() || content.empty();
    frame.content = std::move(content);

    // ---- Compare with the last frame.
    bool sameList = layerValid && key == frameKey_ && current_.size() == previous_.size();
    std::vector<ImVec4> dirty;  // where changed items were and are, as a cover of a few rectangles
    if (sameList) {
        for (size_t i = 0; i < current_.size(); ++i) {
            // Another graphic at the same place means items were added, removed or reordered.
            // Order decides what lies on top, so nothing short of a full redraw will do.
            if (current_[i].graphic != previous_[i].graphic) {
                sameList = false;
                break;
            }
            // For a changed item both boxes count: the old one to be redrawn without it, the new
            // one to show it.
            if (current_[i].hash == previous_[i].hash) continue;
            // Whole units: rectangles of the cover that touch do not overlap once rounded.
            for (const ImVec4& b : {current_[i].box, previous_[i].box})
                if (b.z > b.x && b.w > b.y)
                    AddToCover(dirty, ImVec4(std::floor(b.x), std::floor(b.y), std::ceil(b.z), std::ceil(b.w)));
        }
    }
    // In display units, like the boxes. At 1920 x 1080 and s = 1 this is 2,073,600, so a partial
    // update is chosen below 829,440.
    const float screenArea = static_cast<float>(width) * s * H * s;
    float dirtyArea = 0.0f;
    // A plain sum is right because the rectangles of a cover never overlap.
    for (const ImVec4& d : dirty) dirtyArea += (d.z - d.x) * (d.w - d.y);
    if (sameList && dirty.empty()) {
        frame.update = LayerUpdate::Reuse;
    } else if (sameList && dirtyArea < screenArea * 0.4f) {
        frame.update = LayerUpdate::Partial;
        frame.dirty = dirty;
    } else {
        frame.update = LayerUpdate::Full;
    }
    // Stored before the early return, so the next call compares with this frame whichever update
    // was chosen.
    frameKey_ = key;
    // From here on previous_ holds this frame's signatures; current_ keeps the old buffer for the
    // next call to refill.
    previous_.swap(current_);

    // ---- Draw what the picture needs.
    if (frame.update == LayerUpdate::Reuse) return frame;
    // Every item, or (within one dirty rectangle) those that touch it, clipped to it.
    auto drawItems = [&](const ImVec4* only) {
        // The last argument intersects with the clip already in force; item clips are pushed the
        // same way, so they cannot reach outside the dirty rectangle.
        if (only) list->PushClipRect(ImVec2(only->x, only->y), ImVec2(only->z, only->w), true);
        bool clipping = false;
        Rect clip;
        for (size_t i = 0; i < items_.size(); ++i) {
            const UiDrawItem& item = items_[i];
            if (only) {
                const ImVec4& b = previous_[i].box;  // this frame's boxes (swapped above)
                // Unchanged items that reach into the rectangle are drawn too, since everything in
                // it is built up again in order.
                if (b.z <= only->x || b.x >= only->z || b.w <= only->y || b.y >= only->w) continue;
            }
            // Clipping by masks and scroll views.
            if (item.clipped != clipping || (item.clipped && !(item.clipRect == clip))) {
                // The old clip goes before the new one comes, so there is at most one item clip on
                // the stack. Neighbouring items with the same clip share it.
                if (clipping) list->PopClipRect();
                clipping = item.clipped;
                clip = item.clipRect;
                if (clipping) {
                    ImVec2 a = P({clip.xMin(), clip.yMax()}), b = P({clip.xMax(), clip.yMin()});
                    list->PushClipRect(a, b, true);
                }
            }
            // Skipped only here, not when signatures are made, so fading out to nothing still
            // counts as a change and clears the item's old place.
            if (item.color.w <= 0.0f) continue;
            if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
                DrawImage(list, item, *image, P, white, fontTex);
            } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
                DrawText(list, item, *text, P);
            } else if (const auto* graph = dynamic_cast<const LineGraph*>(item.graphic)) {
                DrawLineGraph(list, item, *graph, P);
            }
        }
        // Popped in reverse order of pushing, so the list's clip stack ends as it began.
        if (clipping) list->PopClipRect();
        if (only) list->PopClipRect();
    };
    if (frame.update == LayerUpdate::Partial) {
        // An item across two dirty rectangles is drawn once in each. As they do not overlap, no
        // pixel blends a translucent item twice.
        for (const ImVec4& d : frame.dirty) drawItems(&d);
    } else {
        drawItems(nullptr);
    }
    return frame;
}

// Tries the cases in order: filled, sliced, then one quad for plain and tiled images. A sliced
// image without a texture, or with no width or height, falls through to the single quad. P is
// Draw's mapping from pixels to display units.
template <class ToIm>
void UiDrawer::DrawImage(ImDrawList* list, const UiDrawItem& item, const Image& image, const ToIm& P, ImVec2 white,
                         ImTextureID fontTex) {
    const ImU32 col = ToImColor(item.color);
    auto sprite = image.sprite();
    // Zero stands for no texture, and the image is then drawn in its flat colour.
    GLuint tex = sprite ? scene_->Texture(*sprite, false) : 0;
    glm::vec2 c[4] = {item.corners[0], item.corners[1], item.corners[2], item.corners[3]};
    if (sprite && tex && image.preserveAspect && sprite->width > 0 && sprite->height > 0 &&
        image.type != Image::Type::Sliced && image.type != Image::Type::Tiled) {
        // Shrink the quad to the sprite's aspect, centred.
        const float w = glm::length(c[3] - c[0]), h = glm::length(c[1] - c[0]);
        const float want = static_cast<float>(sprite->width) / sprite->height;
        glm::vec2 lo(0.0f), hi(1.0f);
        if (w > 0 && h > 0) {
            // A square sprite in a 200 x 100 element: 2 > 1, so f = 1 * 100 / 200 = 0.5 and x runs
            // from 0.25 to 0.75, a centred 100 x 100.
            if (w / h > want) {
                float f = want * h / w;
                lo.x = 0.5f - f * 0.5f;
                hi.x = 0.5f + f * 0.5f;
            } else {
                float f = w / (want * h);
                lo.y = 0.5f - f * 0.5f;
                hi.y = 0.5f + f * 0.5f;
            }
        }
        glm::vec2 n[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
        glm::vec2 m[4];
        // Computed into a second array, because QuadPoint reads all four corners; writing into c
        // directly would bend the points still to come.
        for (int i = 0; i < 4; ++i) m[i] = QuadPoint(c, n[i]);
        for (int i = 0; i < 4; ++i) c[i] = m[i];
    }
    const ImTextureID id = tex ? reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)) : fontTex;
    // UVs: the texture keeps its bottom row first, so v = 0 is the bottom of the sprite.
    auto uvOf = [&](glm::vec2 n) { return tex ? ImVec2(n.x, n.y) : white; };

    if (image.type == Image::Type::Filled) {
        // Points in the quad's normalised coordinates, three to a triangle. Each serves as both
        // position and UV, so a partial fill cuts the sprite instead of squeezing it.
        const std::vector<glm::vec2> tris = image.FillTriangles();
        if (tris.empty()) return;
        list->PushTextureID(id);
        // One index and one vertex per point, with none shared; the loop must write exactly what
        // is reserved here.
        list->PrimReserve(static_cast<int>(tris.size()), static_cast<int>(tris.size()));
        for (size_t i = 0; i < tris.size(); ++i) {
            // The index goes first: PrimWriteVtx advances _VtxCurrentIdx, so the other way round
            // it would point at the next vertex.
            list->PrimWriteIdx(static_cast<ImDrawIdx>(list->_VtxCurrentIdx));
            list->PrimWriteVtx(P(QuadPoint(c, tris[i])), uvOf(tris[i]), col);
        }
        list->PopTextureID();
        return;
    }
    if (image.type == Image::Type::Sliced && sprite && tex) {
        // Nine slices: the borders keep their size (sprite pixels × canvas scale), the middle stretches.
        const glm::vec4 b = sprite->border;  // left, bottom, right, top (pixels)
        const float w = glm::length(c[3] - c[0]), h = glm::length(c[1] - c[0]);
        if (w > 0.0f && h > 0.0f) {
            glm::vec2 scale = item.scale;
            float left = b.x * scale.x, right = b.z * scale.x, bottom = b.y * scale.y, top = b.w * scale.y;
            // Borders wider than the element shrink together.
            float fx = left + right > w ? w / (left + right) : 1.0f;
            // Borders of 30 and 30 in a height of 40 give fy = 40 / 60, so each becomes 20 and the
            // middle row vanishes.
            float fy = bottom + top > h ? h / (bottom + top) : 1.0f;
            // xs and ys are cuts on the element, us and vs the matching cuts in the texture;
            // shrinking affects only the first pair. A 10 pixel border of a 40 pixel sprite at
            // scale 2 in a 200 wide element cuts at 20 / 200 = 0.1 on screen and 10 / 40 = 0.25 in
            // the texture.
            const float xs[4] = {0.0f, left * fx / w, 1.0f - right * fx / w, 1.0f};
            const float ys[4] = {0.0f, bottom * fy / h, 1.0f - top * fy / h, 1.0f};
            const float us[4] = {0.0f, b.x / sprite->width, 1.0f - b.z / sprite->width, 1.0f};
            const float vs[4] = {0.0f, b.y / sprite->height, 1.0f - b.w / sprite->height, 1.0f};
            list->PushTextureID(id);
            for (int yi = 0; yi < 3; ++yi)
                for (int xi = 0; xi < 3; ++xi) {
                    glm::vec2 n0(xs[xi], ys[yi]), n1(xs[xi + 1], ys[yi + 1]);
                    // Leaves out slices with no extent, from a zero border or a vanished middle.
                    if (n1.x <= n0.x || n1.y <= n0.y) continue;
                    list->AddImageQuad(id, P(QuadPoint(c, {n0.x, n0.y})), P(QuadPoint(c, {n0.x, n1.y})),
                                       P(QuadPoint(c, {n1.x, n1.y})), P(QuadPoint(c, {n1.x, n0.y})),
                                       ImVec2(us[xi], vs[yi]), ImVec2(us[xi], vs[yi + 1]), ImVec2(us[xi + 1], vs[yi + 1]),
                                       ImVec2(us[xi + 1], vs[yi]), col);
                }
            list->PopTextureID();
            return;
        }
    }
    glm::vec2 uvMax(1.0f);
    if (image.type == Image::Type::Tiled && sprite && tex && sprite->width > 0 && sprite->height > 0) {
        // The texture repeats: one quad with UVs beyond 1.
        const float w = glm::length(c[3] - c[0]), h = glm::length(c[1] - c[0]);
        // Number of repeats along each side: 300 wide with a 50 pixel sprite at scale 2 gives 300
        // / 100 = 3.
        uvMax = {w / (sprite->width * item.scale.x), h / (sprite->height * item.scale.y)};
    }
    if (tex) {
        list->AddImageQuad(id, P(c[0]), P(c[1]), P(c[2]), P(c[3]), ImVec2(0, 0), ImVec2(0, uvMax.y),
                           ImVec2(uvMax.x, uvMax.y), ImVec2(uvMax.x, 0), col);
    } else {
        list->AddQuadFilled(P(c[0]), P(c[1]), P(c[2]), P(c[3]), col);
    }
}

template <class ToIm>
void UiDrawer::DrawLineGraph(ImDrawList* list, const UiDrawItem& item, const LineGraph& graph, const ToIm& P) {
    // The lines stay inside the graph's rectangle.
    const ImVec2 a = P({item.screenRect.xMin(), item.screenRect.yMax()});
    const ImVec2 b = P({item.screenRect.xMax(), item.screenRect.yMin()});
    list->PushClipRect(a, b, true);
    const float thickness = std::max(1.0f, graph.lineWidth * item.scale.y);
    std::vector<ImVec2> points;
    for (const LineGraph::Series& series : graph.series()) {
        // A single point makes no segment.
        if (series.points.size() < 2) continue;
        points.clear();
        // Points are normalised to the graph's quad, so the curve follows its position, size and
        // rotation.
        for (const glm::vec2& n : series.points) points.push_back(P(QuadPoint(item.corners, n)));
        // Multiplying by the item's colour makes each series tint and fade with the widget.
        const glm::vec4 c = series.color * item.color;
        list->AddPolyline(points.data(), static_cast<int>(points.size()), ToImColor(c), ImDrawFlags_None, thickness);
    }
    list->PopClipRect();
}

template <class ToIm>
void UiDrawer::DrawText(ImDrawList* list, const UiDrawItem& item, const Text& text, const ToIm& P) {
    const TextLayout& layout = text.Layout();
    if (layout.lines.empty() || !fonts_) return;
    const RectTransform* rt = item.rect;
    if (!rt) return;
    // Runs without a colour tag take the item's colour (the text's colour × tint × group alpha); tagged
    // runs keep their colour, tinted and faded like the rest.
    const glm::vec4 tint = text.tint();
    const glm::vec4 ownColor = text.color * tint;
    // The group's alpha is recovered by division: a text alpha of 0.8 and an item alpha of 0.4
    // give 0.5, so an opaque tagged run is drawn at 0.5. With an own alpha near zero the ratio
    // means nothing and 1 is taken.
    const float groupAlpha = ownColor.w > 1e-4f ? item.color.w / ownColor.w : 1.0f;
    const float pxPerUnit = item.scale.y;
    const Rect own = rt->rect();
    // P maps y to (H - y) * s, so the difference over one pixel is s itself.
    const float toIm = P(glm::vec2(0.0f, 0.0f)).y - P(glm::vec2(0.0f, 1.0f)).y;  // display units per pixel
    for (const TextLayout::Line& line : layout.lines) {
        for (const TextLayout::Run& run : line.runs) {
            if (run.text.empty()) continue;
            const float px = run.size * pxPerUnit;
            if (px < 1.0f) continue;
            // The font is picked by size in real pixels and drawn at the size in display units:
            // size 16 at scale 1.5 picks for 24, and with toIm = 0.5 is drawn at 12.
            ImFont* font = fonts_->Pick(px, run.bold, run.italic);
            if (!font) continue;
            glm::vec4 c = item.color;
            if (run.hasColor) {
                c = run.color * tint;
                c.w *= groupAlpha;
            }
            if (c.w <= 0.0f) continue;
            // The same mapping as for the box in Draw; the two must agree, or a partial redraw
            // would clear one place and draw in another.
            const glm::vec2 n((run.topLeft.x - own.x) / std::max(own.width, 1e-6f),
                              (run.topLeft.y - own.y) / std::max(own.height, 1e-6f));
            const glm::vec2 screen = QuadPoint(item.corners, n);
            const ImVec2 at = P(screen);
            const float imSize = px * toIm;
            // The start is rounded to whole display units, a shift of up to half a unit that the
            // margin around the item's box in Draw covers.
            list->AddText(font, imSize, ImVec2(std::round(at.x), std::round(at.y)), ToImColor(c), run.text.data(),
                          run.text.data() + run.text.size());
        }
    }
}

}  // namespace engine::desktop
