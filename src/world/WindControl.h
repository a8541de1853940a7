// The wind: its speed (km/h) and direction, shared by every wind turbine. The scene's WindControl
// redraws the speed every 40 s in dry weather (5 … 100 km/h), once when rain starts (20 … 100, heavy rain
// 90 … 130), and the direction every 120 s. Until a WindControl draws them (tests that build turbines
// without a scene), it blows at 50 km/h toward +z, where a turbine yields its table value.
#pragma once

#include <glm/glm.hpp>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"

class Chuva;

class WindControl : public engine::Component {
    VI_COMPONENT(WindControl)
public:
    static constexpr float kStartSpeed = 50.0f;
    static constexpr glm::vec3 kStartDirection{0.0f, 0.0f, 1.0f};
    static constexpr float kSpeedPeriod = 40.0f;       // seconds between dry-weather draws
    static constexpr float kDirectionPeriod = 120.0f;  // seconds between direction draws

    static float windSpeed;
    static glm::vec3 windDirection;  // each component -180 … 180
    // Held by the console's `wind` until `wind auto`: no draws meanwhile.
    static bool held;

    engine::Ref<Chuva> chuva;  // found in the scene at start
    bool rainChange = false;   // the rain's speed has been drawn for the current rain
    float timeSpeed = 0.0f;
    float timeDirection = 0.0f;

    // The scene's wind (engine::SceneService<WindControl>) while enabled.
    void OnEnable() override { engine::SceneService<WindControl>::Enter(this); }
    void OnDisable() override { engine::SceneService<WindControl>::Leave(this); }
    void Start() override;
    void Update() override;

    // Reseeded draws: the speed from `lowest` to 130 when lowest > 70, else to 100; the direction as
    // three values from -180 to 180.
    static void ChangeWindSpeed(float lowest);
    static void ChangeWindDirection();
    // The direction as a heading in degrees (0 toward +z, 90 toward +x), and back (level).
    static float HeadingDegrees(glm::vec3 direction);
    static glm::vec3 DirectionOfHeading(float degrees);

    // The wind of the scene's weather now: the rain range while it rains, else a dry-weather draw.
    void Redraw();

    static void ResetStatics();
};
