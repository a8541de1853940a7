// Selectables: interface elements the player operates (buttons, sliders, toggles, dropdowns), with an
// interactable flag and a colour tint of their target graphic by state.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "platform/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace engine {

// Tint colours by state (multiplied into the target graphic's colour), applied at once.
struct ColorBlock {
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;

    void Reflect(FieldVisitor& v) {
        v("normalColor", normalColor);
        v("highlightedColor", highlightedColor);
        v("pressedColor", pressedColor);
        v("selectedColor", selectedColor);
        v("disabledColor", disabledColor);
        v("colorMultiplier", colorMultiplier);
    }
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
    VI_COMPONENT(Selectable)
public:
    enum class Transition { None = 0, ColorTint = 1 };
    friend VI_ENUM_MEMBERS(Transition, None, ColorTint);
    enum class State { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // The graphic tinted by state (null: the graphic of the same object, looked up when it wakes).
    Ref<Graphic> targetGraphic;

    // interactable, and every CanvasGroup above allows interaction.
    bool IsInteractable() const;
    State currentState() const;
    // Applies the state's tint to the target graphic (the event system and drawing call it).
    void UpdateTint();

    // Live selectables (drawing refreshes their tints).
    static const std::vector<Selectable*>& All();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

}  // namespace engine
