// The land's part of the console's `state` JSON:
//   "land": {"mode": the land-buying mode is on, "map": the map whose plots are shown (-1 before one),
//            "list": [{"index": i, "price": 2500, "bought": false, "shown": its button is on screen,
//                      "screen": [x, y] where a tap lands on the button (pixels `tap` takes), null while hidden,
//                      "centre": [x, z] the plot's middle, "fences": [its fence pieces]}],
//            "fencesShown": [the fence pieces still standing]}
//           null without the interface's plots
//   "clearing": {"map1": {"trees": {"inClearing": n, "max": 2, "price": 205, "time": 5, "standing": n (null for
//                the map not shown)}, "rocks": {...}}, "map2": {...},
//                "slots": [{"map": 1, "index": i, "tree": true, "left": s, "total": s}] (taken slots),
//                "nearest": [{"kind": "tree", "index": i, "screen": [x, y], "position": [x, y, z]}] (the standing trees and rocks that a
//                tap on screen reaches, nearest the view's middle first, at most 8)}
//   "travel": {"inProgress": a trip is under way (from the Travel button until saving is allowed again),
//              "phase": "none" | "takeoff" | "covering" | "swapping" | "uncovering" | "landing",
//              "trips": trips begun, "tapsLocked": building taps are switched off,
//              "helicopters": [{"map": 1, "flight": "takeoff" | "landing" | "", "height": y, "rotorSpeed": deg/s,
//                               "sounds": its sound players, "clip": the last clip played}]}
//   "hasHeliport": the island has its heliport (the build menu offers no other)
#include "core/GameState.h"
#include "maps/FieldsData.h"
#include "maps/Helicoptero.h"
#include "maps/Heliporto.h"
#include "maps/MapsRegistration.h"
#include "maps/PurchaseField.h"
#include "maps/RemovableSceneObject.h"
#include "maps/RockTreeData.h"
#include "core/GameManager.h"
#include "platform/Camera.h"
#include "input/TapOnObject.h"
#include "platform/Audio.h"

#include <algorithm>

namespace {

nlohmann::json LandState() {
    const PurchaseField* plots = engine::SceneService<PurchaseField>::Get();
    if (!plots) return nullptr;
    const FieldsData* fields = plots->Fields();
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < plots->PlotCount(); ++i) {
        const bool shown = plots->ButtonShown(i);
        const glm::vec2 at = plots->ButtonScreen(i);
        const engine::GameObject* area = fields->Area(i);
        const glm::vec3 centre = area ? area->transform().position() : glm::vec3(0.0f);
        list.push_back({{"index", i},
                        {"price", plots->Price(i)},
                        {"bought", plots->Bought(i)},
                        {"shown", shown},
                        {"screen", shown ? nlohmann::json{at.x, at.y} : nlohmann::json(nullptr)},
                        {"centre", {centre.x, centre.z}},
                        {"fences", fields->plots[static_cast<size_t>(i)].fences}});
    }
    nlohmann::json fences = nlohmann::json::array();
    for (int j = 0; fields && fields->Fence(j); ++j)
        if (fields->Fence(j)->activeSelf()) fences.push_back(j);
    return {{"mode", plots->mode()}, {"map", plots->currentMapIndex}, {"list", std::move(list)}, {"fencesShown", std::move(fences)}};
}

nlohmann::json Standing(int map, bool tree) {
    const RockTreeData* scene = engine::SceneService<RockTreeData>::Get();
    if (scene && map == GameManager::CurrentMapIndex) {
        int n = 0;
        const engine::Transform* parent = scene->Parent(tree);
        for (int i = 0; parent && i < parent->gameObject()->childObjectCount(); ++i) n += parent->gameObject()->childObject(i)->activeSelf();
        return n;
    }
    return nullptr;
}

nlohmann::json Kind(int map, bool tree) {
    return {{"inClearing", RockTreeData::InClearing(map, tree)},
            {"max", tree ? RockTreeData::MaxRemovingTrees : RockTreeData::MaxRemovingRocks},
            {"price", RockTreeData::PriceOf(map, tree)},
            {"time", RockTreeData::TimeOf(map, tree)},
            {"standing", Standing(map, tree)}};
}

