// The steam furnace: a producer that burns the harbor's fuel. The fuel work gives it its behaviour.
#pragma once

#include "energy/GenericEnergyProducer.h"

class FurnaceTechnology : public GenericEnergyProducer {
    VI_COMPONENT(FurnaceTechnology)
};
