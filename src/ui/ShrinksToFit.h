// Shrinks a panel on a short screen so that its top stays under the screen's frame elements above it (the
// counters, the clock), which live in other canvases: its scale falls about its bottom edge, down to
// minimumScale, and its right edge stays where it was. The panel's pivot is at its bottom left.
//   { "type": "ShrinksToFit", "clearOf": ["MenuFrame/SafeArea/Counters", "DayClock/SafeArea/Panel"] }
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "platform/GameObject.h"

class ShrinksToFit : public engine::Component {
    VI_COMPONENT(ShrinksToFit)
public:
    std::vector<std::string> clearOf;  // paths of the elements to stay under (inactive ones are ignored)
    float margin = 8.0f;               // units kept free under them
    float minimumScale = 0.6f;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;

private:
    glm::vec2 basePosition_{0.0f};
};
