// A line through the object's children, in child order, redrawn every frame (fixed cables and ropes on
// templates): local positions with the line in local space when makePermanentLocal, else world positions.
#pragma once

#include "platform/GameObject.h"

namespace engine {
class LineRenderer;
}

class linerenderSimpleObj : public engine::Component {
    VI_COMPONENT(linerenderSimpleObj)
public:
    bool makePermanentLocal = false;
    engine::Ref<engine::LineRenderer> lineRenderer;

    void Update() override;
    void Reflect(engine::FieldVisitor& v) override;
};
