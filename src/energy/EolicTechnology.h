// The wind turbine: a producer whose output follows the wind (its table value at 50 km/h, nothing in a
// calm), with a head that swings into the wind and blades that spin with it. The swing and the blades'
// speed are only looks: they are worked out when the frame is drawn (engine::Animated), not every frame.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

#include "energy/GenericEnergyProducer.h"
#include "energy/RodaAroda.h"
#include "platform/Presentation.h"

class EolicTechnology : public GenericEnergyProducer, public engine::Animated {
    VI_COMPONENT(EolicTechnology)
public:
    engine::Ref<engine::GameObject> rotation;  // the head (template); its local z angle is its heading
    glm::vec3 currentRot{0.0f};                // the head's local Euler angles at the start of the frame
    engine::Ref<RodaAroda> rodaAroda;          // the blades, found among the children at start
    int32_t speedMultiplier = 10;              // rotor speed per km/h of wind: 10 Small, 5 Medium, 1 Big

    // The table production of the record's type and level / 50 × the wind speed.
    using GenericEnergyProducer::ProduceEnergy;
    void ProduceEnergy() override;

    // The head's target: the local z angle (0 … 360) at which it faces the wind. The head turns about its
    // parent's z axis (the vertical) and faces along the parent's -y at angle 0; a wind with no part across
    // that axis keeps the present angle.
    float WindHeading() const;

    void Reflect(engine::FieldVisitor& v) override {
        GenericEnergyProducer::Reflect(v);
        v("rotation", rotation);
    }
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // The head's swing and the blades' speed by dt seconds.
    void Animate(float dt) override;

private:
    void UpdateHead(float dt);
    void UpdateRotor(float dt);
    bool started_ = false;
    // The heading is worked out again only when the wind or the head's parent turned.
    mutable glm::vec3 headingWind_{0.0f};
    mutable uint64_t headingParentVersion_ = 0;
    mutable float heading_ = 0.0f;
    mutable bool headingValid_ = false;
    // The head's angles as last set here, while its rotation is still the one set (no conversion back).
    glm::quat setRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 setAngles_{0.0f};
    bool angleSet_ = false;
};
