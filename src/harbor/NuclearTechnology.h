// The nuclear plant: a producer that burns nuclear fuel. The fuel work gives it its behaviour.
#pragma once

#include "energy/GenericEnergyProducer.h"

class NuclearTechnology : public GenericEnergyProducer {
    VI_COMPONENT(NuclearTechnology)
public:
    // Updated every frame until the fuel work, which will drive it, says what it reacts to.
    NuclearTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }
};
