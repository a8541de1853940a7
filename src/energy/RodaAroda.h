// A rotating part (the blades of a wind turbine): turns its object by direction × speed degrees a second
// about its own axes. The wind turbine drives the speed.
#pragma once

#include <glm/glm.hpp>

#include "platform/GameObject.h"
#include "platform/Time.h"

class RodaAroda : public engine::Component {
    VI_COMPONENT(RodaAroda)
public:
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    float speed = 0.0f;

    void Update() override { transform().Rotate(direction * engine::Time::deltaTime() * speed, true); }
    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v("direction", direction);
        v("speed", speed);
    }
};
