// Rect transforms: the position and size of interface elements, relative to their parent element.
//
// Every interface element (anything under a Canvas that draws, takes pointer events or is laid out)
// has a RectTransform. Graphics and canvases add one when they wake up on an object that has none.
// An object under a canvas without a RectTransform is a plain container: its children are placed in
// the rectangle of the nearest element above it.
//
// The model (the one of the engine the game was written for):
//   - anchorMin / anchorMax: normalised points in the parent's rectangle (0,0 bottom-left, 1,1 top-right).
//     Equal anchors pin the element to a point; different anchors stretch it with the parent.
//   - sizeDelta: the size minus the distance between the anchors (with equal anchors it is the size).
//   - pivot: the normalised point of the element that anchoredPosition places and that scale and
//     rotation turn around.
//   - anchoredPosition: the pivot's position relative to the anchor reference point (the point between
//     the anchors chosen by the pivot).
//   - localScale (x, y) and localRotation (degrees about the screen axis, counter-clockwise).
// Units are canvas units (pixels divided by the canvas scale factor). rect() is the rectangle in the
// element's own space (relative to its pivot); GetWorldRect() is the rectangle on the screen in pixels,
// origin bottom-left, y up.
//
// The object's Transform (local position, rotation and scale) is NOT used by the interface: move, scale
// and turn interface elements through their RectTransform. Transform::SetParent keeps the rect
// transform's values (the element moves with its new parent); RectTransform::SetParent can keep the
// screen position instead.
//
// Layout runs only when something changed: setters here, text and sprite changes, elements enabled,
// disabled or destroyed, layout components switched on or off, screen and canvas changes. It runs once
// at the end of the frame (after LateUpdate) and on demand before anything reads a rectangle or hits a
// pointer. A frame without changes costs nothing. Hierarchy changes made with Transform::SetParent or
// SetSiblingIndex are picked up at the next hit test, drawing or rectangle read.
//
// Hit tests use the axis-aligned rectangle; rotation only affects drawing.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "platform/GameObject.h"
#include "platform/ui/Rect.h"

namespace engine {

class Canvas;
class Graphic;
class Mask;
class RectMask2D;
class CanvasGroup;
class LayoutGroup;
class ContentSizeFitter;
class LayoutElement;
class Selectable;

namespace ui_detail {
struct LayoutAccess;
}

class RectTransform final : public Component {
    VI_COMPONENT(RectTransform)
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    // The rect transform of an object, or null. Faster than GetComponent (cached by object).
    static RectTransform* Of(const GameObject* go);

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const { return anchoredPosition_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    glm::vec2 localScale() const { return localScale_; }
    float localRotation() const { return localRotation_; }

    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetLocalScale(glm::vec2 v);
    void SetLocalScale(float uniform) { SetLocalScale(glm::vec2(uniform)); }
    void SetLocalRotation(float degrees);

    // Offsets of the lower-left and upper-right corners from their anchors (canvas units).
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    // Makes the size along an axis `size`, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Pins the element to an edge of its parent: inset from that edge, and size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Derived values (layout is brought up to date first).
    // The rectangle in the element's own space: x = -pivot.x × width, y = -pivot.y × height.
    Rect rect() const;
    // The rectangle on the screen in pixels (bottom-left origin), ignoring rotation.
    Rect GetWorldRect() const;
    // Corners on the screen in pixels, rotation included: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(glm::vec2 out[4]) const;
    // The pivot on the screen in pixels.
    glm::vec2 position() const;
    // Moves the element so that its pivot lands on a screen point (changes anchoredPosition).
    void SetPosition(glm::vec2 screenPoint);
    // Screen pixels per canvas unit along x and y (canvas scale factor times the scales above).
    glm::vec2 lossyScale() const;
    float worldRotation() const;
    // A screen point in the element's own space (the space of rect()).
    glm::vec2 ScreenToLocal(glm::vec2 screenPoint) const;
    glm::vec2 LocalToScreen(glm::vec2 localPoint) const;
    bool ContainsScreenPoint(glm::vec2 screenPoint) const { return GetWorldRect().Contains(screenPoint); }

    // Re-parents the object. worldPositionStays keeps the pivot's screen position (anchoredPosition
    // changes); false keeps the values (the element moves with its new parent).
    void SetParent(Transform* parent, bool worldPositionStays = true);

    // The root canvas this element belongs to (null outside any canvas).
    Canvas* canvas() const;
    // The nearest rect transform above (skipping plain containers), or null.
    RectTransform* parentRect() const;

    // Asks for a layout of this element (and of the layout groups and fitters above that depend on it).
    void MarkLayoutDirty();

    // Components of the same object that the interface looks at (cached).
    Graphic* graphic() const;
    CanvasGroup* canvasGroup() const;
    LayoutGroup* layoutGroup() const;
    ContentSizeFitter* contentSizeFitter() const;
    LayoutElement* layoutElement() const;
    Mask* mask() const;
    RectMask2D* rectMask() const;
    Selectable* selectable() const;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct ui_detail::LayoutAccess;
    void Set(glm::vec2& field, glm::vec2 value);
    void RefreshCache() const;

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    glm::vec2 localScale_{1.0f, 1.0f};
    float localRotation_ = 0.0f;

    // Layout results.
    Rect rect_;                   // own space
    glm::vec2 origin_{0.0f};      // pivot on the screen, pixels
    glm::vec2 scale_{1.0f};       // pixels per own unit
    float rotation_ = 0.0f;       // degrees on the screen
    float w_ = 0.0f, h_ = 0.0f;   // sizes of the layout passes
    uint64_t laidOut_ = 0;        // layout pass that placed it last (0: never)
    uint64_t inputStamp_[2] = {0, 0};
    float inputs_[2][3] = {};     // min, preferred, flexible per axis (memo of one pass)
    Ref<GameObject> layoutParent_;
    int layoutIndex_ = -1;
    int layoutChildCount_ = -1;
    Rect subtreeBounds_;          // screen rectangles of the element and everything below it
    bool queued_ = false;
    std::vector<RectTransform*> layoutChildren_;  // valid during the pass of childrenStamp_
    uint64_t childrenStamp_ = 0;

    // Components of the object (refreshed when the component count changes or one wakes up).
    struct Cache {
        Ref<Graphic> graphic;
        Ref<CanvasGroup> group;
        Ref<LayoutGroup> layoutGroup;
        Ref<ContentSizeFitter> fitter;
        Ref<LayoutElement> element;
        Ref<Mask> mask;
        Ref<RectMask2D> rectMask;
        Ref<Selectable> selectable;
        Ref<Canvas> canvas;
        size_t componentCount = static_cast<size_t>(-1);
    };
    mutable Cache cache_;

public:
    // Engine side: drops the cached component pointers (a component of the object woke up or left).
    void InvalidateComponentCache() { cache_.componentCount = static_cast<size_t>(-1); }
    Canvas* canvasOnObject() const;
    const Cache& cached() const {
        RefreshCache();
        return cache_;
    }
};

}  // namespace engine
