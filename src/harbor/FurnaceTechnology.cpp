#include "harbor/FurnaceTechnology.h"

#include "persistence/SaveBytes.h"

std::vector<uint8_t> FurnaceTechnology::GetDataToSave() {
    std::vector<uint8_t> out = GenericEnergyProducer::GetDataToSave();
    SaveBytes::Put<int32_t>(out, fuelType);
    SaveBytes::Put<int32_t>(out, fuelTick);
    SaveBytes::PutBool(out, isOn);
    SaveBytes::PutBool(out, forceOff);
    // Each kind of effect: how many there are (the template has one of each), then each one playing.
    for (const engine::Ref<engine::GameObject>* effect : {&vfx_blueFire, &vfx_whiteSmoke}) {
        const engine::GameObject* go = effect->Get();
        SaveBytes::Put<int32_t>(out, go ? 1 : 0);
        if (go) SaveBytes::PutBool(out, go->activeSelf());
    }
    return out;
}

int FurnaceTechnology::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    index = GenericEnergyProducer::LoadSavedData(data, index);
    fuelType = SaveBytes::Take<int32_t>(data, index);
    fuelTick = SaveBytes::Take<int32_t>(data, index);
    isOn = SaveBytes::TakeBool(data, index);
    forceOff = SaveBytes::TakeBool(data, index);
    for (const engine::Ref<engine::GameObject>* effect : {&vfx_blueFire, &vfx_whiteSmoke}) {
        const int32_t n = SaveBytes::Take<int32_t>(data, index);
        for (int32_t i = 0; i < n; ++i) {
            const bool playing = SaveBytes::TakeBool(data, index);
            // Effects flagged as playing play again; the others are left as they are.
            if (i == 0 && playing)
                if (engine::GameObject* go = effect->Get()) go->SetActive(true);
        }
    }
    return index;
}
