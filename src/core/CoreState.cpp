// The game core's part of the console's `state` JSON:
//   money, research, totalResearch, level, currentMapIndex, language, technologies[9] ({baseProduction,
//   currentPercentage, upgradeLevel}), buildings[] (GameState::BuildingJson of every listed building that
//   still exists; "index" is its place in GameManager::GameBuildings), moneyText and researchText (the
//   counters on screen), time and frame (the engine's clock).
#include "core/CoreRegistration.h"

#include <string>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "core/GameState.h"
#include "energy/PObject_Base.h"
#include "platform/Time.h"
#include "platform/ui/Text.h"

namespace {

std::string TextOf(const engine::Ref<engine::Text>& text) {
    const engine::Text* t = text.Get();
    return t ? t->text : std::string();
}

// The counters on screen belong to the game scene's GameManager.
const GameManager* CountersOwner() { return engine::SceneService<GameManager>::Get(); }

nlohmann::json Technologies() {
    nlohmann::json technologies = nlohmann::json::array();
    for (const GameManager::Technology& t : GameManager::technologies)
        technologies.push_back({
            {"baseProduction", t.BaseProduction},
            {"currentPercentage", t.CurrentPercentage},
            {"upgradeLevel", t.UpgradeLevel},
        });
    return technologies;
}

nlohmann::json Buildings() {
    nlohmann::json buildings = nlohmann::json::array();
    for (size_t i = 0; i < GameManager::GameBuildings.size(); ++i)
        if (const PObject_Base* building = GameManager::GameBuildings[i].Get())
            buildings.push_back(GameState::BuildingJson(i, *building));
    return buildings;
}

}  // namespace

void RegisterCoreState() {
    using GameState::RegisterSection;
    RegisterSection("money", [] { return nlohmann::json(GameManager::Money); });
    RegisterSection("research", [] { return nlohmann::json(GameManager::Research); });
    RegisterSection("totalResearch", [] { return nlohmann::json(GameManager::totalResearch); });
    RegisterSection("level", [] { return nlohmann::json(GameManager::Level); });
    RegisterSection("currentMapIndex", [] { return nlohmann::json(GameManager::CurrentMapIndex); });
    RegisterSection("language", [] { return nlohmann::json(GameManager::language); });
    RegisterSection("technologies", Technologies);
    RegisterSection("buildings", Buildings);
    RegisterSection("moneyText", [] {
        const GameManager* gm = CountersOwner();
        return nlohmann::json(gm ? TextOf(gm->text_Money) : std::string());
    });
    RegisterSection("researchText", [] {
        const GameManager* gm = CountersOwner();
        return nlohmann::json(gm ? TextOf(gm->text_Research) : std::string());
    });
    RegisterSection("time", [] { return nlohmann::json(engine::Time::time()); });
    RegisterSection("frame", [] { return nlohmann::json(engine::Time::frameCount()); });
}
