// A power station: an energy node that produces energy every tick.
#pragma once

#include "energy/GenericEnergyTechnology.h"

class GenericEnergyProducer : public GenericEnergyTechnology {
    VI_COMPONENT(GenericEnergyProducer)
public:
    // Production phase of the tick.
    virtual void ProduceEnergy() {}
};
