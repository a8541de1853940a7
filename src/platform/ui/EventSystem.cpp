// The event system (raycasts, pointer events), the interface's drawing list and the interface's
// engine systems.
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Draw.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiInternal.h"

namespace engine {

namespace ui_detail {
void ResetCanvasState();
void ResetWidgetState();
}  // namespace ui_detail

namespace {

struct EventState {
    int dragThreshold = EventSystem::kDefaultDragThreshold;
    Ref<GameObject> selected;
    // Keyed by finger id, with -1 for the mouse. A finger's entry goes when its touch ends or
    // vanishes, while the mouse's stays until Reset. std::map keeps references to an entry valid
    // while other entries come and go.
    std::map<int, PointerEventData> pointers;
    // The mouse's last hover raycast, reused while nothing moved or changed.
    uint64_t mouseChange = 0;
    glm::vec2 mouseHoverAt{-1.0f};
};

EventState& ES() {
    static EventState s;
    return s;
}

// ---------------------------------------------------------------------------------------------------
// Raycast

struct RaycastWalk {
    glm::vec2 point;
    std::vector<RaycastResult>* all = nullptr;  // null: stop at the first hit
    RaycastResult first;
    Canvas* canvas = nullptr;
    bool structureChanged = false;
    int count = 0;

    // Records a hit and tells the walk whether to stop. Without a list the first hit ends it; with
    // a list the walk goes on, and index counts hits from the topmost (0) downwards.
    bool Hit(RectTransform& rt, Graphic& g) {
        RaycastResult r;
        r.gameObject = rt.gameObject();
        r.graphic = &g;
        r.canvas = canvas;
        r.screenPosition = point;
        r.index = count++;
        if (!all) {
            first = r;
            return true;
        }
        all->push_back(r);
        return false;
    }

