// The catalog's part of the console's `state` JSON:
//   "placement": null, or the building being placed (bought or moved) through the build window:
//                {"record": asset name, "position": [x, y, z], "rotation": yaw in degrees,
//                 "valid": the last validity test, "reason": why it refused the spot ("" when free),
//                 "held": the player's finger holds it,
//                 "screen": [x, y] where a finger grabs it (the middle of its collider, in `tap`'s pixels),
//                 null off screen}
#include <nlohmann/json.hpp>

#include <cmath>

#include "catalog/CatalogRegistration.h"
#include "catalog/PlaceableObject.h"
#include "catalog/SO_Base.h"
#include "catalog/SO_UI_Root.h"
#include "core/GameState.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "energy/PObject_Base.h"

namespace {

nlohmann::json ScreenPoint(const PObject_Base& building) {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    glm::vec3 world = building.transform().position();
    if (const auto* collider = building.GetComponent<engine::Collider>(); collider && collider->isActiveAndEnabled()) {
        const engine::Bounds b = collider->bounds();
        if (!b.empty) world = b.center();
    }
    const glm::vec3 p = camera->WorldToScreenPoint(world);
    if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x >= static_cast<float>(engine::Screen::width()) ||
        p.y >= static_cast<float>(engine::Screen::height()))
        return nullptr;
    return {std::round(p.x * 10.0f) / 10.0f, std::round(p.y * 10.0f) / 10.0f};
}

nlohmann::json Placement() {
    for (const SO_UI_Root* root : engine::FindObjectsOfType<SO_UI_Root>(true)) {
        const PObject_Base* building = root->BuildReference.Get();
        if (!building) continue;
        const auto* placement = building->GetComponent<PlaceableObject>();
        const glm::vec3 p = building->transform().position();
        return {
            {"record", building->build ? building->build->name() : std::string()},
            {"position", {p.x, p.y, p.z}},
            {"rotation", building->transform().eulerAngles().y},
            {"valid", placement && placement->IsAtValidPosition()},
            {"reason", placement ? placement->RefusalReason() : std::string()},
            {"held", placement && placement->MousePressed},
            {"screen", ScreenPoint(*building)},
        };
    }
    return nullptr;
}

}  // namespace

void RegisterCatalogState() { GameState::RegisterSection("placement", Placement); }
