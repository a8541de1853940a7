// Slider: a value between minValue and maxValue, set by pressing or dragging along its track.
//
// The track is the rectangle of the handle's parent (else the fill's parent, else the slider itself).
// The fill rectangle's anchors cover the track up to the value; the handle's anchors sit at the value.
// A press sets the value at once and dragging follows the pointer without a threshold (the slider is
// the drag handler, so a ScrollRect around it does not scroll).
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Slider : public Selectable,
               public IInitializePotentialDragHandler,
               public IDragHandler {
    VI_COMPONENT(Slider)
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    friend VI_ENUM_MEMBERS(Direction, LeftToRight, RightToLeft, BottomToTop, TopToBottom);

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    // Called with the new value when it changes (not by SetValueWithoutNotify).
    std::vector<std::function<void(float)>> onValueChanged;

    float value() const;
    // Clamps (and rounds with wholeNumbers), updates the visuals, and calls onValueChanged when the value
    // changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 between minValue and maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    void UpdateVisuals();
    void SetFromPointer(glm::vec2 screenPoint);

    float value_ = 0.0f;
};

}  // namespace engine
