// The game's state as one JSON object, printed by the console's `state` command for scripts and
// end-to-end tests. Every subsystem adds its own part from its registration file:
//   - a section: one top-level key, written by a function of the owning subsystem;
//   - building fields: what a subsystem knows of each listed building, added to that building's object.
// Sections appear in registration order after nothing else; building fields after the common ones
// (index, class, record, map, position, rotationY), also in registration order.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class PObject_Base;

namespace GameState {

using SectionWriter = std::function<nlohmann::json()>;
using BuildingWriter = std::function<void(const PObject_Base& building, nlohmann::json& out)>;

// A top-level key and the function that writes its value. A key registered twice keeps its first writer
// (and logs an error).
void RegisterSection(std::string key, SectionWriter writer);
void RegisterBuildingFields(BuildingWriter writer);

// The whole state: every section in registration order.
nlohmann::json Build();
// One building's object: the common fields, then every registered building writer's.
nlohmann::json BuildingJson(size_t index, const PObject_Base& building);

}  // namespace GameState
