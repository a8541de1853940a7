#include "energy/EolicTechnology.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "catalog/SO_Base.h"
#include "energy/EnergyServices.h"
#include "platform/Time.h"

void EolicTechnology::ProduceEnergy() {
    capacity = RecordProduction() / 50.0f * EnergyServices::WindSpeed();
    SendEnergy(capacity);
    TotalEnergyProduced += capacity;
    DealDamage();
}

float EolicTechnology::WindHeading() const {
    const engine::GameObject* head = rotation.Get();
    if (!head) return 0.0f;
    const engine::Transform& t = head->transform();
    // The orientation Transform::LookAt gives toward position + wind, read back in the parent's space.
    const glm::vec3 wind = EnergyServices::WindDirection();
    if (glm::dot(wind, wind) < 1e-12f) return t.localEulerAngles().z;  // LookAt leaves the head as it is
    const glm::vec3 f = glm::normalize(wind);
    glm::vec3 r = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), f);
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), f);
    r = glm::normalize(r);
    const glm::quat look = glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
    const engine::Transform* parent = t.parent();
    const glm::quat local = parent ? glm::inverse(parent->rotation()) * look : look;
    return engine::QuatToEuler(local).z;
}

void EolicTechnology::Start() {
    GenericEnergyProducer::Start();
    rodaAroda = GetComponentInChildren<RodaAroda>();
    if (const SO_Build* record = BuildRecord()) {
        if (record->Level == GameManager::BuildLevel::Big)
            speedMultiplier = 1;
        else if (record->Level == GameManager::BuildLevel::Medium)
            speedMultiplier = 5;
    }
    if (engine::GameObject* head = rotation.Get()) {
        currentRot = head->transform().localEulerAngles();
        head->transform().SetLocalEulerAngles({0.0f, 0.0f, WindHeading()});
    }
}

void EolicTechnology::Update() {
    GenericEnergyProducer::Update();
    const float dt = engine::Time::deltaTime();
    if (engine::GameObject* head = rotation.Get()) {
        engine::Transform& t = head->transform();
        currentRot = t.localEulerAngles();
        const glm::vec3 target(0.0f, 0.0f, WindHeading());
        const glm::vec3 next = glm::mix(currentRot, target, std::clamp(dt / 5.0f, 0.0f, 1.0f));
        // A head at rest is left alone (moving it would mark its subtree changed every frame).
        if (next != currentRot) t.SetLocalEulerAngles(next);
    }
    if (RodaAroda* rotor = rodaAroda.Get()) {
        const float target = EnergyServices::WindSpeed() * static_cast<float>(speedMultiplier);
        rotor->speed += (target - rotor->speed) * std::clamp(dt, 0.0f, 1.0f);
    }
}
