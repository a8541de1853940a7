/*
 * Turns a click on the button of the same object into one call, either to the window manager or to
 * the left menu, chosen by the action and index loaded from content.
 */
#include "ui/WindowButton.h"

#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "ui/Show_HideLeftMenu.h"
#include "ui/WindowManager.h"


void WindowButton::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("action", action);
    v("index", index);
    v("windowManager", windowManager);
    v("leftMenu", leftMenu);
}

void WindowButton::Start() {
    engine::Button* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("{}: WindowButton needs a Button on its object", transform().Path());
        return;
    }
    // The click action may outlive this component, so it holds a Ref and does nothing once that no
    // longer resolves.
    const engine::Ref<WindowButton> self(this);
    button->onClick.push_back([self] {
        if (WindowButton* b = self.Get()) b->Press();
    });
}

void WindowButton::Press() {
    if (action == Action::FoldLeftMenu) {
        if (!leftMenu) leftMenu = engine::SceneService<Show_HideLeftMenu>::Get();
        if (Show_HideLeftMenu* menu = leftMenu.Get()) menu->MenuButton();
        return;
    }
    // The lookup waits for the press and its result is kept, so later presses reuse it until the
    // Ref is empty again.
    if (!windowManager) windowManager = engine::SceneService<WindowManager>::Get();
    WindowManager* manager = windowManager.Get();
    if (!manager) return;
    switch (action) {
        case Action::Display: manager->Display(index); break;
        case Action::CloseAll: manager->CloseAll(); break;
        case Action::CloseConfirmationWindow: manager->CloseConfirmationWindow(); break;
        default: break;
    }
}
