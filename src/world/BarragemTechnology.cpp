#include "world/BarragemTechnology.h"

#include "world/RiverController.h"

std::vector<bool> BarragemTechnology::WheelSlotsShown() const {
    std::vector<bool> shown;
    shown.reserve(waterWheel.size());
    for (const engine::Ref<engine::GameObject>& slot : waterWheel) {
        const engine::GameObject* go = slot.Get();
        shown.push_back(go && go->activeSelf());
    }
    return shown;
}

void BarragemTechnology::ShowWheelSlots(const std::vector<bool>& shown) {
    for (size_t i = 0; i < shown.size() && i < waterWheel.size(); ++i)
        if (engine::GameObject* go = waterWheel[i].Get()) go->SetActive(shown[i]);
}

void BarragemTechnology::OnSaveRecordRead() {
    GenericEnergyProducer::OnSaveRecordRead();
    if (rompendo) {
        if (RiverController* river = engine::SceneService<RiverController>::Get()) {
            river->currentFill = 1.0f;
            river->lvlBarragem = -2;
            river->lockFill = false;
        }
        Health = 0.0f;
    }
}
