// The dam: a producer fed by the valley's reservoir. The river work gives it its behaviour.
#pragma once

#include "energy/GenericEnergyProducer.h"

class BarragemTechnology : public GenericEnergyProducer {
    VI_COMPONENT(BarragemTechnology)
public:
    // Updated every frame until the river work, which will drive it, says what it reacts to.
    BarragemTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }
};
