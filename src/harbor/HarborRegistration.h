// Registration of the harbor and fuel: the harbor, the ship, the steam furnace and the nuclear plant.
#pragma once

void RegisterHarbor();

// The pieces, each in the file of its kind (called by RegisterHarbor only).
void RegisterHarborCommands();
void RegisterHarborState();
