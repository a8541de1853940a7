// The solar panel: a producer that works in daytime. The producers' work gives it its behaviour.
#pragma once

#include "energy/GenericEnergyProducer.h"

class SolarTechnology : public GenericEnergyProducer {
    VI_COMPONENT(SolarTechnology)
};
