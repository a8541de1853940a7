/*
 * Draws the wind at random and keeps it in statics, so code without a WindControl instance reads
 * and sets the same wind. The scene's instance holds only the timers and the rain flag: Start
 * draws a first wind, Update redraws when rain begins and at the two periods, and neither draws
 * while `held` is set.
 */
#include "world/WindControl.h"

#include <cmath>

#include "platform/Random.h"
#include "platform/Time.h"
#include "world/Chuva.h"
#include "world/WorldRandom.h"

float WindControl::windSpeed = WindControl::kStartSpeed;
glm::vec3 WindControl::windDirection = WindControl::kStartDirection;
bool WindControl::held = false;

void WindControl::ResetStatics() {
    windSpeed = kStartSpeed;
    windDirection = kStartDirection;
    held = false;
}

void WindControl::ChangeWindSpeed(float lowest) {
    WorldRandom::Reseed();
    windSpeed = engine::Random::Range(lowest, lowest > 70.0f ? 130.0f : 100.0f);
}

void WindControl::ChangeWindDirection() {
    // One reseed serves all three draws: reseeding between them within the same millisecond would
    // give x, y and z the same value.
    WorldRandom::Reseed();
    const float x = engine::Random::Range(-180.0f, 180.0f);
    const float y = engine::Random::Range(-180.0f, 180.0f);
    const float z = engine::Random::Range(-180.0f, 180.0f);
    windDirection = {x, y, z};
}

float WindControl::HeadingDegrees(glm::vec3 d) {
    if (d.x == 0.0f && d.z == 0.0f) return 0.0f;
    // x is the first argument, so 0 lies toward +z: (-1, 0, 0) gives -90, returned as 270.
    float degrees = glm::degrees(std::atan2(d.x, d.z));
    if (degrees < 0.0f) degrees += 360.0f;
    return degrees;
}

glm::vec3 WindControl::DirectionOfHeading(float degrees) {
    const float r = glm::radians(degrees);
    return {std::sin(r) * 180.0f, 0.0f, std::cos(r) * 180.0f};
}

void WindControl::Start() {
    chuva = engine::SceneService<Chuva>::Get();
    if (held) return;
    ChangeWindSpeed(5.0f);
    ChangeWindDirection();
}

void WindControl::Redraw() {
    const Chuva* rain = chuva.Get();
    if (rain && rain->IsRaining()) {
        ChangeWindSpeed(rain->forte ? 90.0f : 20.0f);
        rainChange = true;
    } else {
        ChangeWindSpeed(5.0f);
        rainChange = false;
    }
    timeSpeed = 0.0f;
}

void WindControl::Update() {
    const float dt = engine::Time::deltaTime();
    if (held) return;
    const Chuva* rain = chuva.Get();
    const bool raining = rain && rain->IsRaining();
    if (raining && !rainChange) {
        ChangeWindSpeed(rain->forte ? 90.0f : 20.0f);
        rainChange = true;
    } else if (!raining) {
        rainChange = false;
    }
    // The timer runs on through rain, so when a rain ends with 40 s already passed, a dry draw
    // follows at once.
    if (timeSpeed >= kSpeedPeriod && !rainChange) {
        ChangeWindSpeed(5.0f);
        timeSpeed = 0.0f;
    }
    if (timeDirection >= kDirectionPeriod) {
        ChangeWindDirection();
        timeDirection = 0.0f;
    }
    timeSpeed += dt;
    timeDirection += dt;
}