    // Returns true to stop.
    bool Node(GameObject* go, const Ref<GameObject>& parent, int index, bool blocks, bool checkStructure) {
        // Visits children from last to first and the element itself after them, the reverse of
        // drawing order, so the first hit is the topmost graphic. An inactive object hides its
        // whole subtree from the pointer.
        if (!go->activeSelf()) return false;
        RectTransform* rt = RectTransform::Of(go);
        Graphic* graphic = nullptr;
        const int n = go->childObjectCount();
        if (rt) {
            using A = ui_detail::LayoutAccess;
            // The layout remembers the parent and child index each element had. A difference means
            // the object was moved since, so its rectangles may be stale; the flag makes
            // RaycastWithRetry look again. Canvas roots skip this test because the walk starts
            // there with an empty parent.
            if (checkStructure && (!(A::layoutParent(*rt) == parent) || A::layoutIndex(*rt) != index)) {
                ui_detail::NoteStructureChange(rt);
                structureChanged = true;
            }
            // Nothing at or below the element covers the point (unless children came or went since
            // its layout).
            if (n == A::layoutChildCount(*rt) && !A::subtreeBounds(*rt).Contains(point)) return false;
            const auto& c = rt->cached();
            // Disabled groups have no effect. Under a group with blocksRaycasts off, a child group
            // with it on still gives false, unless the child sets ignoreParentGroups, which gives
            // true.
            if (CanvasGroup* g = c.group.Get(); g && g->enabled())
                blocks = g->ignoreParentGroups ? g->blocksRaycasts : (blocks && g->blocksRaycasts);
            Mask* mask = c.mask.Get();
            RectMask2D* rectMask = c.rectMask.Get();
            const bool clips = (mask && mask->enabled()) || (rectMask && rectMask->enabled());
            // A point outside a clipping element cannot hit its descendants either, even those
            // that extend past its edge, because they are not visible there.
            if (clips && !ui_detail::WorldRectRaw(*rt).Contains(point)) return false;
            graphic = c.graphic.Get();
        }
        // An object without a RectTransform cannot be hit itself, but its children are still
        // searched with the blocking state inherited from above.
        if (n > 0) {
            const Ref<GameObject> self(go);
            for (int i = n - 1; i >= 0; --i)
                if (Node(go->childObject(i), self, i, blocks, true)) return true;
        }
        if (rt && blocks && graphic && graphic->enabled() && graphic->raycastTarget &&
            ui_detail::WorldRectRaw(*rt).Contains(point))
            return Hit(*rt, *graphic);
        return false;
    }
};

bool RunRaycast(RaycastWalk& w) {
    const std::vector<Canvas*> canvases = Canvas::RootsInDrawOrder();
    // The list is in drawing order, bottom first, so it is walked backwards to try the topmost
    // canvas first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* c = *it;
        if (!c->isActiveAndEnabled()) continue;
        w.canvas = c;
        if (w.Node(c->gameObject(), Ref<GameObject>(), 0, true, false)) return true;
    }
    return false;
}

// Brings the layout up to date, then walks the canvases, at most twice. make builds a fresh walk
// for each attempt, so hits from a stale first pass are not carried over. The second result is
// returned even if it notes another change.
template <class M>
auto RaycastWithRetry(M&& make) {
    ui_detail::CheckCanvases();
    ui_detail::UpdateLayout();
    auto w = make();
    RunRaycast(w);
    if (w.structureChanged) {
        // The hierarchy changed behind the interface's back: lay out again and look again.
        ui_detail::UpdateLayout();
        w = make();
        RunRaycast(w);
    }
    return w;
}

// ---------------------------------------------------------------------------------------------------
// Event dispatch

template <class H, class M>
void ExecuteOn(GameObject* go, PointerEventData& e, M method) {
    if (!go) return;
    // Handlers are collected before any is called, since a handler may add or remove components
    // and so upset a loop over the live list. Each is checked again before its call, in case an
    // earlier one disabled or destroyed it.
    std::vector<Ref<Component>> handlers;
    for (const auto& c : go->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
    for (auto& r : handlers)
        if (Component* c = r.Get(); c && c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<H*>(c)) (h->*method)(e);
}

// Runs the event on the first object upwards that handles it; returns that object.
template <class H, class M>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& e, M method) {
    GameObject* target = EventSystem::GetEventHandler<H>(go);
    if (target) ExecuteOn<H>(target, e, method);
    return target;
}

// Returns the deepest object that is, or is above, both arguments: for Panel/A and Panel/B it is
// Panel, and for Panel and Panel/A also Panel. Objects in separate trees give null.
GameObject* CommonAncestor(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = x->parentObject())
        for (GameObject* y = b; y; y = y->parentObject())
            if (x == y) return x;
    return nullptr;
}

// Sends exit and enter events only to the objects whose hover state differs. Going from Panel/A to
// Panel/B, A gets an exit and B an enter, while Panel gets neither. Passing null exits the old
// object and all its ancestors.
void SetHovered(PointerEventData& d, GameObject* now) {
    GameObject* old = d.pointerEnter.Get();
    if (old == now) return;
    GameObject* common = (old && now) ? CommonAncestor(old, now) : nullptr;
    std::vector<Ref<GameObject>> exits, enters;
    for (GameObject* t = old; t && t != common; t = t->parentObject()) exits.emplace_back(t);
    for (GameObject* t = now; t && t != common; t = t->parentObject()) enters.emplace_back(t);
    // Set before the handlers run, so they already see the new object. Both lists were built
    // beforehand, so handlers that change the hierarchy do not alter who is notified.
    d.pointerEnter = now;
    for (auto& r : exits) ExecuteOn<IPointerExitHandler>(r.Get(), d, &IPointerExitHandler::OnPointerExit);
    for (auto& r : enters) ExecuteOn<IPointerEnterHandler>(r.Get(), d, &IPointerEnterHandler::OnPointerEnter);
}

