// The building panel's home actions on a building, as functions: the panel's buttons and the console's
// testing aids both call them (as EnergyLinks::Connect serves the connection taps and `link`).
#pragma once

class ElectricCentral;
class PObject_Base;

namespace BuildingActions {

enum class RepairOutcome { NotRepairable, AutoRepairOn, AutoRepairOff, Repaired, NotRepaired };

// The repair button: switches automatic repair when the building's record has it unlocked, else repairs
// 5 health for 5 % of the price (NotRepaired at full health or when the player cannot pay). Electric
// centrals and buildings that are not energy buildings are NotRepairable.
RepairOutcome Repair(PObject_Base* building);

// The sell button of an electric central: sells everything waiting in it (the money sound when there was
// something). The energy sold.
float Sell(ElectricCentral& central);

// The destroy button: the building leaves the building list and goes, with its cables (no refund).
// Electric centrals belong to the map: false, nothing happens.
bool Destroy(PObject_Base* building);

// The end of a confirmed move: `moved` (the copy placed at the new spot) takes the old building's stored
// state, its place in the building list and its links (laid again from the new place, with new cables),
// and the old building goes. A link that cannot be laid again is told in a notification.
void Relocate(PObject_Base* old, PObject_Base* moved);

}  // namespace BuildingActions
