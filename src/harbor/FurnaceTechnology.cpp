#include "harbor/FurnaceTechnology.h"

#include "persistence/SaveBytes.h"

std::vector<uint8_t> FurnaceTechnology::GetDataToSave() {
    std::vector<uint8_t> out = GenericEnergyProducer::GetDataToSave();
    SaveBytes::Put<int32_t>(out, fuelType);
    SaveBytes::Put<int32_t>(out, fuelTick);
    SaveBytes::PutBool(out, isOn);
    SaveBytes::PutBool(out, forceOff);
    for (const std::vector<bool>* effects : {&vfx_blueFire, &vfx_whiteSmoke}) {
        SaveBytes::Put<int32_t>(out, static_cast<int32_t>(effects->size()));
        for (const bool playing : *effects) SaveBytes::PutBool(out, playing);
    }
    return out;
}

int FurnaceTechnology::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    index = GenericEnergyProducer::LoadSavedData(data, index);
    fuelType = SaveBytes::Take<int32_t>(data, index);
    fuelTick = SaveBytes::Take<int32_t>(data, index);
    isOn = SaveBytes::TakeBool(data, index);
    forceOff = SaveBytes::TakeBool(data, index);
    for (std::vector<bool>* effects : {&vfx_blueFire, &vfx_whiteSmoke}) {
        const int32_t n = SaveBytes::Take<int32_t>(data, index);
        for (int32_t i = 0; i < n; ++i) {
            const bool playing = SaveBytes::TakeBool(data, index);
            // Effects flagged as playing play again; the others are left as they are.
            if (static_cast<size_t>(i) < effects->size() && playing) (*effects)[static_cast<size_t>(i)] = true;
        }
    }
    return index;
}
