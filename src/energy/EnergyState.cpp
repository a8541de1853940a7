// The energy buildings' part of the console's `state` JSON: flow, health, ports, links and free-port markers.
//   "childState": true,                      // shown (its map is on screen)
//   "health": 99.8, "energyReceived": 0, "totalEnergyReceived": 50, "totalEnergySent": 50, "capacity": 100,
//   "autoRepair": false, "overloaded": false, "loopSound": true,
//   "totalEnergyProduced": 50 (producers), "totalEnergySold": 50 (centrals),
//   research centers: "capacity" and "totalProduction"
//   "inputs": [3, null], "outputs": [...]  (per slot: the linked building's index, or null)
//   "inputPorts":  [{"slot": 0, "building": 3, "cable": "12", "plug": true}, {"slot": 1, "building": null, ...}],
//   "outputPorts": [...],
//   "freeInputs": 1, "freeOutputs": 0, "inputIcon": true, "outputIcon": false
// "building" is the linked building's index in GameManager::GameBuildings (null: empty slot, or a
// building that is not listed).
#include <algorithm>

#include "core/GameManager.h"
#include "core/GameState.h"
#include "energy/ElectricCentral.h"
#include "energy/EnergyRegistration.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/GenericResearch.h"
#include "platform/Audio.h"

namespace {

nlohmann::json IndexOf(const PObject_Base* building) {
    const auto& list = GameManager::GameBuildings;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == building) return i;
    return nullptr;
}

nlohmann::json Ports(const std::vector<engine::Ref<engine::GameObject>>& connectors,
                     const std::vector<engine::Ref<PObject_Base>>& slots,
                     const std::vector<engine::Ref<engine::GameObject>>& cables) {
    nlohmann::json out = nlohmann::json::array();
    for (size_t i = 0; i < connectors.size(); ++i) {
        const bool linked = i < slots.size() && GenericEnergyTechnology::Linked(slots[i]);
        const engine::GameObject* cable = i < cables.size() ? cables[i].Get() : nullptr;
        out.push_back({
            {"slot", i},
            {"building", linked ? IndexOf(slots[i].Get()) : nlohmann::json()},
            {"cable", linked && cable ? nlohmann::json(cable->name()) : nlohmann::json()},
            {"plug", GenericEnergyTechnology::PlugOf(connectors[i].Get()) != nullptr},
        });
    }
    return out;
}

// Just the linked buildings of a port list, one entry per slot.
nlohmann::json BuildingsOf(const nlohmann::json& ports) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& port : ports) out.push_back(port["building"]);
    return out;
}

void WriteEnergyNode(const PObject_Base& building, nlohmann::json& out) {
    out["childState"] = building.childState;
    if (const auto* research = dynamic_cast<const GenericResearch*>(&building)) {
        out["capacity"] = research->capacity;
        out["totalProduction"] = research->totalProduction;
        return;
    }
    const auto* node = dynamic_cast<const GenericEnergyTechnology*>(&building);
    if (!node) return;
    out["health"] = node->Health;
    out["energyReceived"] = node->EnergyReceived;
    out["totalEnergyReceived"] = node->TotalEnergyReceived;
    out["totalEnergySent"] = node->TotalEnergySent;
    out["capacity"] = node->capacity;
    out["autoRepair"] = node->AutoRepairEnabled;
    out["overloaded"] = node->IsOverloaded();
    const engine::AudioSource* sound = node->audioSource.Get();
    out["loopSound"] = sound && sound->isPlaying();
    if (const auto* producer = dynamic_cast<const GenericEnergyProducer*>(node))
        out["totalEnergyProduced"] = producer->TotalEnergyProduced;
    if (const auto* central = dynamic_cast<const ElectricCentral*>(node)) out["totalEnergySold"] = central->TotalEnergySold;
    out["inputPorts"] = Ports(node->InputCableConnector, node->InputConnection, node->InputCables);
    out["outputPorts"] = Ports(node->OutputCableConnector, node->OutputConnection, node->OutputCables);
    out["inputs"] = BuildingsOf(out["inputPorts"]);
    out["outputs"] = BuildingsOf(out["outputPorts"]);
    out["freeInputs"] = node->GetAvaliableInputCount();
    out["freeOutputs"] = node->GetAvaliableOutputCount();
    out["inputIcon"] = node->InputIconShown();
    out["outputIcon"] = node->OutputIconShown();
}

}  // namespace

void RegisterEnergyState() { GameState::RegisterBuildingFields(WriteEnergyNode); }