void Press(PointerEventData& d, GameObject* over) {
    d.pressed_ = true;
    d.eligibleForClick = true;
    d.delta = glm::vec2(0.0f);
    d.dragging = false;
    d.dragBegun_ = false;
    d.useDragThreshold = true;
    d.used = false;
    // Kept for the whole gesture, because Move measures the drag distance from here and not from
    // the previous frame.
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    d.clickCount = 1;
    // A press on something that is not the selected element clears the selection.
    GameObject* selectable = nullptr;
    // Finds the nearest active selectable at or above the pressed object. A press on empty space
    // finds none, so it clears the selection too.
    for (GameObject* g = over; g && !selectable; g = g->parentObject())
        if (RectTransform* r = RectTransform::Of(g))
            if (Selectable* s = r->selectable(); s && s->isActiveAndEnabled()) selectable = g;
    if (selectable != ES().selected.Get()) EventSystem::SetSelectedGameObject(nullptr);

    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(over, d, &IPointerDownHandler::OnPointerDown);
    // An object that handles clicks but not presses still has to be remembered, because Release
    // sends a click only to the object stored in pointerPress.
    if (!pressed) pressed = EventSystem::GetEventHandler<IPointerClickHandler>(over);
    d.pointerPress = pressed;
    d.rawPointerPress = over;
    // The drag target is looked up separately and may be an ancestor of the pressed object, such
    // as a scrolling list around a button. It is told at once, before any movement, so that it can
    // turn useDragThreshold off for this gesture.
    GameObject* drag = EventSystem::GetEventHandler<IDragHandler>(over);
    d.pointerDrag = drag;
    if (drag)
        ExecuteOn<IInitializePotentialDragHandler>(drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void Move(PointerEventData& d) {
    if (!d.pressed_) return;
    const glm::vec2 moved = d.position - d.pressPosition;
    const float threshold = static_cast<float>(ES().dragThreshold);
    // Compares squared lengths, which saves a square root. With a threshold of 10, a movement of
    // (6, 8) gives 100 >= 100 and counts as past.
    const bool past = glm::dot(moved, moved) >= threshold * threshold;
    GameObject* drag = d.pointerDrag.Get();
    // With the threshold turned off, dragging starts at the first movement, but the click stays
    // possible until the distance is passed or the drag takes over from another element.
    if (!d.dragging && (past || (drag && !d.useDragThreshold && d.delta != glm::vec2(0.0f)))) d.dragging = true;
    if (past) d.eligibleForClick = false;
    if (!d.dragging) return;
    if (drag && !d.dragBegun_) {
        d.dragBegun_ = true;
        ExecuteOn<IBeginDragHandler>(drag, d, &IBeginDragHandler::OnBeginDrag);
    }
    // This also applies when nothing handles the drag. Clearing pointerPress keeps Release from
    // sending a second pointer-up to the same element.
    if (GameObject* pressed = d.pointerPress.Get(); pressed && pressed != drag) {
        // The drag takes the gesture away from the pressed element.
        ExecuteOn<IPointerUpHandler>(pressed, d, &IPointerUpHandler::OnPointerUp);
        d.eligibleForClick = false;
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
    }
    // The target is read again because OnBeginDrag or OnPointerUp may have destroyed it. A pointer
    // held still sends no OnDrag.
    if (GameObject* g = d.pointerDrag.Get(); g && d.dragBegun_ && d.delta != glm::vec2(0.0f))
        ExecuteOn<IDragHandler>(g, d, &IDragHandler::OnDrag);
}

// Ends a gesture in the order up, click, end of drag. The gesture's state is cleared only
// afterwards, so handlers can still see whether it was a drag. Without a recorded press nothing is
// sent.
void Release(PointerEventData& d, GameObject* over) {
    if (!d.pressed_) return;
    GameObject* pressed = d.pointerPress.Get();
    if (pressed) ExecuteOn<IPointerUpHandler>(pressed, d, &IPointerUpHandler::OnPointerUp);
    // Read again because the pointer-up handler may have destroyed the object or cleared the
    // press.
    pressed = d.pointerPress.Get();
    GameObject* clickHandler = EventSystem::GetEventHandler<IPointerClickHandler>(over);
    // Pressing on one button and releasing over another gives no click, because the handler under
    // the release point must be the one that was pressed.
    if (pressed && pressed == clickHandler && d.eligibleForClick)
        ExecuteOn<IPointerClickHandler>(pressed, d, &IPointerClickHandler::OnPointerClick);
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragBegun_)
        ExecuteOn<IEndDragHandler>(drag, d, &IEndDragHandler::OnEndDrag);
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    d.pointerDrag.Reset();
    d.dragging = false;
    d.dragBegun_ = false;
    d.pressed_ = false;
}

void Track(PointerEventData& d, glm::vec2 position, bool first) {
    // Must be computed before position is overwritten. Going from (100, 50) to (104, 47) gives (4,
    // -3); a pointer's first sighting has no earlier position, so its delta is zero.
    d.delta = first ? glm::vec2(0.0f) : position - d.position;
    d.position = position;
    d.pointerCurrentRaycast = EventSystem::Raycast(position);
}

void ProcessTouches() {
    auto& pointers = ES().pointers;
    for (const Touch& t : Input::touches()) {
        const bool began = t.phase == TouchPhase::Began;
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // Must be read before the lookup below, which inserts an entry for an unknown finger.
        const bool known = pointers.count(t.fingerId) != 0;
        PointerEventData& d = pointers[t.fingerId];
        d.pointerId = t.fingerId;
        d.button = PointerButton::Left;
        if (!known && !began && !ended) {
            // A finger that was down before the interface saw it: treat it as a press now.
            Track(d, t.position, true);
            SetHovered(d, d.pointerCurrentRaycast.gameObject.Get());
            Press(d, d.pointerCurrentRaycast.gameObject.Get());
            continue;
        }
        Track(d, t.position, began || !known);
        GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
        SetHovered(d, over);
        if (began) {
            Press(d, over);
        } else {
            Move(d);
        }
        // Move has already run for this position, so the last stretch of movement can still turn
        // the gesture into a drag before Release judges the click. A finger first seen when it
        // ends was never pressed, so Release does nothing for it.
        if (ended) {
            Release(d, over);
            // A lifted finger no longer points at anything, so its hover ends too. This has to
            // precede the erase, which destroys the data that d refers to.
            SetHovered(d, nullptr);
            pointers.erase(t.fingerId);
        }
    }
    // Fingers that vanished without an end (input reset): forget them.
    for (auto it = pointers.begin(); it != pointers.end();) {
        if (it->first == -1) {
            ++it;
            continue;
        }
        const bool present = std::any_of(Input::touches().begin(), Input::touches().end(),
                                         [&](const Touch& t) { return t.fingerId == it->first; });
        it = present ? std::next(it) : pointers.erase(it);
    }
}

void ProcessMouse() {
    EventState& s = ES();
    if (!Input::mousePresent()) return;
    const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0), held = Input::GetMouseButton(0);
    const glm::vec2 pos = Input::mousePosition();
    const glm::vec2 scroll = Input::mouseScrollDelta();
    const bool known = s.pointers.count(-1) != 0;
    PointerEventData& d = s.pointers[-1];
    d.pointerId = -1;
    d.button = PointerButton::Left;
    // Skips the raycast when its answer cannot differ from last time: no button or wheel activity,
    // the same position, an unchanged change count and no layout pending.
    const bool quiet = known && !down && !up && !held && scroll == glm::vec2(0.0f) && pos == s.mouseHoverAt &&
                       ui_detail::ChangeCount() == s.mouseChange && !ui_detail::AnyDirty();
    if (quiet) return;
    Track(d, pos, !known);
    s.mouseHoverAt = pos;
    GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
    SetHovered(d, over);
    // Press and release are tested separately, so a button that goes down and up within one frame
    // still gives a full click.
    if (down) {
        Press(d, over);
    } else if (held) {
        Move(d);
    }
    if (up) Release(d, over);
    if (scroll != glm::vec2(0.0f)) {
        d.scrollDelta = scroll;
        ExecuteHierarchy<IScrollHandler>(over, d, &IScrollHandler::OnScroll);
        // The event data lives on between frames, so the scroll amount is cleared to keep it out
        // of later events.
        d.scrollDelta = glm::vec2(0.0f);
    }
    // Stored after the handlers have run, so the changes they counted do not by themselves force
    // another raycast next frame.
    s.mouseChange = ui_detail::ChangeCount();
}

