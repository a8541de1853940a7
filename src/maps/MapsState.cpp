// The land's part of the console's `state` JSON:
//   "land": {"mode": the land-buying mode is on, "map": the map whose plots are shown (-1 before one),
//            "list": [{"index": i, "price": 2500, "bought": false, "shown": its button is on screen,
//                      "screen": [x, y] where a tap lands on the button (pixels `tap` takes), null while hidden,
//                      "centre": [x, z] the plot's middle, "fences": [its fence pieces]}],
//            "fencesShown": [the fence pieces still standing]}
//           null without the interface's plots
#include "core/GameState.h"
#include "maps/FieldsData.h"
#include "maps/MapsRegistration.h"
#include "maps/PurchaseField.h"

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

}  // namespace

void RegisterMapsState() { GameState::RegisterSection("land", LandState); }
