// The electric central of a map: sells the energy that reaches it.
#pragma once

#include "energy/GenericEnergyTechnology.h"

class ElectricCentral : public GenericEnergyTechnology {
    VI_COMPONENT(ElectricCentral)
public:
    // Sale phase of the tick.
    virtual void SellEnergy() {}
};
