// The fold button of the left menu column: folds the menu's buttons into the fold button (under a mask)
// and brings them back, spinning the button's arrow. A press is ignored for 1.01 s after the last one.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "platform/Routine.h"
#include "platform/ui/RectTransform.h"

class Show_HideLeftMenu : public engine::Component {
    VI_COMPONENT(Show_HideLeftMenu)
public:
    static constexpr float LockSeconds = 1.01f;

    // Scene fields.
    engine::Ref<engine::RectTransform> imageToRotate;          // the fold button's arrow
    std::vector<engine::Ref<engine::RectTransform>> Objects;   // the buttons that fold away
    engine::Ref<engine::RectTransform> mask;                   // their parent from start on

    // Run-time state.
    // Where each button stood at start, as a point of the mask's rectangle (so that it follows the
    // canvas when the screen changes size).
    std::vector<glm::vec2> positions;
    bool isHidden = false;
    bool locked = false;

    // Bound to the fold button.
    void MenuButton();

    // Turns the arrow half a turn (direction +1 counter-clockwise, -1 clockwise) in a third of a second,
    // then puts it back upright.
    engine::Routine Spin(float direction);
    // Moves button i to a point of the mask's rectangle in one second, easing out.
    engine::Routine MoveButton(int i, glm::vec2 target, bool activateAtStart, bool deactivateAtEnd);

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    // Routines stop with the object: presses are allowed again.
    // The scene's left menu (engine::SceneService<Show_HideLeftMenu>) while enabled.
    void OnEnable() override { engine::SceneService<Show_HideLeftMenu>::Enter(this); }
    void OnDisable() override {
        engine::SceneService<Show_HideLeftMenu>::Leave(this);
        locked = false;
    }

private:
    engine::Routine Unlock();
    // The rectangle whose space `positions` use: the mask, else the button's parent.
    engine::RectTransform* Space(int i) const;
};
