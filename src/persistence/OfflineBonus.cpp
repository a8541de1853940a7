/*
 * Turns the standing buildings into earning rates and keeps them, with the last online time and
 * the totals, as one fixed-size record in the save. GetDataToSave recomputes both rates on each
 * save, while LoadSaveData restores them as stored. The two must keep the same field order and
 * widths.
 */
#include "persistence/OfflineBonus.h"

#include <typeinfo>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericResearch.h"
#include "energy/SolarTechnology.h"
#include "persistence/SaveBytes.h"

float OfflineBonus::totalOfflineMoney = 0.0f;
engine::Device::LocalDateTime OfflineBonus::lastOnlineTime{};
float OfflineBonus::maxMinutes = 30.0f;
float OfflineBonus::totalPerSecond = 0.0f;
float OfflineBonus::totalResearchPerSecond = 0.0f;
bool OfflineBonus::panelShown = false;

void OfflineBonus::ResetStatics() {
    totalOfflineMoney = 0.0f;
    lastOnlineTime = {};
    maxMinutes = 30.0f;
    totalPerSecond = totalResearchPerSecond = 0.0f;
    panelShown = false;
}

std::vector<uint8_t> OfflineBonus::GetDataToSave() {
    // While the panel is shown the earlier time is kept, so a save made then does not move it
    // forward.
    if (!panelShown) lastOnlineTime = engine::Device::Now();
    totalPerSecond = totalResearchPerSecond = 0.0f;
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings) {
        PObject_Base* building = ref.Get();
        if (!building) continue;
        if (auto* node = dynamic_cast<GenericEnergyTechnology*>(building); node && typeid(*node) != typeid(ElectricCentral)) {
            // Connections in use: with 4 outputs of which 1 is free, 3 are used; at 10 per tick
            // that adds 30, which the 0.05 below turns into 1.5.
            const int used = node->GetMaxOutputConnections() - node->GetAvaliableOutputCount();
            const float out = node->GetOutputPerTick() * static_cast<float>(used);
            if (out != 0.0f) {
                totalPerSecond += out;
            } else if (dynamic_cast<SolarTechnology*>(node)) {
                const SO_Build* record = node->BuildRecord();
                const auto level = record ? record->Level : GameManager::BuildLevel::Small;
                totalPerSecond +=
                    GameManager::GetProductionPerSecond(GameManager::EnergyType::Solar, level) * static_cast<float>(used);
            }
        } else if (typeid(*building) == typeid(GenericResearch)) {
            totalResearchPerSecond += static_cast<GenericResearch*>(building)->capacity;
        }
    }
    totalPerSecond *= 0.05f;
    totalResearchPerSecond *= 0.05f;

    std::vector<uint8_t> out;
    if (NeverOnline())
        SaveBytes::Put<uint64_t>(out, 0);
    else
        SaveBytes::PutDate(out, lastOnlineTime);
    SaveBytes::Put<float>(out, totalOfflineMoney);
    SaveBytes::Put<float>(out, totalPerSecond);
    SaveBytes::Put<float>(out, totalResearchPerSecond);
    SaveBytes::Put<float>(out, maxMinutes);
    return out;
}

int OfflineBonus::LoadSaveData(int index, const std::vector<uint8_t>& data) {
    // 8 bytes of date and four floats of 4 make 24. Checking them together first means a short
    // record throws before any static has changed.
    SaveBytes::detail::Need(data, index, 24, "offline record");
    lastOnlineTime = SaveBytes::TakeDate(data, index);
    totalOfflineMoney = SaveBytes::Take<float>(data, index);
    totalPerSecond = SaveBytes::Take<float>(data, index);
    totalResearchPerSecond = SaveBytes::Take<float>(data, index);
    maxMinutes = SaveBytes::Take<float>(data, index);
    return index;
}