// ---------------------------------------------------------------------------------------------------
// Drawing list

struct DrawWalk {
    std::vector<UiDrawItem>* out;
    const Canvas* canvas = nullptr;
    bool structureChanged = false;

    // Adds an element before its children, so later items lie on top. Alpha and clipping are
    // passed by value, which keeps one branch's groups and masks from affecting its siblings.
    void Node(GameObject* go, const Ref<GameObject>& parent, int index, float alpha, bool clipped, Rect clip,
              bool checkStructure) {
        if (!go->activeSelf()) return;
        RectTransform* rt = RectTransform::Of(go);
        if (rt) {
            if (checkStructure && (!(ui_detail::LayoutAccess::layoutParent(*rt) == parent) ||
                                   ui_detail::LayoutAccess::layoutIndex(*rt) != index)) {
                ui_detail::NoteStructureChange(rt);
                structureChanged = true;
            }
            // Nested groups of 0.5 and 0.5 give 0.25; if the inner one ignores its parents, the
            // result is 0.5. At 0 the whole subtree is left out.
            if (CanvasGroup* g = rt->canvasGroup(); g && g->enabled()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
            if (alpha <= 0.0f) return;
            Graphic* graphic = rt->graphic();
            Mask* mask = rt->mask();
            const bool masks = (mask && mask->enabled()) || (rt->rectMask() && rt->rectMask()->enabled());
            const Rect world = ui_detail::WorldRectRaw(*rt);
            if (graphic && graphic->enabled() && !(mask && mask->enabled() && !mask->showMaskGraphic)) {
                UiDrawItem item;
                item.graphic = graphic;
                item.rect = rt;
                item.canvas = canvas;
                item.screenRect = world;
                const Rect& lr = ui_detail::LayoutAccess::rect(*rt);
                const glm::vec2 o = ui_detail::LayoutAccess::origin(*rt), sc = ui_detail::LayoutAccess::scale(*rt);
                const float rot = ui_detail::LayoutAccess::rotation(*rt);
                const glm::vec2 local[4] = {{lr.xMin(), lr.yMin()}, {lr.xMin(), lr.yMax()}, {lr.xMax(), lr.yMax()}, {lr.xMax(), lr.yMin()}};
                const float rad = glm::radians(rot), cs = std::cos(rad), sn = std::sin(rad);
                for (int k = 0; k < 4; ++k) {
                    const glm::vec2 v = sc * local[k];
                    // Scales, then rotates about the origin, then moves. With scale 2, rotation 90
                    // and origin (100, 100), the local point (10, 0) becomes (20, 0), then (0,
                    // 20), and ends at (100, 120).
                    item.corners[k] = o + glm::vec2(v.x * cs - v.y * sn, v.x * sn + v.y * cs);
                }
                item.scale = sc;
                item.rotation = rot;
                glm::vec4 c = graphic->color * graphic->tint();
                c.w *= alpha;
                item.color = c;
                // The item takes the clipping of the masks above it. An element's own mask is
                // added further down, so it limits only its descendants.
                item.clipped = clipped;
                item.clipRect = clip;
                out->push_back(item);
            }
            if (masks) {
                // Nested masks narrow each other: a clip spanning x 0 to 100 and a mask spanning
                // 50 to 200 leave 50 to 100.
                clip = clipped ? clip.Intersect(world) : world;
                clipped = true;
            }
        }
        const int n = go->childObjectCount();
        if (n == 0) return;
        const Ref<GameObject> self(go);
        for (int i = 0; i < n; ++i) Node(go->childObject(i), self, i, alpha, clipped, clip, true);
    }
};

void Collect(std::vector<UiDrawItem>& out, bool& structureChanged) {
    out.clear();
    DrawWalk w{&out};
    for (Canvas* c : Canvas::RootsInDrawOrder()) {
        w.canvas = c;
        w.Node(c->gameObject(), Ref<GameObject>(), 0, 1.0f, false, Rect(), false);
    }
    structureChanged = w.structureChanged;
}

// ---------------------------------------------------------------------------------------------------
// Engine systems

class InterfaceEvents final : public EngineSystem {
public:
    InterfaceEvents() { Engine::RegisterSystem(this, -98); }
    void BeforeUpdate() override { EventSystem::Process(); }
    void Reset() override {
        EventState& s = ES();
        // Drops the selection and all pointers without sending events, and returns the drag
        // threshold to its default.
        s = EventState{};
    }
};

class InterfaceLayout final : public EngineSystem {
public:
    InterfaceLayout() { Engine::RegisterSystem(this, 500); }
    void AfterLateUpdate() override {
        // Has to precede the dirty test, so that any layout work it requests is done in this same
        // frame.
        ui_detail::CheckCanvases();
        if (ui_detail::AnyDirty()) ui_detail::UpdateLayout();
    }
    void Reset() override {
        ui_detail::ResetLayoutState();
        ui_detail::ResetCanvasState();
        ui_detail::ResetWidgetState();
    }
};

// Constructing these two objects at program start is what registers them with the engine.
InterfaceEvents g_events;
InterfaceLayout g_layout;

}  // namespace

