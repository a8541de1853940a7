// The solar panel: a producer that works in daytime only. At night it produces nothing, takes no wear and
// its capacity is 0 (so its loop sound stops). Weather does not change its output. Without a day clock
// in the scene it is always day.
#pragma once

#include "energy/GenericEnergyProducer.h"
#include "world/DayManager.h"

class SolarTechnology : public GenericEnergyProducer {
    VI_COMPONENT(SolarTechnology)
public:
    engine::Ref<DayManager> dayManager;  // the day clock, looked up at start

    void Start() override {
        GenericEnergyProducer::Start();
        dayManager = engine::SceneService<DayManager>::Get();
    }
    bool IsNight() const {
        const DayManager* day = dayManager.Get();
        return day && day->noite;
    }

    using GenericEnergyProducer::ProduceEnergy;
    void ProduceEnergy() override {
        if (!IsNight()) {
            GenericEnergyProducer::ProduceEnergy();
        } else {
            capacity = 0.0f;
            Wake();
        }
    }
};
