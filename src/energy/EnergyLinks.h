// Linking two energy buildings the way the connection taps do it: the type rule (the electric central
// takes only transformers), the loop test, the free ports, the cable and the registration on both sides.
// The tap controller and the console's `link` command both go through Connect.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"

class PObject_Base;
namespace engine {
class Component;
class GameObject;
class Material;
}  // namespace engine

namespace EnergyLinks {

struct Result {
    bool connected = false;
    engine::GameObject* cable = nullptr;
    // The Alert notifications the refusal shows, in order (texts in the current language).
    std::vector<std::string> alerts;
    // Why nothing happened when no notification says it (not an energy building, the same building).
    std::string silentReason;
};

// Links `selected` (chosen first) with `tapped`. fromInput: the connection started from an input of
// selected (tapped sends, selected receives); otherwise selected sends and tapped receives. The plug,
// material and routine host of the cable default to the scene's tap controller's, or to its defaults.
Result Connect(PObject_Base* selected, PObject_Base* tapped, bool fromInput, const engine::GameObject* plug = nullptr,
               std::shared_ptr<engine::Material> cableMaterial = nullptr, engine::Component* host = nullptr);

// Breaks one link between a and b on both sides, with its cable and plugs (as the connection window
// does): the link through `cable` when given, else the one a's BreakConnection(b) finds first. Both sides
// break that same link, also when a producer feeds b through two links in crossed slots. False when they
// were not linked.
bool Disconnect(PObject_Base* a, PObject_Base* b, const engine::GameObject* cable = nullptr);

// The catalog energy type of a building (its building record's); without a building record the electric
// central counts as ElectricCentral, a plain energy node as Transformator, anything else as None.
GameManager::EnergyType EnergyTypeOf(const PObject_Base* building);
// The catalog name in the current language (the object's name without a record).
std::string NameOf(const PObject_Base* building);

}  // namespace EnergyLinks
