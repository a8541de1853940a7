// A second placement of an interface element for portrait screens (taller than wide): anchors, pivot,
// anchored position and size delta. The element keeps the placement of its scene or template on landscape
// screens and takes this one on portrait screens, switching whenever the screen turns.
#pragma once

#include <glm/glm.hpp>

#include "platform/GameObject.h"

namespace engine {
class RectTransform;
}

class OrientationLayout : public engine::Component {
    VI_COMPONENT(OrientationLayout)
public:
    // Scene fields: the portrait placement.
    glm::vec2 portraitAnchorMin{0.0f};
    glm::vec2 portraitAnchorMax{1.0f};
    glm::vec2 portraitPivot{0.5f};
    glm::vec2 portraitAnchoredPosition{0.0f};
    glm::vec2 portraitSizeDelta{0.0f};

    // Whether the portrait placement is applied now.
    bool portrait() const { return portrait_; }

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    struct Placement {
        glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };
    void Apply();
    void Set(engine::RectTransform& r, const Placement& p);

    Placement landscape_{};
    bool portrait_ = false;
    bool stored_ = false;
};
