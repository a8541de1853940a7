// A spotlight whose intensity follows how far the camera is zoomed out: from minValue close up to
// maxValue at cameraWallPassMaxDistanceValue, eased over a few frames.
#pragma once

#include <algorithm>

#include <glm/glm.hpp>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Time.h"

class SpotLightController : public engine::Component {
    VI_COMPONENT(SpotLightController)
public:
    engine::Ref<engine::Light> spotLight;
    float cameraWallPassMaxDistanceValue = 150.0f;
    float minValue = 500.0f;
    float maxValue = 20000.0f;

    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v("spotLight", spotLight);
        v("cameraWallPassMaxDistanceValue", cameraWallPassMaxDistanceValue);
        v("minValue", minValue);
        v("maxValue", maxValue);
    }

    // The camera's zoom distance: how far the main camera stands from the light.
    float ZoomDistance() const {
        const engine::Camera* cam = engine::Camera::main();
        const engine::Light* l = spotLight.Get();
        return cam && l ? glm::length(cam->transform().position() - l->transform().position()) : 0.0f;
    }

    void Update() override {
        engine::Light* l = spotLight.Get();
        if (!l || !l->isActiveAndEnabled()) return;
        if (remembered_ != target_)
            l->intensity = glm::mix(l->intensity, target_, std::clamp(engine::Time::deltaTime() * 5.0f, 0.0f, 1.0f));
        const float t = std::clamp(ZoomDistance() / cameraWallPassMaxDistanceValue, 0.0f, 1.0f);
        target_ = glm::mix(minValue, maxValue, t);
        remembered_ = l->intensity;
    }

private:
    float remembered_ = 0.0f;
    float target_ = 0.0f;
};
