/*
 * Folds a column of buttons onto the button that carries this component, and unfolds it again.
 * Start stores the buttons' rest points, which unfolding reads back by index, so Objects must keep
 * its size and order afterwards. A press runs the arrow's spin, one move per button and the unlock
 * timer as separate routines side by side, with isHidden choosing the direction.
 */
#include "ui/Show_HideLeftMenu.h"

#include "platform/Content.h"


void Show_HideLeftMenu::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("imageToRotate", imageToRotate);
    v("Objects", Objects);
    v("mask", mask);
}

engine::RectTransform* Show_HideLeftMenu::Space(int i) const {
    if (engine::RectTransform* m = mask.Get()) return m;
    const engine::RectTransform* button = Objects[static_cast<size_t>(i)].Get();
    return button ? button->parentRect() : nullptr;
}

void Show_HideLeftMenu::Start() {
    positions.assign(Objects.size(), glm::vec2(0.0f));
    for (size_t i = 0; i < Objects.size(); ++i) {
        engine::RectTransform* button = Objects[i].Get();
        if (!button) continue;
        // Read before the button changes parent, so the stored point does not depend on how the
        // re-parenting treats it.
        const glm::vec2 world = button->position();
        if (engine::RectTransform* m = mask.Get()) button->SetParent(&m->transform(), true);
        if (engine::RectTransform* space = Space(static_cast<int>(i))) positions[i] = space->ScreenToLocal(world);
    }
}

void Show_HideLeftMenu::MenuButton() {
    if (locked) return;
    locked = true;
    const engine::RectTransform* self = engine::RectTransform::Of(gameObject());
    if (isHidden) {
        StartRoutine(Spin(1.0f));
        for (size_t i = 0; i < Objects.size(); ++i)
            StartRoutine(MoveButton(static_cast<int>(i), positions[i], true, false));
    } else {
        StartRoutine(Spin(-1.0f));
        for (size_t i = 0; i < Objects.size(); ++i) {
            engine::RectTransform* space = Space(static_cast<int>(i));
            const glm::vec2 target = space && self ? space->ScreenToLocal(self->position()) : glm::vec2(0.0f);
            StartRoutine(MoveButton(static_cast<int>(i), target, false, true));
        }
    }
    isHidden = !isHidden;
    StartRoutine(Unlock());
}

engine::Routine Show_HideLeftMenu::Unlock() {
    // The wait is 0.01 s longer than the one-second moves, so that a new press does not start
    // opposite moves while these still pull the buttons.
    co_await engine::WaitSeconds(LockSeconds);
    locked = false;
}

engine::Routine Show_HideLeftMenu::Spin(float direction) {
    const engine::Ref<engine::RectTransform> arrow = imageToRotate;
    auto turn = [arrow, direction](float t) {
        if (engine::RectTransform* a = arrow.Get()) a->SetLocalRotation(t * 180.0f * direction);
    };
    co_await engine::Ramp(1.0f / 3.0f, turn);
    if (engine::RectTransform* a = arrow.Get()) a->SetLocalRotation(0.0f);
}

engine::Routine Show_HideLeftMenu::MoveButton(int index, glm::vec2 target, bool activateAtStart, bool deactivateAtEnd) {
    if (index < 0 || static_cast<size_t>(index) >= Objects.size()) co_return;
    const engine::Ref<engine::RectTransform> button = Objects[static_cast<size_t>(index)];
    if (!button) co_return;
    if (activateAtStart) button->gameObject()->SetActive(true);
    auto move = [this, button, index, target](float t) {
        engine::RectTransform* b = button.Get();
        const engine::RectTransform* space = Space(index);
        if (!b || !space) return false;
        // Blending from the current position covers the share t of what is left, which eases the
        // motion: from 100 units away, t = 0.1 leaves 90 and t = 0.2 then leaves 72. The target is
        // converted anew on each step because the space may have moved.
        b->SetPosition(glm::mix(b->position(), space->LocalToScreen(target), t));
        return true;
    };
    co_await engine::Ramp(1.0f, move);
    engine::RectTransform* b = button.Get();
    if (!b || !Space(index)) co_return;
    if (deactivateAtEnd) b->gameObject()->SetActive(false);
}
