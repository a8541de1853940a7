#include "world/WindControl.h"

float WindControl::windSpeed = WindControl::kStartSpeed;
glm::vec3 WindControl::windDirection = WindControl::kStartDirection;

void WindControl::ResetStatics() {
    windSpeed = kStartSpeed;
    windDirection = kStartDirection;
}
