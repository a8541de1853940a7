// The water wheel: a producer that floats on the valley's river. The river work gives it its behaviour.
#pragma once

#include "energy/GenericEnergyProducer.h"

class WaterWheelTechnology : public GenericEnergyProducer {
    VI_COMPONENT(WaterWheelTechnology)
public:
    // Updated every frame until the river work, which will drive it, says what it reacts to.
    WaterWheelTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }
};
