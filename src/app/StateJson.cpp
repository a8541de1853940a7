/*
 * Gathers the game's counters, its building list and two on-screen texts into one JSON object.
 * BuildStateJson walks the building list and passes each building that still exists to
 * BuildingJson, which fills in the common fields and then hands the object to the registered
 * writers in turn. The writers sit in one shared list, so a subsystem must have registered its
 * writer before the state is built for its fields to appear.
 */
#include "app/StateJson.h"

#include <string>
#include <utility>
#include <vector>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/PObject_Base.h"
#include "platform/Time.h"
#include "ui/Notification.h"

namespace {

// Built on the first call, so a static initialiser in another source file can register a writer
// whatever order the files are initialised in.
std::vector<BuildingStateWriter>& Writers() {
    static std::vector<BuildingStateWriter> writers;
    return writers;
}

// An empty reference gives "", so a scene without that text still yields a string.
std::string TextOf(const engine::Ref<engine::Text>& text) {
    const engine::Text* t = text.Get();
    return t ? t->text : std::string();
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
    // Writers get the object with the common fields already in it, so one that assigns an existing
    // key replaces that field.
    for (const BuildingStateWriter& writer : Writers()) writer(building, b);
    return b;
}

}  // namespace

void RegisterBuildingStateWriter(BuildingStateWriter writer) { Writers().push_back(std::move(writer)); }

nlohmann::json BuildStateJson() {
    nlohmann::json technologies = nlohmann::json::array();
    for (const GameManager::Technology& t : GameManager::technologies)
        technologies.push_back({
            {"baseProduction", t.BaseProduction},
            {"currentPercentage", t.CurrentPercentage},
            {"upgradeLevel", t.UpgradeLevel},
        });

    nlohmann::json buildings = nlohmann::json::array();
    // The index is the place in the list, not in the output: if the second of three buildings is
    // gone, the output holds indices 0 and 2.
    for (size_t i = 0; i < GameManager::GameBuildings.size(); ++i)
        if (const PObject_Base* building = GameManager::GameBuildings[i].Get())
            buildings.push_back(BuildingJson(i, *building));

    // The counters on screen belong to the game scene's GameManager.
    const GameManager* gm = GameManagerClasses::gameManager.Get();
    // The search may find nothing either; both texts are then "".
    if (!gm) gm = engine::FindObjectOfType<GameManager>();

    return {
        {"money", GameManager::Money},
        {"research", GameManager::Research},
        {"totalResearch", GameManager::totalResearch},
        {"level", GameManager::Level},
        {"currentMapIndex", GameManager::CurrentMapIndex},
        {"language", GameManager::language},
        {"technologies", std::move(technologies)},
        {"buildings", std::move(buildings)},
        {"moneyText", gm ? TextOf(gm->text_Money) : std::string()},
        {"notifications", NotificationsStateJson()},
        {"researchText", gm ? TextOf(gm->text_Research) : std::string()},
        {"time", engine::Time::time()},
        {"frame", engine::Time::frameCount()},
    };
}
