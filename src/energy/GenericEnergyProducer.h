// A power station: an energy node that produces energy every tick and hands it to the buildings on its
// output ports. The network search (IsAlreadyConnectedTo) never passes through a producer.
#pragma once

#include "energy/GenericEnergyTechnology.h"

class GenericEnergyProducer : public GenericEnergyTechnology {
    VI_COMPONENT(GenericEnergyProducer)
public:
    GenericEnergyProducer() { isProducer_ = true; }

    // Production phase of the tick.
    virtual void ProduceEnergy() {}
};
