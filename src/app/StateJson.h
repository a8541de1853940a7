// The game's state as JSON, printed by the console's `state` command for scripts and end-to-end tests.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>

class PObject_Base;

// {money, research, totalResearch, level, currentMapIndex, language, technologies[9], buildings[],
//  moneyText, researchText, time, frame}. Each building: {index (its place in GameManager::GameBuildings),
// class, record (the catalog record's asset name, "" without one), map (builtMapIndex), position [x, y, z]
// (world), rotationY (world heading, degrees)}, plus what the registered building writers add.
// Entries of the list whose building no longer exists are left out.
nlohmann::json BuildStateJson();

// Extension point for building fields that other subsystems own (energy nodes: received energy, health,
// links, ...): a writer adds its fields to a building's object. Writers run in registration order, after
// the common fields. Register once, e.g. from a static initialiser in the subsystem's own file.
using BuildingStateWriter = std::function<void(const PObject_Base& building, nlohmann::json& out)>;
void RegisterBuildingStateWriter(BuildingStateWriter writer);
