// The steam furnace: a producer that burns the harbor's fuel. The fuel work gives it its behaviour.
#pragma once

#include "energy/GenericEnergyProducer.h"

class FurnaceTechnology : public GenericEnergyProducer {
    VI_COMPONENT(FurnaceTechnology)
public:
    // Updated every frame until the fuel work, which will drive it, says what it reacts to.
    FurnaceTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }
};
