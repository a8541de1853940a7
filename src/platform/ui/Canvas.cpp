/*
 * Works out how many screen pixels a canvas unit takes, keeps the lists of live canvases and
 * safe-area panels, and orders root canvases for drawing. OnEnable and OnDisable add to and remove
 * from the lists, and each canvas change raises a version number that RootsInDrawOrder() checks
 * before reusing its stored order. Scale is the screen factor times the player's limited interface
 * scale, remembered per canvas until an input changes. The lists, the version and the interface
 * scale are shared by the whole process, so ResetCanvasState() has to clear them together.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/Content.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInternal.h"

namespace engine {

namespace {
std::vector<Canvas*>& LiveCanvases() {
    static auto* v = new std::vector<Canvas*>();  // never destroyed, as the world
    return *v;
}
std::vector<SafeArea*>& LiveSafeAreas() {
    static auto* v = new std::vector<SafeArea*>();
    return *v;
}
// Raised by OnEnable, OnDisable and ResetCanvasState(). A new change to the live list must raise
// it too, or a stored draw order could keep a pointer to a canvas that has left.
unsigned long long g_canvasVersion = 1;

template <class T>
void Remove(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// The last draw order and what it was worked out from. The starting version 0 never matches the
// counter, which starts at 1, so the first request sorts.
struct OrderCache {
    uint64_t frame = ~0ull;
    unsigned long long version = 0;
    std::vector<std::pair<Ref<Canvas>, int>> sortOrders;
    std::vector<Canvas*> order;
};
OrderCache g_order;
}  // namespace

// Clamping passes NaN through, so a value that is not finite becomes 1 before it can reach every
// canvas's scale.
void Canvas::SetInterfaceScale(float scale) {
    interfaceScale = std::isfinite(scale) ? std::clamp(scale, MinInterfaceScale, MaxInterfaceScale) : 1.0f;
}

float Canvas::ScreenScale() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0.0f ? constantScaleFactor : 1.0f;
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    float rw = referenceResolution.x > 0.0f ? referenceResolution.x : sw;
    float rh = referenceResolution.y > 0.0f ? referenceResolution.y : sh;
    if (turnWithScreen && (sh > sw) != (rh > rw)) std::swap(rw, rh);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms makes doubling and halving cancel out. With a 1920x1080 reference, a
    // 3840x1080 screen gives logW 1 and logH 0; a match of 0.5 yields 2^0.5, about 1.41.
    const float logW = std::log2(sw / rw), logH = std::log2(sh / rh);
    return std::max(std::exp2(logW + (logH - logW) * m), minScaleFactor);
}

float Canvas::EffectiveInterfaceScale() const {
    // Shrinking always fits; growing stops where the canvas would get shorter than the minimum.
    if (interfaceScale <= 1.0f || scaleMode != CanvasScaleMode::ScaleWithScreenSize) return interfaceScale;
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    float minW = minimumScaledWidth, minH = minimumScaledHeight;
    if (turnWithScreen && sh > sw) std::swap(minW, minH);
    // The largest scale that leaves the minimum size. On a screen 1080 high with ScreenScale() 1
    // and a minimum height of 720, room is 1.5, so a requested 2 becomes 1.5. A room below 1
    // counts as 1: the limit stops growth but never shrinks the canvas.
    float room = interfaceScale;
    if (minH > 0.0f) room = std::min(room, sh / (ScreenScale() * minH));
    if (minW > 0.0f) room = std::min(room, sw / (ScreenScale() * minW));
    return std::min(interfaceScale, std::max(room, 1.0f));
}

Canvas::ScaleInputs Canvas::ScaleInputsNow() const {
    return {Screen::width(), Screen::height(), scaleMode, referenceResolution, matchWidthOrHeight, constantScaleFactor,
            minScaleFactor, interfaceScale, minimumScaledWidth, minimumScaledHeight, turnWithScreen};
}

float Canvas::scaleFactor() const {
    // The same inputs, the same answer (a NaN field never equals itself: worked out again).
    const ScaleInputs now = ScaleInputsNow();
    if (now == scaleAsked_) return scaleAnswer_;
    scaleAnswer_ = ScreenScale() * EffectiveInterfaceScale();
    scaleAsked_ = now;
    return scaleAnswer_;
}

bool Canvas::isRootCanvas() const { return !ui_detail::HasCanvasAbove(gameObject()); }

RectTransform* Canvas::rectTransform() const { return RectTransform::Of(gameObject()); }

const std::vector<Canvas*>& Canvas::All() { return LiveCanvases(); }

std::vector<Canvas*> Canvas::RootsInDrawOrder() {
    const uint64_t frame = Time::frameCount();
    // Hierarchy moves do not raise the version, so a stored order is trusted only within its own
    // frame.
    bool fresh = g_order.frame == frame && g_order.version == g_canvasVersion &&
                 g_order.sortOrders.size() == LiveCanvases().size();
    // sortOrder is a plain field whose changes raise nothing, so each one is compared with its
    // stored value.
    if (fresh)
        for (auto& [ref, order] : g_order.sortOrders)
            if (!ref || ref->sortOrder != order) {
                fresh = false;
                break;
            }
    if (fresh) return g_order.order;

    std::vector<Canvas*> roots;
    for (Canvas* c : LiveCanvases())
        if (c->isRootCanvas()) roots.push_back(c);
    if (roots.size() > 1) {
        const std::vector<GameObject*> all = AllRootObjects();
        std::vector<std::pair<Canvas*, std::vector<int>>> keyed;
        for (Canvas* c : roots) keyed.emplace_back(c, HierarchyKey(c->gameObject(), all));
        // Equal sort orders fall back to comparing the hierarchy keys element by element: {0, 2}
        // comes before {1}, and {0} before {0, 2}.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            if (a.first->sortOrder != b.first->sortOrder) return a.first->sortOrder < b.first->sortOrder;
            return a.second < b.second;
        });
        for (size_t i = 0; i < roots.size(); ++i) roots[i] = keyed[i].first;
    }
    g_order.frame = frame;
    g_order.version = g_canvasVersion;
    g_order.sortOrders.clear();
    // Holds every live canvas, not just the roots, because the check above compares its size with
    // the whole live list.
    for (Canvas* c : LiveCanvases()) g_order.sortOrders.emplace_back(c, c->sortOrder);
    g_order.order = roots;
    return roots;
}

void Canvas::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("sortOrder", sortOrder);
    v("scaleMode", scaleMode);
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
    v("constantScaleFactor", constantScaleFactor);
    v("turnWithScreen", turnWithScreen);
    v("minScaleFactor", minScaleFactor);
}

void Canvas::Awake() {
    RectTransform* r = RectTransform::Of(gameObject());
    if (!r) r = gameObject()->AddComponent<RectTransform>();
    r->InvalidateComponentCache();
}

void Canvas::OnEnable() {
    LiveCanvases().push_back(this);
    ++g_canvasVersion;
    // ScreenScale() never gives a negative factor, so the value left from before the canvas was
    // disabled cannot pass for a current one.
    laidOutScale_ = -1.0f;
    if (RectTransform* r = rectTransform()) {
        r->InvalidateComponentCache();
        r->MarkLayoutDirty();
    }
}

void Canvas::OnDisable() {
    Remove(LiveCanvases(), this);
    ++g_canvasVersion;
    if (RectTransform* r = rectTransform()) r->MarkLayoutDirty();
}

// ---------------------------------------------------------------------------------------------------

const std::vector<SafeArea*>& SafeArea::All() { return LiveSafeAreas(); }

void SafeArea::Apply() {
    RectTransform* r = RectTransform::Of(gameObject());
    if (!r) return;
    const Rect area = Screen::safeArea();
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    // The lower-left anchor is compared too, so moving it elsewhere gets the area applied again
    // even when the area is unchanged.
    if (area == applied && r->anchorMin() == glm::vec2(area.x / sw, area.y / sh)) return;
    applied = area;
    // Anchors are fractions of the screen: an area at y 100, 1800 high, on a screen 2000 high
    // gives 0.05 to 0.95.
    r->SetAnchors({area.x / sw, area.y / sh}, {(area.x + area.width) / sw, (area.y + area.height) / sh});
    r->SetAnchoredPosition(glm::vec2(0.0f));
    r->SetSizeDelta(glm::vec2(0.0f));
}

void SafeArea::Awake() {
    if (!RectTransform::Of(gameObject())) gameObject()->AddComponent<RectTransform>();
}
void SafeArea::OnEnable() {
    LiveSafeAreas().push_back(this);
    Apply();
}
void SafeArea::OnDisable() { Remove(LiveSafeAreas(), this); }

namespace ui_detail {
// Empties the lists directly, without calling any OnDisable. The static scale settings outlive the
// canvases, so they are put back by hand.
void ResetCanvasState() {
    LiveCanvases().clear();
    LiveSafeAreas().clear();
    g_order = OrderCache{};
    ++g_canvasVersion;
    Canvas::interfaceScale = 1.0f;
    Canvas::minimumScaledHeight = 0.0f;
    Canvas::minimumScaledWidth = 0.0f;
}
}  // namespace ui_detail

VI_REGISTER_COMPONENT(Canvas);
VI_REGISTER_COMPONENT(SafeArea);

}  // namespace engine
