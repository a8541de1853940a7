// Engine-side plumbing of the interface shared by its source files (not for game code).
#pragma once

#include <cstdint>

#include "platform/ui/RectTransform.h"

namespace engine::ui_detail {

// Everything the layout engine reads and writes inside a RectTransform.
struct LayoutAccess {
    static glm::vec2& anchorMin(RectTransform& r) { return r.anchorMin_; }
    static glm::vec2& anchorMax(RectTransform& r) { return r.anchorMax_; }
    static glm::vec2& pivot(RectTransform& r) { return r.pivot_; }
    static glm::vec2& anchoredPosition(RectTransform& r) { return r.anchoredPosition_; }
    static glm::vec2& sizeDelta(RectTransform& r) { return r.sizeDelta_; }
    static glm::vec2& localScale(RectTransform& r) { return r.localScale_; }
    static float& localRotation(RectTransform& r) { return r.localRotation_; }
    static Rect& rect(RectTransform& r) { return r.rect_; }
    static glm::vec2& origin(RectTransform& r) { return r.origin_; }
    static glm::vec2& scale(RectTransform& r) { return r.scale_; }
    static float& rotation(RectTransform& r) { return r.rotation_; }
    static float& size(RectTransform& r, int axis) { return axis == 0 ? r.w_ : r.h_; }
    static uint64_t& laidOut(RectTransform& r) { return r.laidOut_; }
    static uint64_t& inputStamp(RectTransform& r, int axis) { return r.inputStamp_[axis]; }
    static float* inputs(RectTransform& r, int axis) { return r.inputs_[axis]; }
    static Ref<GameObject>& layoutParent(RectTransform& r) { return r.layoutParent_; }
    static int& layoutIndex(RectTransform& r) { return r.layoutIndex_; }
    static int& layoutChildCount(RectTransform& r) { return r.layoutChildCount_; }
    static Rect& subtreeBounds(RectTransform& r) { return r.subtreeBounds_; }
    static bool& queued(RectTransform& r) { return r.queued_; }
    static std::vector<RectTransform*>& layoutChildren(RectTransform& r) { return r.layoutChildren_; }
    static uint64_t& childrenStamp(RectTransform& r) { return r.childrenStamp_; }
};

// The screen rectangle from the layout results, without bringing layout up to date.
Rect WorldRectRaw(const RectTransform& r);

// Queues a layout for the element (climbing to the layout group or fitter that depends on it).
void MarkDirty(RectTransform* rt);
// Everything (screen or canvas scale changed).
void MarkAllDirty();
bool AnyDirty();
// Brings pending layout up to date (also after a screen change).
void UpdateLayout();
// Before reading one element's results: pending layout, and a check of its parent chain for hierarchy
// changes made behind the interface's back.
void EnsureFresh(const RectTransform* rt);
// Watches canvases for scale and root changes (once per frame is enough).
void CheckCanvases();
// Moves on with every change the interface sees (layout marks and passes): caches of hit results use it.
uint64_t ChangeCount();
// A walk found an element whose parent or sibling index changed since its last layout.
void NoteStructureChange(RectTransform* rt);

// The nearest rect transform above an object (skipping plain containers).
RectTransform* ParentRectOf(const GameObject* go);
// Whether an object has a canvas on an object above it.
bool HasCanvasAbove(const GameObject* go);

// Inputs of an element for layout (min, preferred, flexible) on an axis, within a pass.
void LayoutInputs(RectTransform* rt, int axis, uint64_t stamp, float out[3]);
uint64_t NewStamp();

void ResetLayoutState();

}  // namespace engine::ui_detail
