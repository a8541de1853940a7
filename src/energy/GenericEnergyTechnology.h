// An energy node (a transformer, and the base of every building that takes or gives energy).
#pragma once

#include "energy/PObject_Base.h"

class GenericEnergyTechnology : public PObject_Base {
    VI_COMPONENT(GenericEnergyTechnology)
public:
    // Transport phase of the tick: passes on the energy received.
    virtual void SendEnergy() {}
    virtual void EnableAutoRepair(bool /*enabled*/) {}
};
