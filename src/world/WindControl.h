// The wind: its speed (km/h) and direction, shared by every wind turbine. Until the scene's wind draws
// them, it blows at 50 km/h toward +z (a turbine then yields its table value).
#pragma once

#include <glm/glm.hpp>

#include "platform/GameObject.h"

class WindControl : public engine::Component {
    VI_COMPONENT(WindControl)
public:
    static constexpr float kStartSpeed = 50.0f;
    static constexpr glm::vec3 kStartDirection{0.0f, 0.0f, 1.0f};

    static float windSpeed;
    static glm::vec3 windDirection;

    static void ResetStatics();
};
