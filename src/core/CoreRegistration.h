// Registration of the game core: the GameManager component, the class-wide resets of the game state,
// the `state` and `set` console commands and the core's sections of the state JSON.
#pragma once

void RegisterCore();

// The pieces, each in the file of its kind (called by RegisterCore only).
void RegisterCoreCommands();
void RegisterCoreState();
