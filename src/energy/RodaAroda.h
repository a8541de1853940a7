// A rotating part (the blades of a wind turbine): turns its object by direction × speed degrees a second
// about its own axes. The wind turbine drives the speed. The turn is only looks: it is worked out when
// the frame is drawn, by the time since it was last drawn (engine::Animated).
#pragma once

#include <glm/glm.hpp>

#include "platform/GameObject.h"
#include "platform/Presentation.h"

class RodaAroda : public engine::Component, public engine::Animated {
    VI_COMPONENT(RodaAroda)
public:
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    float speed = 0.0f;

    void OnEnable() override { StartAnimating(); }
    void OnDisable() override { StopAnimating(); }
    void Animate(float dt) override { transform().Rotate(direction * dt * speed, true); }
    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v("direction", direction);
        v("speed", speed);
    }
};
