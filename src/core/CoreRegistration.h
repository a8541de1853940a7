// Registration of the game core: the GameManager component, the class-wide resets of the game state,
// the `state` and `set` console commands and the core's sections of the state JSON.
#pragma once

void RegisterCore();

// The pieces, each in the file of its kind (called by RegisterCore only).
void RegisterCoreCommands();
void RegisterCoreState();

// A further value of the `set` testing aid, added by a folder above the core ("fuel"): its usage for the
// help line, and the handler, given the words after the value's name.
#include <functional>
#include <string>
#include <vector>
void RegisterSetValue(std::string name, std::string usage, std::function<void(const std::vector<std::string>&)> handler);
