// Keeps a row at the bottom of a scrolled page inside the scroll view: while the page reaches below the
// view, the row rises to the view's bottom edge (over the rows scrolling beneath it), and it is back in its
// own place once the page is scrolled to its end. Its Image, if any, is drawn only while it is raised.
// The options' Apply and Revert stay at hand on a short screen this way.
//   { "type": "StickyFooter", "viewport": "../.." }
#pragma once

#include <glm/glm.hpp>

#include "platform/GameObject.h"

class StickyFooter : public engine::Component {
    VI_COMPONENT(StickyFooter)
public:
    engine::Ref<engine::GameObject> viewport;  // the scroll view's visible rectangle

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;

private:
    glm::vec2 basePosition_{0.0f};
    float raised_ = 0.0f;  // units above its own place
};
