/*
 * Slides the child windows of one object in and out and tracks which is open. Start hides the
 * children and fills the list that indexes refer to, so until then every index is invalid.
 * Display, CloseAll and CloseConfirmationWindow change the tracking at once and leave the movement
 * to Slide, which runs one AnimateWindow routine per window. The tracked state therefore runs
 * ahead of what is on screen by up to a second.
 */
#include "ui/WindowManager.h"

#include "input/TapOnObject.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/ui/Canvas.h"

void WindowManager::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("CanvasRoot", CanvasRoot);
    v("BlockSwitch", BlockSwitch);
    v("DisableOnClose", DisableOnClose);
}

float WindowManager::CanvasWidth() const {
    const engine::RectTransform* root = CanvasRoot.Get();
    if (!root)
        if (const engine::RectTransform* own = engine::RectTransform::Of(gameObject()))
            if (const engine::Canvas* canvas = own->canvas()) root = canvas->rectTransform();
    return root ? root->rect().width : 0.0f;
}

glm::vec2 WindowManager::OpenPosition(int index) const { return IsSidePanel(index) ? SidePanelOpen : glm::vec2(0.0f); }

glm::vec2 WindowManager::ClosedPosition(int index) const {
    return IsSidePanel(index) ? SidePanelClosed : glm::vec2(CanvasWidth(), 0.0f);
}

void WindowManager::Start() {
    tapWindow = engine::SceneService<TapOnObject>::Get();
    windows.clear();
    const float width = CanvasWidth();
    for (int i = 0; i < gameObject()->childObjectCount(); ++i) {
        engine::GameObject* child = gameObject()->childObject(i);
        engine::RectTransform* rect = engine::RectTransform::Of(child);
        if (!rect) {
            engine::Log::Warning("{}: window {} has no rectangle", child->transform().Path(), i);
        } else {
            rect->SetAnchoredPosition({width, 0.0f});
        }
        child->SetActive(false);
        // A child without a rectangle still gets an empty entry, which keeps list positions equal
        // to child indexes; AnimateWindow skips it.
        windows.emplace_back(rect);
    }
    Animating.assign(windows.size(), engine::RoutineHandle());
}

void WindowManager::OnEnable() { engine::SceneService<WindowManager>::Enter(this); }

void WindowManager::OnDisable() {
    engine::SceneService<WindowManager>::Leave(this);
    CanPress = true;
}

bool WindowManager::IsAnimating(int index) const {
    return IsValidIndex(index) && static_cast<size_t>(index) < Animating.size() &&
           Animating[static_cast<size_t>(index)].IsRunning();
}

void WindowManager::StopSlide(int index) {
    if (static_cast<size_t>(index) < Animating.size()) Animating[static_cast<size_t>(index)].Stop();
}

// The old slide must stop first, or two routines would pull the same rectangle to different
// places, and an unfinished close could deactivate a window just reopened. The new slide starts
// from wherever the window has got to.
void WindowManager::Slide(bool open, int index) {
    StopSlide(index);
    const engine::RoutineHandle handle = StartRoutine(AnimateWindow(open, index));
    if (static_cast<size_t>(index) < Animating.size()) Animating[static_cast<size_t>(index)] = handle;
}

void WindowManager::StartDebounce() {
    CanPress = false;
    StartRoutine(wait());
}

engine::Routine WindowManager::wait() {
    co_await engine::WaitSeconds(DebounceSeconds);
    CanPress = true;
}

void WindowManager::Display(int index) {
    if (!CanPress || BlockSwitch) return;
    if (!IsValidIndex(index)) {
        engine::Log::Warning("{}: no window {} (there are {})", transform().Path(), index, windows.size());
        return;
    }
    // Set before the branches, because they read it: opening window 4 over window 2 slides 4 in,
    // leaves 2 in place and keeps currentOpenWindow at 2.
    if (index == ConfirmationWindowIndex) confirmationWindowOpen = true;
    if (index == currentOpenWindow) {
        if (!confirmationWindowOpen) {
            Slide(false, index);
            currentOpenWindow = -1;
        }
    } else if (confirmationWindowOpen && index != ConfirmationWindowIndex) {
        // The confirmation window is on top: no other window opens until it is closed.
    } else {
        Slide(true, index);
        // With 2 open, Display(5) slides 5 in and 2 out together and then tracks 5; a second
        // Display(5) after the debounce closes it and tracks -1.
        if (currentOpenWindow != -1 && !confirmationWindowOpen) Slide(false, currentOpenWindow);
        if (!confirmationWindowOpen) currentOpenWindow = index;
    }
    StartDebounce();
}

void WindowManager::CloseAll() {
    if (BlockSwitch) return;
    if (IsValidIndex(currentOpenWindow)) Slide(false, currentOpenWindow);
    currentOpenWindow = -1;
}

// Ignores BlockSwitch and the debounce, unlike Display. Clearing the flag lets the other windows
// respond again, even while the slide is still running.
void WindowManager::CloseConfirmationWindow() {
    if (IsValidIndex(ConfirmationWindowIndex)) Slide(false, ConfirmationWindowIndex);
    confirmationWindowOpen = false;
}

void WindowManager::CloseBuildingPanel() {
    if (!tapWindow) tapWindow = engine::SceneService<TapOnObject>::Get();
    if (TapOnObject* tap = tapWindow.Get()) tap->CloseUI();
}

engine::Routine WindowManager::AnimateWindow(bool open, int index) {
    CloseBuildingPanel();
    if (!IsValidIndex(index)) co_return;
    engine::Ref<engine::RectTransform> window = windows[static_cast<size_t>(index)];
    if (!window) co_return;
    const glm::vec2 destination = open ? OpenPosition(index) : ClosedPosition(index);
    if (open) window->gameObject()->SetActive(true);
    // Eases towards the destination (a share of the way left each frame) and lands on it after a second.
    auto slide = [window, destination](float t) {
        engine::RectTransform* w = window.Get();
        if (!w) return false;
        // Each step starts from the current position, not the first one: from x = 800 towards 0, a
        // t of 0.25 gives 600, then 0.5 gives 300. Only t = 1 lands exactly.
        w->SetAnchoredPosition(glm::mix(w->anchoredPosition(), destination, t));
        return true;
    };
    co_await engine::Ramp(1.0f, slide);
    // Looked up again because the window may have been destroyed during the slide.
    engine::RectTransform* w = window.Get();
    if (!w) co_return;
    if (!open && DisableOnClose) w->gameObject()->SetActive(false);
}