nlohmann::json Nearest() {
    nlohmann::json out = nlohmann::json::array();
    const RockTreeData* scene = engine::SceneService<RockTreeData>::Get();
    const engine::Camera* camera = engine::Camera::main();
    if (!scene || !camera) return out;
    const glm::vec2 middle(camera->pixelWidth() * 0.5f, camera->pixelHeight() * 0.5f);
    struct Seen {
        float distance;
        bool tree;
        int index;
        glm::vec2 screen;
        glm::vec3 position;
    };
    std::vector<Seen> seen;
    for (const bool tree : {true, false}) {
        const engine::Transform* parent = scene->Parent(tree);
        for (int i = 0; parent && i < parent->gameObject()->childObjectCount(); ++i) {
            const engine::GameObject* go = parent->gameObject()->childObject(i);
            if (!go->activeSelf()) continue;
            // Where a tap meets it: the middle of its trunk (or stone).
            const glm::vec3 at = go->transform().position() + glm::vec3(0.0f, tree ? 2.5f : 0.4f, 0.0f);
            const glm::vec3 p = camera->WorldToScreenPoint(at);
            if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x > camera->pixelWidth() || p.y > camera->pixelHeight()) continue;
            // Only what a tap there reaches (not hidden behind a plot not bought yet or another object).
            if (TapOnObject::TappableAt(glm::vec2(p)) != go) continue;
            seen.push_back({glm::distance(glm::vec2(p), middle), tree, i, glm::vec2(p), go->transform().position()});
        }
    }
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.distance < b.distance; });
    for (size_t k = 0; k < seen.size() && k < 8; ++k)
        out.push_back({{"kind", seen[k].tree ? "tree" : "rock"}, {"index", seen[k].index}, {"screen", {seen[k].screen.x, seen[k].screen.y}},
                        {"position", {seen[k].position.x, seen[k].position.y, seen[k].position.z}}});
    return out;
}

nlohmann::json ClearingState() {
    nlohmann::json slots = nlohmann::json::array();
    for (const int map : {1, 2})
        for (const RockTreeData::RemovingData& s : RockTreeData::SlotsOf(map))
            if (s.removeTime != -1.0f)
                slots.push_back({{"map", map}, {"index", s.index}, {"tree", s.isTree}, {"left", s.removeTime}, {"total", s.baseRemoveTime}});
    nlohmann::json out;
    for (const int map : {1, 2}) out[map == 1 ? "map1" : "map2"] = {{"trees", Kind(map, true)}, {"rocks", Kind(map, false)}};
    out["slots"] = std::move(slots);
    out["nearest"] = Nearest();
    return out;
}

nlohmann::json TravelState() {
    nlohmann::json helicopters = nlohmann::json::array();
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings) {
        const auto* heliport = dynamic_cast<const Heliporto*>(ref.Get());
        const Helicoptero* h = heliport ? heliport->Helicopter() : nullptr;
        if (!h) continue;
        const engine::AudioSource* voice = h->Voice();
        helicopters.push_back({{"map", heliport->builtMapIndex},
                               {"flight", h->Flight()},
                               {"height", h->transform().position().y},
                               {"rotorSpeed", h->engineOn ? h->revSpeed : 0.0f},
                               {"sounds", h->gameObject()->GetComponents<engine::AudioSource>().size()},
                               {"clip", voice ? voice->clip : std::string()}});
    }
    const TapOnObject* tap = engine::SceneService<TapOnObject>::Get();
    return {{"inProgress", Heliporto::InProgress()},
            {"phase", Heliporto::PhaseName(Heliporto::phase)},
            {"trips", Heliporto::trips},
            {"tapsLocked", tap && tap->lockTapDetection},
            {"helicopters", std::move(helicopters)}};
}

}  // namespace

void RegisterMapsState() {
    GameState::RegisterSection("travel", TravelState);
    GameState::RegisterSection("hasHeliport", [] { return nlohmann::json(GameManager::hasHeliport); });
    GameState::RegisterSection("land", LandState);
    GameState::RegisterSection("clearing", ClearingState);
}
