// Button widget: a list of click actions run in order when the button is clicked (a tap or a mouse click
// released over it, see EventSystem.h) or when Click() is called.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
    VI_COMPONENT(Button)
public:
    std::vector<std::function<void()>> onClick;

    // Runs the click actions, if the button can be pressed (active, enabled, interactable, and no
    // CanvasGroup above forbids interaction). Actions added by an action run from the next click on.
    void Click() {
        if (!isActiveAndEnabled() || !IsInteractable()) return;
        const auto actions = onClick;
        for (const auto& action : actions)
            if (action) action();
    }

    void OnPointerClick(PointerEventData& e) override {
        if (e.button == PointerButton::Left) Click();
    }

    void Reflect(FieldVisitor& v) override { Selectable::Reflect(v); }
};

}  // namespace engine
