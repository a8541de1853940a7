// The wind turbine: a producer whose output follows the wind, with a head that turns into the wind and
// spinning blades. The producers' work gives it its behaviour; the template sets its parts.
#pragma once

#include "energy/GenericEnergyProducer.h"
#include "energy/RodaAroda.h"

class EolicTechnology : public GenericEnergyProducer {
    VI_COMPONENT(EolicTechnology)
public:
    engine::Ref<engine::GameObject> rotation;  // the head; its local z angle is its heading
    engine::Ref<RodaAroda> rodaAroda;          // the blades
    int32_t speedMultiplier = 10;

    void Reflect(engine::FieldVisitor& v) override {
        GenericEnergyProducer::Reflect(v);
        v("rotation", rotation);
    }
};
