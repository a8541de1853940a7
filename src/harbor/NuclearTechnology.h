// The nuclear plant: a producer that burns nuclear fuel. The fuel work gives it its behaviour.
#pragma once

#include "energy/GenericEnergyProducer.h"

class NuclearTechnology : public GenericEnergyProducer {
    VI_COMPONENT(NuclearTechnology)
};
