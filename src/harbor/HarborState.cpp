// The harbor's part of the console's `state` JSON:
//   harbor: {present, level, screen [x, y] (where a tap opens its panel; null off screen or without a
//   harbor), storage[4], pendingRemove[4], order: {amounts[4], containers, price} | null, timeRemaining,
//   initialTime, arrivalIn, shipIsComing, unloading, containers, room, contents: [{value, item}], prices[4]}
//   ship: {moving, towardHarbor, cargo[3], modelShown, position, pointIndex, points}
// and per building:
//   a steam furnace: fuel (the kind of the next load, 0 coal, 1 oil, 2 natural gas), fuelTick (producing
//   ticks left on the load), on (burning), stopping (burning with a stop asked), smoke, blueFire (playing)
//   the nuclear plant: temperature, fuelPerStep (the dial), fuelTaken (units of the current step),
//   fuelTick, on, stopping, overheatWarned, steam (playing)
#include "harbor/HarborRegistration.h"

#include "core/GameState.h"
#include "harbor/FurnaceTechnology.h"
#include "harbor/Navio.h"
#include "harbor/NuclearTechnology.h"
#include "harbor/Porto.h"
#include "platform/Camera.h"

namespace {

nlohmann::json Harbor() {
    const Porto* harbor = engine::SceneService<Porto>::Get();
    nlohmann::json screen = nullptr;
    if (harbor) {
        const glm::vec3 p = harbor->ScreenPoint();
        if (p.z > 0) screen = {p.x, p.y};
    }
    nlohmann::json order = nullptr;
    if (Porto::shippingIncoming)
        order = {{"amounts", *Porto::shippingIncoming},
                 {"containers", Porto::GetContainersCount(*Porto::shippingIncoming)},
                 {"price", Porto::currentShippingPrice}};
    nlohmann::json contents = nlohmann::json::array();
    for (const Porto::InsideContainerData& c : Porto::containerInsideValue) contents.push_back({{"value", c.value}, {"item", c.item}});
    return {
        {"present", harbor != nullptr},
        {"level", Porto::currentLevel},
        {"screen", screen},
        {"storage", Porto::storage},
        {"pendingRemove", Porto::pendingContainerRemove},
        {"order", order},
        {"timeRemaining", Porto::timeRemaining},
        {"initialTime", Porto::initialTime},
        {"arrivalIn", Porto::globalShippingTimeInfo},
        {"shipIsComing", Porto::shipIsComing},
        {"unloading", Porto::startedShipUnload},
        {"containers", Porto::GetCurrentContainerCount()},
        {"room", harbor ? harbor->GetHarborMaxCapacity() : 0},
        {"contents", contents},
        {"prices", Porto::kUnitPrice},
    };
}

nlohmann::json Ship() {
    nlohmann::json cargo = nlohmann::json::array();
    for (int i = 0; i < Navio::kContainerAreas; ++i) {
        int n = 0;
        if (Navio::containerData && i < static_cast<int>(Navio::containerData->areas.size()))
            if (const auto& s = Navio::containerData->areas[i].containers) n = static_cast<int>(s->textures.size());
        cargo.push_back(n);
    }
    const glm::vec3 p = Navio::TrackerPosition();
    return {
        {"moving", Navio::isMoving},
        {"towardHarbor", Navio::goingToHarbor},
        {"cargo", cargo},
        {"modelShown", Navio::ModelShown()},
        {"position", {p.x, p.y, p.z}},
        {"pointIndex", Navio::currentPathProgress},
        {"points", Navio::currentP.data.size()},
    };
}

bool Shown(const engine::Ref<engine::GameObject>& effect) {
    const engine::GameObject* go = effect.Get();
    return go && go->activeInHierarchy();
}

void FuelBurner(const PObject_Base& building, nlohmann::json& out) {
    if (const auto* f = dynamic_cast<const FurnaceTechnology*>(&building)) {
        out["fuel"] = f->fuelType;
        out["fuelTick"] = f->fuelTick;
        out["on"] = f->isOn;
        out["stopping"] = f->IsStopping();
        out["smoke"] = Shown(f->vfx_whiteSmoke);
        out["blueFire"] = Shown(f->vfx_blueFire);
    } else if (const auto* n = dynamic_cast<const NuclearTechnology*>(&building)) {
        out["temperature"] = n->temperature;
        out["fuelPerStep"] = n->targetFuelAmount;
        out["fuelTaken"] = n->currentFuelAmount;
        out["fuelTick"] = n->fuelTick;
        out["on"] = n->isOn;
        out["stopping"] = n->IsStopping();
        out["overheatWarned"] = n->overheatNotification;
        out["steam"] = !n->vfx_steam.empty() && Shown(n->vfx_steam[0]);
    }
}

}  // namespace

void RegisterHarborState() {
    GameState::RegisterBuildingFields(FuelBurner);
    GameState::RegisterSection("harbor", Harbor);
    GameState::RegisterSection("ship", Ship);
}
