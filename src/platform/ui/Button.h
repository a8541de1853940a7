// Button widget: a list of click actions run in order when the button is pressed.
#pragma once

#include <functional>
#include <vector>

#include "platform/GameObject.h"

namespace engine {

class Button : public Component {
    VI_COMPONENT(Button)
public:
    std::vector<std::function<void()>> onClick;
    bool interactable = true;

    // Runs the click actions, if the button can be pressed. Actions added by an action run from the next
    // click on.
    void Click() {
        if (!interactable || !isActiveAndEnabled()) return;
        const auto actions = onClick;
        for (const auto& action : actions)
            if (action) action();
    }

    void Reflect(FieldVisitor& v) override {
        Component::Reflect(v);
        v("interactable", interactable);
    }
};

}  // namespace engine
