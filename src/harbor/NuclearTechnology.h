// The nuclear plant: a producer that burns nuclear fuel. The fuel work gives it its behaviour; its save
// record is the producer's, then its fuel, on/off flags and temperature.
#pragma once

#include "energy/GenericEnergyProducer.h"
#include "persistence/SaveChecks.h"

class NuclearTechnology : public GenericEnergyProducer {
    VI_COMPONENT(NuclearTechnology)
public:
    static constexpr int32_t kTickCountPerFuelUnit = 3;
    static inline int32_t tickCountPerFuelUnit = kTickCountPerFuelUnit;  // class-wide: base ticks of a step; the last plant read sets it
    int32_t targetFuelAmount = 1;         // fuel units taken at each step
    int32_t fuelTick = 0;
    int32_t currentFuelAmount = 1;  // fuel units taken for the current step
    bool isOn = false;
    bool forceOff = false;
    bool overheatNotification = false;
    float temperature = 0.0f;

    // The producer's record, then the fuel, the on/off flags and the temperature.
    template <class V>
    static void SaveRecord(V& v) {
        using N = NuclearTechnology;
        GenericEnergyProducer::SaveRecord(v);
        v.Int32("targetFuelAmount", &N::targetFuelAmount, {SaveChecks::Count});
        v.Int32("tickCountPerFuelUnit", &N::tickCountPerFuelUnit, {SaveChecks::TicksPerUnit});
        v.Int32("fuelTick", &N::fuelTick, {SaveChecks::Count});
        v.Int32("currentFuelAmount", &N::currentFuelAmount, {SaveChecks::Count});
        v.Bool("isOn", &N::isOn);
        v.Bool("forceOff", &N::forceOff);
        v.Bool("overheatNotification", &N::overheatNotification);
        v.Float("temperature", &N::temperature, {SaveChecks::Temperature});
    }
    SaveRecordKind SaveKind() const override { return SaveRecordKind::Nuclear; }
    static void ResetStatics() { tickCountPerFuelUnit = kTickCountPerFuelUnit; }
    // Updated every frame until the fuel work, which will drive it, says what it reacts to.
    NuclearTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }
};
