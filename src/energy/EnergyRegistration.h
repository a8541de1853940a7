// Registration of the energy network: the building components, the class-wide resets, the console
// commands (link, unlink, destroy, ticks, repair, sell) and the energy fields of each building in
// the state JSON.
#pragma once

void RegisterEnergy();

void RegisterEnergyCommands();
void RegisterEnergyState();
