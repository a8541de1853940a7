/*
 * Appends the plant's fuel, switch and temperature values to the producer's save record and reads
 * them back in the same order.
 */
#include "harbor/NuclearTechnology.h"

#include "persistence/SaveBytes.h"

int32_t NuclearTechnology::tickCountPerFuelUnit = 10;

std::vector<uint8_t> NuclearTechnology::GetDataToSave() {
    std::vector<uint8_t> out = GenericEnergyProducer::GetDataToSave();
    SaveBytes::Put<int32_t>(out, targetFuelAmount);
    SaveBytes::Put<int32_t>(out, tickCountPerFuelUnit);
    SaveBytes::Put<int32_t>(out, fuelTick);
    SaveBytes::Put<int32_t>(out, currentFuelAmount);
    SaveBytes::PutBool(out, isOn);
    SaveBytes::PutBool(out, forceOff);
    SaveBytes::PutBool(out, overheatNotification);
    SaveBytes::Put<float>(out, temperature);
    return out;
}

int NuclearTechnology::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    // The producer's part comes first in the record; the index it returns is where the plant's own
    // fields begin.
    index = GenericEnergyProducer::LoadSavedData(data, index);
    targetFuelAmount = SaveBytes::Take<int32_t>(data, index);
    // This value is class-wide although each plant's record carries it, so the plant loaded last
    // sets it for all of them.
    tickCountPerFuelUnit = SaveBytes::Take<int32_t>(data, index);
    fuelTick = SaveBytes::Take<int32_t>(data, index);
    currentFuelAmount = SaveBytes::Take<int32_t>(data, index);
    isOn = SaveBytes::TakeBool(data, index);
    forceOff = SaveBytes::TakeBool(data, index);
    overheatNotification = SaveBytes::TakeBool(data, index);
    temperature = SaveBytes::Take<float>(data, index);
    return index;
}