namespace EventSystem {

int dragThreshold() { return ES().dragThreshold; }
void SetDragThreshold(int pixels) { ES().dragThreshold = std::max(0, pixels); }

std::vector<RaycastResult> RaycastAll(glm::vec2 p) {
    std::vector<RaycastResult> all;
    RaycastWithRetry([&] {
        // Cleared inside the lambda because a retry calls it again, and hits from the first pass
        // would otherwise appear twice.
        all.clear();
        RaycastWalk w;
        w.point = p;
        w.all = &all;
        return w;
    });
    return all;
}

// With no list set, the walk stops at the topmost hit. If nothing is hit, the default result comes
// back.
RaycastResult Raycast(glm::vec2 p) {
    RaycastWalk w = RaycastWithRetry([&] {
        RaycastWalk x;
        x.point = p;
        return x;
    });
    return w.first;
}

// Casts a new ray at the pointer's current position and does not rely on the stored hover. A
// finger that is not touching gives false.
bool IsPointerOverUI(int pointerId) {
    if (pointerId == -1) {
        if (!Input::mousePresent()) return false;
        return Raycast(Input::mousePosition()).isValid();
    }
    for (const Touch& t : Input::touches())
        if (t.fingerId == pointerId) return Raycast(t.position).isValid();
    return false;
}

GameObject* currentSelectedGameObject() { return ES().selected.Get(); }

void SetSelectedGameObject(GameObject* go) {
    GameObject* old = ES().selected.Get();
    if (old == go) return;
    // Stored before the tints are updated, so both the old and the new element are refreshed
    // against the new selection.
    ES().selected = go;
    for (GameObject* g : {old, go})
        if (g)
            if (RectTransform* r = RectTransform::Of(g))
                if (Selectable* s = r->selectable()) s->UpdateTint();
}

// The returned pointer stays valid until the entry is erased, which for a finger happens when its
// touch ends. An unknown id gives null.
const PointerEventData* PointerData(int pointerId) {
    auto it = ES().pointers.find(pointerId);
    return it == ES().pointers.end() ? nullptr : &it->second;
}

void Process() {
    ui_detail::CheckCanvases();
    ui_detail::UpdateLayout();
    // Also runs when no touch is left but finger entries remain, so that they get removed. The
    // mouse's own entry is discounted: with it present, more than one entry is needed.
    if (Input::touchCount() > 0 || ES().pointers.size() > (ES().pointers.count(-1) ? 1u : 0u))
        ProcessTouches();
    // The mouse is left alone while touches are reported, so one gesture is not handled as both.
    if (Input::touchCount() == 0) ProcessMouse();
}

}  // namespace EventSystem

namespace ui {
void CollectDrawItems(std::vector<UiDrawItem>& out) {
    ui_detail::CheckCanvases();
    ui_detail::UpdateLayout();
    // Tints must be current before Collect, because each item stores a finished colour with the
    // tint multiplied in.
    for (Selectable* s : Selectable::All()) s->UpdateTint();
    bool changed = false;
    Collect(out, changed);
    // The walk found objects that had moved since their layout, so the list is built again from
    // new rectangles. This is done once, not repeated until nothing changes.
    if (changed) {
        ui_detail::UpdateLayout();
        Collect(out, changed);
    }
}
}  // namespace ui

}  // namespace engine
