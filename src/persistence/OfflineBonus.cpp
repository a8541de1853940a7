#include "persistence/OfflineBonus.h"

#include <typeinfo>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "persistence/SaveContext.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericResearch.h"
#include "energy/SolarTechnology.h"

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

OfflineBonus::SaveState OfflineBonus::SaveState::Take(const SaveContext&) {
    if (!OfflineBonus::panelShown) OfflineBonus::lastOnlineTime = engine::Device::Now();
    OfflineBonus::totalPerSecond = OfflineBonus::totalResearchPerSecond = 0.0f;
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings) {
        PObject_Base* building = ref.Get();
        if (!building) continue;
        if (auto* node = dynamic_cast<GenericEnergyTechnology*>(building); node && typeid(*node) != typeid(ElectricCentral)) {
            const int used = node->GetMaxOutputConnections() - node->GetAvaliableOutputCount();
            const float out = node->GetOutputPerTick() * static_cast<float>(used);
            if (out != 0.0f) {
                OfflineBonus::totalPerSecond += out;
            } else if (dynamic_cast<SolarTechnology*>(node)) {
                const SO_Build* record = node->BuildRecord();
                const auto level = record ? record->Level : GameManager::BuildLevel::Small;
                OfflineBonus::totalPerSecond +=
                    GameManager::GetProductionPerSecond(GameManager::EnergyType::Solar, level) * static_cast<float>(used);
            }
        } else if (typeid(*building) == typeid(GenericResearch)) {
            OfflineBonus::totalResearchPerSecond += static_cast<GenericResearch*>(building)->capacity;
        }
    }
    OfflineBonus::totalPerSecond *= 0.05f;
    OfflineBonus::totalResearchPerSecond *= 0.05f;

    return {OfflineBonus::lastOnlineTime, OfflineBonus::totalOfflineMoney, OfflineBonus::totalPerSecond, OfflineBonus::totalResearchPerSecond, OfflineBonus::maxMinutes};
}

void OfflineBonus::SaveState::Give(const SaveContext&) const {
    OfflineBonus::lastOnlineTime = lastOnlineTime;
    OfflineBonus::totalOfflineMoney = totalOfflineMoney;
    OfflineBonus::totalPerSecond = totalPerSecond;
    OfflineBonus::totalResearchPerSecond = totalResearchPerSecond;
    OfflineBonus::maxMinutes = maxMinutes;
}
