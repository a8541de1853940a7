/*
 * Polls the window manager in Update and switches the target's active state to match, so windows
 * don't have to notify it when they open or close.
 */
#include "ui/GivesWayToWindows.h"

#include "ui/WindowManager.h"

void GivesWayToWindows::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("target", target);
    v("windowManager", windowManager);
}

void GivesWayToWindows::Update() {
    engine::GameObject* element = target.Get();
    if (!element) return;
    if (!windowManager) windowManager = engine::SceneService<WindowManager>::Get();
    const WindowManager* manager = windowManager.Get();
    const int open = manager ? manager->currentOpenWindow : -1;
    // A negative index means no window is open, which is also assumed when no manager is found.
    const bool show = open < 0 || WindowManager::IsSidePanel(open);
    if (element->activeSelf() != show) element->SetActive(show);
}
