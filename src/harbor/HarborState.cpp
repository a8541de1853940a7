// The harbor's part of the console's `state` JSON:
//   harbor: {present, level, screen [x, y] (where a tap opens its panel; null off screen or without a
//   harbor), storage[4], pendingRemove[4], order: {amounts[4], containers, price} | null, timeRemaining,
//   initialTime, arrivalIn, shipIsComing, unloading, containers, room, contents: [{value, item}], prices[4]}
//   ship: {moving, towardHarbor, cargo[3], modelShown, position, pointIndex, points}
#include "harbor/HarborRegistration.h"

#include "core/GameState.h"
#include "harbor/Navio.h"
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

}  // namespace

void RegisterHarborState() {
    GameState::RegisterSection("harbor", Harbor);
    GameState::RegisterSection("ship", Ship);
}
