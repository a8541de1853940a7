// Binds a button of the menu frame to the window manager or the left menu's fold: content files cannot
// hold click actions, so this component adds the one it names when it starts.
//
//   { "type": "WindowButton", "action": "Display", "index": 5 }
#pragma once

#include <cstdint>

#include "platform/GameObject.h"

class WindowManager;
class Show_HideLeftMenu;

class WindowButton : public engine::Component {
    VI_COMPONENT(WindowButton)
public:
    enum class Action : int32_t { Display = 0, CloseAll = 1, CloseConfirmationWindow = 2, FoldLeftMenu = 3 };
    friend VI_ENUM_MEMBERS(Action, Display, CloseAll, CloseConfirmationWindow, FoldLeftMenu);

    Action action = Action::Display;
    int index = 0;  // the window of Display
    // Targets; when unset (or gone) the scene's first one is looked up at the press.
    engine::Ref<WindowManager> windowManager;
    engine::Ref<Show_HideLeftMenu> leftMenu;

    // Carries out the action.
    void Press();

    void Reflect(engine::FieldVisitor& v) override;
    // Adds Press to the click actions of the button on the same object.
    void Start() override;
};
