#include "world/BarragemTechnology.h"

#include "persistence/SaveBytes.h"
#include "world/RiverController.h"

std::vector<uint8_t> BarragemTechnology::GetDataToSave() {
    std::vector<uint8_t> out = GenericEnergyProducer::GetDataToSave();
    SaveBytes::PutBool(out, rompendo);
    SaveBytes::Put<int32_t>(out, waterWheelAmount);
    SaveBytes::Put<int32_t>(out, static_cast<int32_t>(waterWheel.size()));
    for (const engine::Ref<engine::GameObject>& slot : waterWheel) {
        const engine::GameObject* go = slot.Get();
        SaveBytes::PutBool(out, go && go->activeSelf());
    }
    return out;
}

int BarragemTechnology::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    index = GenericEnergyProducer::LoadSavedData(data, index);
    rompendo = SaveBytes::TakeBool(data, index);
    waterWheelAmount = SaveBytes::Take<int32_t>(data, index);
    const int32_t n = SaveBytes::Take<int32_t>(data, index);
    for (int32_t i = 0; i < n; ++i) {
        const bool shown = SaveBytes::TakeBool(data, index);
        if (static_cast<size_t>(i) < waterWheel.size())
            if (engine::GameObject* go = waterWheel[static_cast<size_t>(i)].Get()) go->SetActive(shown);
    }
    if (rompendo) {
        if (RiverController* river = engine::SceneService<RiverController>::Get()) {
            river->currentFill = 1.0f;
            river->lvlBarragem = -2;
            river->lockFill = false;
        }
        Health = 0.0f;
    }
    return index;
}
