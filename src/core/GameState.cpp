/*
 * Collects writer functions from other subsystems and calls them on demand to build JSON. Both
 * registries only grow, so whatever a writer captures must stay valid for as long as the state may
 * be asked for. Build does not call BuildingJson itself; listing buildings is left to a section's
 * writer.
 */
#include "core/GameState.h"

#include <utility>
#include <vector>

#include "catalog/SO_Base.h"
#include "energy/PObject_Base.h"
#include "platform/Log.h"

namespace GameState {

namespace {

struct Section {
    std::string key;
    SectionWriter write;
};

// A function-local static is built on the first call, so registering from another file's static
// initializer works in any order.
std::vector<Section>& Sections() {
    static std::vector<Section> sections;
    return sections;
}

std::vector<BuildingWriter>& BuildingWriters() {
    static std::vector<BuildingWriter> writers;
    return writers;
}

}  // namespace

void RegisterSection(std::string key, SectionWriter writer) {
    for (const Section& s : Sections()) {
        if (s.key == key) {
            engine::Log::Error("state section '{}' is registered twice; the first one stays", key);
            return;
        }
    }
    Sections().push_back({std::move(key), std::move(writer)});
}

void RegisterBuildingFields(BuildingWriter writer) { BuildingWriters().push_back(std::move(writer)); }

nlohmann::json Build() {
    nlohmann::json state = nlohmann::json::object();
    // nlohmann::json sorts its keys, so registration order decides when the writers run, not where
    // the keys appear.
    for (const Section& s : Sections()) state[s.key] = s.write();
    return state;
}

nlohmann::json BuildingJson(size_t index, const PObject_Base& building) {
    const engine::Transform& transform = building.transform();
    const glm::vec3 p = transform.position();
    nlohmann::json b = {
        {"index", index},
        {"class", building.TypeName()},
        {"record", building.build ? building.build->name() : std::string()},
        {"map", building.builtMapIndex},
        {"position", {p.x, p.y, p.z}},
        {"rotationY", transform.eulerAngles().y},
    };
    // The common fields are already in b, so a writer can read or overwrite them.
    for (const BuildingWriter& writer : BuildingWriters()) writer(building, b);
    return b;
}

}  // namespace GameState
