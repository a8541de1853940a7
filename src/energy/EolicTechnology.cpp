#include "energy/EolicTechnology.h"

#include <algorithm>
#include <cmath>

#include "catalog/SO_Base.h"
#include "world/WindControl.h"

void EolicTechnology::ProduceEnergy() {
    capacity = RecordProduction() / 50.0f * WindControl::windSpeed;
    Wake();
    SendEnergy(capacity);
    TotalEnergyProduced += capacity;
    DealDamage();
}

// Looking toward the wind (Transform::LookAt) and keeping only the local z angle, read literally, gives
// the same angle for every wind once the head's z axis is vertical: the turn about the vertical lands in
// the other two angles. The head is turned instead by the angle that brings it to face the wind.
float EolicTechnology::WindHeading() const {
    const engine::GameObject* head = rotation.Get();
    if (!head) return 0.0f;
    const engine::Transform& t = head->transform();
    const engine::Transform* parent = t.parent();
    const glm::vec3 wind = WindControl::windDirection;
    const uint64_t version = parent ? parent->worldVersion() : 0;
    if (headingValid_ && wind == headingWind_ && version == headingParentVersion_) return heading_;
    const glm::vec3 across = parent ? glm::inverse(parent->rotation()) * wind : wind;
    if (across.x == 0.0f && across.y == 0.0f) {
        headingValid_ = false;
        return t.localEulerAngles().z;
    }
    float degrees = glm::degrees(std::atan2(across.x, -across.y));
    if (degrees < 0.0f) degrees += 360.0f;
    if (degrees >= 360.0f) degrees -= 360.0f;
    headingWind_ = wind;
    headingParentVersion_ = version;
    headingValid_ = parent != nullptr;
    heading_ = degrees;
    return degrees;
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
        setAngles_ = {0.0f, 0.0f, WindHeading()};
        head->transform().SetLocalEulerAngles(setAngles_);
        setRotation_ = head->transform().localRotation();
        angleSet_ = true;
    }
    started_ = true;
    StartAnimating();
}

void EolicTechnology::OnEnable() {
    if (started_) StartAnimating();
}

void EolicTechnology::OnDisable() { StopAnimating(); }

void EolicTechnology::Animate(float dt) {
    UpdateHead(dt);
    UpdateRotor(dt);
}

void EolicTechnology::UpdateHead(float dt) {
    engine::GameObject* head = rotation.Get();
    if (!head) return;
    engine::Transform& t = head->transform();
    const bool untouched = angleSet_ && t.localRotation() == setRotation_;
    currentRot = untouched ? setAngles_ : t.localEulerAngles();
    const glm::vec3 target(0.0f, 0.0f, WindHeading());
    glm::vec3 next = currentRot + (target - currentRot) * std::clamp(dt / 5.0f, 0.0f, 1.0f);
    // The swing slows without end: within a thousandth of a degree it has arrived.
    if (glm::all(glm::lessThan(glm::abs(target - next), glm::vec3(1e-3f)))) next = target;
    // A head that has come to rest is left alone (setting it marks its subtree changed).
    if (!untouched || next != currentRot) {
        t.SetLocalEulerAngles(next);
        setAngles_ = next;
        setRotation_ = t.localRotation();
        angleSet_ = true;
    }
}

void EolicTechnology::UpdateRotor(float dt) {
    RodaAroda* rotor = rodaAroda.Get();
    if (!rotor) return;
    const float target = WindControl::windSpeed * static_cast<float>(speedMultiplier);
    rotor->speed += (target - rotor->speed) * std::clamp(dt, 0.0f, 1.0f);
    if (std::fabs(target - rotor->speed) < 1e-3f) rotor->speed = target;
}
