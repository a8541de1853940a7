// Scroll view: drags move the content inside the viewport.
//
// The content is usually a child of the viewport (the viewport defaults to the scroll rect's own
// element); drags move the content's anchoredPosition along the allowed axes. Clamped movement keeps
// the viewport inside the content (content smaller than the viewport stays put at its pivot side);
// Elastic is treated as Clamped. With inertia the content keeps moving after a release and slows down
// by decelerationRate per second. A drag starts only past the event system's drag threshold, so taps
// on buttons inside the content still click.
//
// normalizedPosition: (0, 0) shows the content's bottom-left corner, (1, 1) its top-right corner
// (vertical 1 = the top, as lists start).
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    VI_COMPONENT(ScrollRect)
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    friend VI_ENUM_MEMBERS(MovementType, Unrestricted, Elastic, Clamped);

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 20.0f;  // canvas units per wheel step
    std::vector<std::function<void(glm::vec2)>> onValueChanged;

    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);
    // Canvas units per second of the content (inertia).
    glm::vec2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = glm::vec2(0.0f); }
    bool isDragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    void LateUpdate() override;
    void Reflect(FieldVisitor& v) override;
    void OnDisable() override;

private:
    RectTransform* viewRect() const;
    // View and content rectangles in the content parent's space (canvas units).
    bool Bounds(Rect& view, Rect& contentBounds) const;
    glm::vec2 ClampOffset(glm::vec2 contentPosition) const;
    void SetContentPosition(glm::vec2 p);

    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 velocity_{0.0f};
    glm::vec2 prevPosition_{0.0f};
    bool havePrev_ = false;
    uint64_t checkedChange_ = 0;
};

}  // namespace engine
