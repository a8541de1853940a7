// The solar panel: a producer that works in daytime only. At night it produces nothing, takes no wear and
// its capacity is 0 (so its loop sound stops). Weather does not change its output.
#pragma once

#include "energy/EnergyServices.h"
#include "energy/GenericEnergyProducer.h"

class SolarTechnology : public GenericEnergyProducer {
    VI_COMPONENT(SolarTechnology)
public:
    using GenericEnergyProducer::ProduceEnergy;
    void ProduceEnergy() override {
        if (!EnergyServices::IsNight()) {
            GenericEnergyProducer::ProduceEnergy();
        } else {
            capacity = 0.0f;
            Wake();
        }
    }
};
