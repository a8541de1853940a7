/*
 * Carries out repair, sale, destruction and relocation of a building. Each function tests the
 * concrete class first, since a central is itself an energy node yet is neither repaired nor
 * destroyed here. Destroy and Relocate also keep GameManager::GameBuildings in step with the
 * objects. Relocate leans on EnergyLinks::Connect to lay the links again, so the old building has
 * to be gone before that step.
 */
#include "energy/BuildingActions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/EnergyLinks.h"
#include "energy/GenericEnergyTechnology.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"

namespace BuildingActions {

RepairOutcome Repair(PObject_Base* building) {
    auto* node = dynamic_cast<GenericEnergyTechnology*>(building);
    // A null building fails the first cast and ends here too.
    if (!node || dynamic_cast<ElectricCentral*>(node)) return RepairOutcome::NotRepairable;
    if (const SO_Build* record = node->BuildRecord(); record && record->GetAutoRepair()) {
        // The outcome is read back from the node after the switch, so it reports the state the
        // node really holds.
        node->EnableAutoRepair(!node->IsAutoRepairEnabled());
        return node->IsAutoRepairEnabled() ? RepairOutcome::AutoRepairOn : RepairOutcome::AutoRepairOff;
    }
    return node->RepairForMoney() ? RepairOutcome::Repaired : RepairOutcome::NotRepaired;
}

float Sell(ElectricCentral& central) {
    // Read before the sale, which sets EnergyReceived to zero. The result is energy, not money:
    // with 12.7 waiting this returns 12.7 while the central pays 12.
    const float waiting = central.EnergyReceived;
    if (!central.SellAllEnergy()) return 0.0f;
    GameManagerClasses::PlayMoneySound();
    return waiting;
}

bool Destroy(PObject_Base* building) {
    if (!building || dynamic_cast<ElectricCentral*>(building)) return false;
    auto& list = GameManager::GameBuildings;
    // Later buildings move down one index: after number 3 goes, the former number 4 is number 3.
    list.erase(std::remove(list.begin(), list.end(), engine::Ref<PObject_Base>(building)), list.end());
    engine::Destroy(building->gameObject());
    return true;
}

void Relocate(PObject_Base* old, PObject_Base* moved) {
    // Taken before the load and set again after it, so loading the old building's state cannot
    // leave the copy at the old place.
    const glm::vec3 position = moved->transform().position();
    const glm::quat rotation = moved->transform().rotation();
    moved->LoadSavedData(old->GetDataToSave(), 0);  // the stored state (and the build date and map) travel
    moved->transform().SetPositionAndRotation(position, rotation);

    // The copy came with the old building's links, plugs and screen icons: it starts clean, and the links
    // are laid again from the new place, with new cables.
    struct Link {
        engine::Ref<PObject_Base> other;
        // True when the neighbour sat in an input slot of the old building, so energy flows from
        // it to the moved one.
        bool otherSends;
    };
    // Copied out as references because the old building's slots disappear with it before the links
    // are laid again.
    std::vector<Link> links;
    if (auto* node = dynamic_cast<GenericEnergyTechnology*>(old)) {
        for (const engine::Ref<PObject_Base>& slot : node->InputConnection)
            if (GenericEnergyTechnology::Linked(slot)) links.push_back({slot, true});
        for (const engine::Ref<PObject_Base>& slot : node->OutputConnection)
            if (GenericEnergyTechnology::Linked(slot)) links.push_back({slot, false});
    }
    if (auto* node = dynamic_cast<GenericEnergyTechnology*>(moved)) {
        for (auto* connectors : {&node->InputCableConnector, &node->OutputCableConnector})
            for (const engine::Ref<engine::GameObject>& connector : *connectors)
                if (engine::GameObject* plug = GenericEnergyTechnology::PlugOf(connector.Get())) engine::DestroyImmediate(plug);
        // One empty slot per connector: three input connectors give three free slots.
        node->InputConnection.assign(node->InputCableConnector.size(), {});
        node->OutputConnection.assign(node->OutputCableConnector.size(), {});
        node->InputCables.assign(node->InputCableConnector.size(), {});
        node->OutputCables.assign(node->OutputCableConnector.size(), {});
        // Only objects under the copy itself are destroyed; a reference leading elsewhere is
        // merely dropped below.
        for (engine::Ref<engine::GameObject>* ref : {&node->inputMed, &node->outputMed})
            if (engine::GameObject* go = ref->Get(); go && go->transform().IsChildOf(&moved->transform())) engine::DestroyImmediate(go);
        node->inputMed.Reset();
        node->outputMed.Reset();
        node->iconRmInput.Reset();
        node->iconRmOutput.Reset();
        node->currentSign.Reset();
    }

    auto& list = GameManager::GameBuildings;
    // Replacing in place keeps the index, so commands that name buildings by index still reach the
    // same ones.
    std::replace(list.begin(), list.end(), engine::Ref<PObject_Base>(old), engine::Ref<PObject_Base>(moved));
    moved->SetEnabled(true);
    engine::DestroyImmediate(old->gameObject());  // its cables and its neighbours' plugs go with it
    for (const Link& link : links) {
        PObject_Base* other = link.other.Get();
        if (!other) continue;  // the neighbour itself is gone
        // With false as the last argument the first building sends, so the pair is swapped when
        // the neighbour was the sender.
        if (EnergyLinks::Connect(link.otherSends ? other : moved, link.otherSends ? moved : other, false).connected) continue;
        // Connect said why; the player is also told that the link is lost.
        const std::string a = EnergyLinks::NameOf(moved), b = EnergyLinks::NameOf(other);
        Notification::Send(engine::SceneService<Notification>::Get(),
                           Localisation::Choose("O cabo entre " + a + " e " + b + " não foi refeito após a mudança",
                                                "The cable between " + a + " and " + b + " could not be laid again after the move",
                                                "El cable entre " + a + " y " + b + " no se pudo tender de nuevo tras el traslado"),
                           Notification::Type::Alert, nullptr);
    }
}

}  // namespace BuildingActions
