/*
 * Lays and breaks the cables between two energy buildings. Connect runs its checks from cheapest
 * to most specific: both are energy nodes, they differ, the central rule holds, they are not yet
 * linked, ports are free. Only then does it create a cable and record it on both nodes. Disconnect
 * goes the other way: it confirms a link, finds its cable and has both nodes drop it. Nothing is
 * stored here; the links live in the nodes' own slots.
 */
#include "energy/EnergyLinks.h"

#include <typeinfo>

#include "catalog/SO_Base.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyTechnology.h"
#include "input/TapOnObject.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"

namespace EnergyLinks {

namespace {

// Refusals are told as alerts by the scene's notification service.
void Alert(const std::string& text) {
    Notification::Send(engine::SceneService<Notification>::Get(), text, Notification::Type::Alert, nullptr);
}

}  // namespace

// The catalogue record decides when there is one; the class is asked only for buildings without
// it. Null gives None.
GameManager::EnergyType EnergyTypeOf(const PObject_Base* building) {
    if (!building) return GameManager::EnergyType::None;
    if (const auto* record = dynamic_cast<const SO_Build*>(building->build)) return record->EnergyType;
    if (dynamic_cast<const ElectricCentral*>(building)) return GameManager::EnergyType::ElectricCentral;
    // An exact class match: a derived class without a record falls through to None instead of
    // passing for a transformer.
    if (typeid(*building) == typeid(GenericEnergyTechnology)) return GameManager::EnergyType::Transformator;
    return GameManager::EnergyType::None;
}

// Falls back to the scene object's name without a record, and to an empty string for null.
std::string NameOf(const PObject_Base* building) {
    if (!building) return {};
    if (building->build) return building->build->GetName();
    return building->gameObject()->name();
}

// With fromInput false the cable runs from an output of the selected building to an input of the
// tapped one; with true the tapped building sends. A refusal leaves connected unset and gives
// either silentReason, which is not shown to the player, or alerts, which have already been sent
// as notifications. Plug, material and host may be null and are then filled in from the scene.
Result Connect(PObject_Base* selectedBuilding, PObject_Base* tappedBuilding, bool fromInput,
               const engine::GameObject* plug, std::shared_ptr<engine::Material> cableMaterial, engine::Component* host) {
    using ET = GameManager::EnergyType;
    Result result;
    // A null building fails the cast as well, so it is refused silently below.
    auto* selected = dynamic_cast<GenericEnergyTechnology*>(selectedBuilding);
    auto* tapped = dynamic_cast<GenericEnergyTechnology*>(tappedBuilding);
    if (!selected || !tapped) {
        result.silentReason = "not an energy building";
        return result;
    }
    if (selected == tapped) {
        result.silentReason = "a building cannot be linked to itself";
        return result;
    }

    // The central is linked with transformers only.
    const ET a = EnergyTypeOf(selected);
    const ET b = EnergyTypeOf(tapped);
    // Two centrals satisfy neither this nor noCentral and are refused, as are a central and a
    // solar panel. A solar panel and a transformer pass through noCentral.
    const bool centralPair = (a == ET::ElectricCentral && b == ET::Transformator) ||
                             (a == ET::Transformator && b == ET::ElectricCentral);
    const bool noCentral = a != ET::ElectricCentral && b != ET::ElectricCentral;
    const bool refused = !(centralPair || noCentral);
    if (refused)
        result.alerts.push_back(Localisation::Choose("Apenas transformadores podem ter conexão com a central elétrica",
                                                     "Only transformers can be connected to the electric central",
                                                     "Sólo los transformadores pueden tener conexión con la central eléctrica"));
    // Checked even after a central refusal, so one attempt can raise both alerts before the return
    // below.
    if (tapped->IsAlreadyConnectedTo(selected, nullptr)) {
        result.alerts.push_back(NameOf(tapped) +
                                Localisation::Choose(" já está conectado a ", " is already connected to ",
                                                     " ya está conectado a ") +
                                NameOf(selected));
    }
    if (!result.alerts.empty()) {
        for (const std::string& text : result.alerts) Alert(text);
        return result;
    }

    // x is the selected building's free port and y the tapped one's, on opposite sides; null means
    // none was found.
    engine::Transform* x = fromInput ? selected->GetAvaliableInput() : selected->GetAvaliableOutput();
    engine::Transform* y = fromInput ? tapped->GetAvaliableOutput() : tapped->GetAvaliableInput();
    // Tells a building with no such ports from one whose ports are all taken, since y is null in
    // both cases.
    const bool tappedHasNone = fromInput ? tapped->GetMaxOutputConnections() == 0 : tapped->GetMaxInputConnections() == 0;
    if (!y && tappedHasNone) {
        // A building without ports of that side at all (a solar panel has no inputs): none are occupied.
        const std::string name = NameOf(tapped);
        result.alerts.push_back(
            fromInput ? Localisation::Choose(name + " não tem portas de <color=#FF0000>saída</color>",
                                             name + " has no <color=#FF0000>output</color> ports",
                                             name + " no tiene puertos de <color=#FF0000>salida</color>")
                      : Localisation::Choose(name + " não tem portas de <color=#00FF00>entrada</color>",
                                             name + " has no <color=#00FF00>input</color> ports",
                                             name + " no tiene puertos de <color=#00FF00>entrada</color>"));
        Alert(result.alerts.back());
        return result;
    }
    if (!x || !y) {
        const std::string name = NameOf(tapped);
        result.alerts.push_back(
            fromInput ? Localisation::Choose("Todas as portas de <color=#FF0000>saída</color> do " + name + " já estão ocupadas",
                                             "All <color=#FF0000>output</color> ports of " + name + " are occupied",
                                             "Todos los puertos de <color=#FF0000>salida</color> del " + name + " están ocupados")
                      : Localisation::Choose("Todas as portas de <color=#00FF00>entrada</color> do " + name + " já estão ocupadas",
                                             "All <color=#00FF00>input</color> ports of " + name + " are occupied",
                                             "Todos los puertos de <color=#00FF00>entrada</color> del " + name + " están ocupados"));
        Alert(result.alerts.back());
        return result;
    }

    // The cable's parts and its settling routine's host: the scene's tap controller, or the defaults.
    TapOnObject* tap = engine::SceneService<TapOnObject>::Get();
    if (!plug) plug = tap ? tap->PlugTemplate() : TapOnObject::DefaultPlugTemplate();
    if (!cableMaterial) cableMaterial = tap ? tap->CableMaterial() : TapOnObject::DefaultCableMaterial();
    // Can stay null when the scene has no tap controller.
    if (!host) host = tap;
    // The cable is created from the selected building's port whichever way energy flows; the
    // direction is set only by the calls below.
    engine::GameObject* cable = GenericEnergyTechnology::ConnectCable(x, y, plug, std::move(cableMaterial), host);
    // ConnectInputToOutput is called on the sender and ConnectOutputToInput on the receiver. Both
    // get the same cable, which is how Disconnect can later name the link to each side.
    if (fromInput) {
        tapped->ConnectInputToOutput(selected, cable);
        selected->ConnectOutputToInput(tapped, cable);
    } else {
        selected->ConnectInputToOutput(tapped, cable);
        tapped->ConnectOutputToInput(selected, cable);
    }
    result.connected = true;
    result.cable = cable;
    return result;
}

// The order of a and b does not matter. Returns false when either is not an energy building or no
// link exists; without a given cable it looks one up.
bool Disconnect(PObject_Base* a, PObject_Base* b, const engine::GameObject* cable) {
    auto* na = dynamic_cast<GenericEnergyTechnology*>(a);
    auto* nb = dynamic_cast<GenericEnergyTechnology*>(b);
    if (!na || !nb) return false;
    // Looks through both input and output slots, so the direction of the link plays no part.
    const auto holds = [](const GenericEnergyTechnology* node, const PObject_Base* other) {
        for (const auto* slots : {&node->InputConnection, &node->OutputConnection})
            for (const engine::Ref<PObject_Base>& slot : *slots)
                if (slot == other && GenericEnergyTechnology::Linked(slot)) return true;
        return false;
    };
    // One side holding the other is enough, so a link recorded on a single side can still be
    // broken.
    if (!holds(na, nb) && !holds(nb, na)) return false;
    // Each side is told which link: the cable names it (a side that finds no slot with it breaks none).
    if (!cable) cable = na->CableTo(nb);
    // The second node is asked only if the first knows no cable. Both lookups come before the
    // breaks, while the slots still hold the link.
    if (!cable) cable = nb->CableTo(na);
    na->BreakConnection(nb, cable);
    nb->BreakConnection(na, cable);
    return true;
}

}  // namespace EnergyLinks
