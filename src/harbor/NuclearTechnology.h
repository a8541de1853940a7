// The nuclear plant: a producer that burns nuclear fuel. The fuel work gives it its behaviour; its save
// record is the producer's, then its fuel, on/off flags and temperature.
#pragma once

#include "energy/GenericEnergyProducer.h"

class NuclearTechnology : public GenericEnergyProducer {
    VI_COMPONENT(NuclearTechnology)
public:
    static int32_t tickCountPerFuelUnit;  // class-wide: the last plant read sets it
    int32_t targetFuelAmount = 0;
    int32_t fuelTick = 0;
    int32_t currentFuelAmount = 0;
    bool isOn = false;
    bool forceOff = false;
    bool overheatNotification = false;
    float temperature = 0.0f;

    std::vector<uint8_t> GetDataToSave() override;
    int LoadSavedData(const std::vector<uint8_t>& data, int index) override;
    static void ResetStatics() { tickCountPerFuelUnit = 10; }
    // Updated every frame until the fuel work, which will drive it, says what it reacts to.
    NuclearTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }
};
