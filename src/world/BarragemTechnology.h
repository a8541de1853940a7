// The dam: a producer fed by the valley's reservoir. The river work gives it its behaviour.
#pragma once

#include "energy/GenericEnergyProducer.h"

class BarragemTechnology : public GenericEnergyProducer {
    VI_COMPONENT(BarragemTechnology)
};
