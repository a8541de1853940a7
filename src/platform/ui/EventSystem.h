// The event system: pointer raycasts over the interface and pointer events to the components that
// handle them.
//
// Raycast: every live root canvas, topmost first (higher sortOrder first, equal orders later in the
// hierarchy first); inside a canvas the elements drawn last come first (children above their parent,
// later siblings above earlier ones). A graphic is hit when its object is active, the graphic enabled,
// raycastTarget set, the point inside its rectangle and inside every Mask / RectMask2D above it, and no
// CanvasGroup above it (up to one with ignoreParentGroups) has blocksRaycasts off.
//
// Events (the usual model): components implement the handler interfaces below; an event goes to the
// first object, from the hit object upwards, that has an enabled component handling it (all of that
// object's handlers get it).
//   - press: PointerDown goes up from the hit object; the object that took it (or else the nearest
//     click handler) becomes pointerPress. The nearest drag handler becomes pointerDrag and gets
//     InitializePotentialDrag.
//   - move: once the pointer is dragThreshold pixels from where it went down the gesture is a drag
//     (eventData.dragging): pointerDrag gets BeginDrag, then Drag on every move; a pressed object that
//     is not the drag handler gets PointerUp at once and loses the press. A drag never clicks.
//   - release: PointerUp to pointerPress; PointerClick when the pointer is released over the object
//     that took the press (the click handler above the object now under the pointer is pointerPress)
//     and the gesture was no drag; EndDrag to pointerDrag when a drag began.
// So a ScrollRect under a Button still scrolls (it is the nearest drag handler) and the button does not
// click. Touches are pointers with their finger id; the mouse (pointer -1, left button) is used only in
// frames without touches. Pointers send PointerEnter / PointerExit to the objects they move onto and off
// (the hit object and those above it); the mouse wheel sends Scroll to the nearest scroll handler.
//
// Hit tests skip subtrees whose elements' screen bounds (from the last layout) do not contain the
// point, so their cost follows what lies under the pointer rather than the size of the tree.
//
// Events are processed in the frame's first phase, right after the input step, before any Update.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "platform/GameObject.h"

namespace engine {

class Graphic;
class Canvas;

struct RaycastResult {
    Ref<GameObject> gameObject;  // the object of the graphic hit
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;          // its root canvas
    glm::vec2 screenPosition{0.0f};
    int index = 0;               // 0 topmost

    bool isValid() const { return static_cast<bool>(gameObject); }
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData {
public:
    int pointerId = -1;               // finger id, or -1 for the mouse
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0.0f};         // pixels, bottom-left origin
    glm::vec2 delta{0.0f};            // since the previous event frame
    glm::vec2 pressPosition{0.0f};
    glm::vec2 scrollDelta{0.0f};
    RaycastResult pointerCurrentRaycast;  // what is under the pointer now
    RaycastResult pointerPressRaycast;    // what was under it when it went down
    Ref<GameObject> pointerEnter;     // hovered object (the hit object)
    Ref<GameObject> pointerPress;     // the object that took the press (null once a drag took it away)
    Ref<GameObject> rawPointerPress;  // the object hit by the press
    Ref<GameObject> pointerDrag;      // the drag handler of the press
    bool eligibleForClick = false;
    bool dragging = false;            // the gesture is a drag (passed the threshold)
    bool useDragThreshold = true;     // a handler of InitializePotentialDrag may turn it off
    int clickCount = 0;
    bool used = false;
    void Use() { used = true; }

    // Engine side.
    bool dragBegun_ = false;
    bool pressed_ = false;
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

namespace EventSystem {

// Pixels the pointer must move from where it went down before the gesture is a drag.
inline constexpr int kDefaultDragThreshold = 10;
int dragThreshold();
void SetDragThreshold(int pixels);

// Everything hit at a screen point, topmost first.
std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint);
// The topmost hit (invalid when nothing is hit).
RaycastResult Raycast(glm::vec2 screenPoint);
bool IsPointerOverUI(int pointerId);

GameObject* currentSelectedGameObject();
void SetSelectedGameObject(GameObject* go);

// The pointer's data while it is down or hovering (null otherwise); for tests and tools.
const PointerEventData* PointerData(int pointerId);

// The first object from go upwards with an enabled component implementing H; null when none.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (GameObject* g = go; g; g = g->parentObject()) {
        if (!g->activeInHierarchy()) continue;
        for (const auto& c : g->components())
            if (c->enabled() && dynamic_cast<H*>(c.get())) return g;
    }
    return nullptr;
}

// Runs the events of this frame's pointers (the engine does it every frame; tests may call it).
void Process();

}  // namespace EventSystem
}  // namespace engine
