#include "catalog/PlacementCheck.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "catalog/AdjustRedMesh.h"
#include "catalog/PlaceableObject.h"
#include "energy/EnergyLinks.h"
#include "energy/PObject_Base.h"
#include "maps/RemovableSceneObject.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "settings/Localisation.h"

namespace PlacementCheck {

namespace {

constexpr float kAbove = 500.0f;       // queries start this high above a point
constexpr float kAnchorRadius = 0.1f;  // the sphere swept down at each anchor
constexpr float kRiverRadius = 0.5f;   // the sphere that must meet water first under a river building
// The rectangle's box reaches this far below and above the building's ground point: anything standing on
// the claimed ground, whatever the slope.
constexpr float kBoxBelow = 10.0f, kBoxAbove = 110.0f;
const glm::vec3 kDown(0.0f, -1.0f, 0.0f);

using Ignored = std::initializer_list<const engine::GameObject*>;

bool IsIgnored(const engine::GameObject* go, Ignored ignore) {
    for (const engine::GameObject* other : ignore)
        if (other && (go == other || go->transform().IsChildOf(&other->transform()))) return true;
    return false;
}

// Another object that claims ground: tagged "PlaceableObject" and not looked through.
bool Claims(const engine::GameObject* go, Ignored ignore) {
    return go && go->CompareTag("PlaceableObject") && !IsIgnored(go, ignore);
}

// A blocker of a land plot not bought yet.
bool IsUnboughtPlot(const engine::GameObject* go) {
    const engine::GameObject* parent = go->parentObject();
    return parent && parent->name() == "Terrenos";
}

Verdict Blocked(const engine::GameObject* go) {
    return Verdict{IsUnboughtPlot(go) ? Refusal::UnboughtLand : Refusal::TooClose, engine::Ref<engine::GameObject>(
                                                                                      const_cast<engine::GameObject*>(go))};
}

// What lies straight below (x, z): the highest land, the highest water surface (the river counts for land
// buildings only), the river, and the first claiming object on the line.
struct Column {
    std::optional<float> land, water, river;
    const engine::GameObject* claimed = nullptr;
};
Column ColumnAt(glm::vec2 p, Ignored ignore) {
    Column c;
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(engine::Ray({p.x, kAbove, p.y}, kDown))) {
        const engine::GameObject* go = hit.gameObject();
        if (!go) continue;
        const float y = hit.point.y;
        const auto higher = [y](std::optional<float>& v) { v = v ? std::max(*v, y) : y; };
        if (go->CompareTag("Terrain")) higher(c.land);
        if (go->CompareTag("Ocean")) higher(c.water);
        if (go->CompareTag("River")) higher(c.river);
        // A plot not bought yet is the reason before whatever stands on it (a tree taller than its blocker).
        if (Claims(go, ignore) && (!c.claimed || (IsUnboughtPlot(go) && !IsUnboughtPlot(c.claimed)))) c.claimed = go;
    }
    return c;
}

// Land under a land building's point: land above the water there (the sea at height 0 when no surface
// is hit).
bool Dry(const Column& c) {
    if (!c.land) return false;
    float water = 0.0f;
    if (c.water || c.river) water = std::max(c.water.value_or(*c.river), c.river.value_or(*c.water));
    return *c.land > water;
}

// The name of what stands in the way, in the current language.
std::string NameOfBlocker(const engine::GameObject* go) {
    if (!go) return Localisation::Choose("outra construção", "another building", "otra construcción");
    if (const auto* scenery = go->GetComponentInParent<RemovableSceneObject>(true))
        return scenery->SceneObjectType == RemovableSceneObject::SceneObject::Rock
                   ? Localisation::Choose("uma rocha", "a rock", "una roca")
                   : Localisation::Choose("uma árvore", "a tree", "un árbol");
    if (const auto* building = go->GetComponentInParent<PObject_Base>(true)) return EnergyLinks::NameOf(building);
    return go->name();
}

}  // namespace

std::string Reason(const Verdict& verdict) {
    switch (verdict.refusal) {
        case Refusal::None: return {};
        case Refusal::OffTheMap: return Localisation::Choose("Fora do mapa", "Off the map", "Fuera del mapa");
        case Refusal::OnWater: return Localisation::Choose("Na água", "On water", "En el agua");
        case Refusal::OutOfTheRiver: return Localisation::Choose("Fora do rio", "Not in the river", "Fuera del río");
        case Refusal::UnboughtLand:
            return Localisation::Choose("Terreno não comprado", "Land not bought yet", "Terreno no comprado");
        case Refusal::TooClose: {
            const std::string name = NameOfBlocker(verdict.blocker.Get());
            return Localisation::Choose("Perto demais de ", "Too close to ", "Demasiado cerca de ") + name;
        }
    }
    return {};
}

std::vector<glm::vec3> AnchorsOf(const engine::GameObject& building) {
    std::vector<glm::vec3> anchors;
    const glm::mat4 toLocal = building.transform().worldToLocalMatrix();
    for (const AdjustRedMesh* area : building.GetComponentsInChildren<AdjustRedMesh>(true)) {
        const engine::Mesh* mesh = area->mesh.get();
        if (!mesh)
            if (const auto* filter = area->GetComponent<engine::MeshFilter>()) mesh = filter->mesh.get();
        if (!mesh) continue;
        const glm::mat4 toRoot = toLocal * area->transform().localToWorldMatrix();
        for (const glm::vec3& p : mesh->positions) anchors.emplace_back(toRoot * glm::vec4(p, 1.0f));
    }
    return anchors;
}

Footprint FootprintOf(const std::vector<glm::vec3>& anchors, const engine::GameObject& building) {
    glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const glm::vec3& a : anchors) {
        low = glm::min(low, glm::vec2(a.x, a.z));
        high = glm::max(high, glm::vec2(a.x, a.z));
    }
    if (!anchors.empty()) return {(low + high) * 0.5f, (high - low) * 0.5f};
    Footprint f;
    glm::vec2 half(0.0f);
    for (const engine::BoxCollider* box : building.GetComponents<engine::BoxCollider>()) {
        const glm::vec3 c = box->center(), s = box->size() * 0.5f;
        half = glm::max(half, glm::vec2(std::fabs(c.x) + s.x, std::fabs(c.z) + s.z));
    }
    if (half != glm::vec2(0.0f)) f.half = half;
    return f;
}

Verdict Judge(const engine::GameObject& building, const std::vector<glm::vec3>& anchors, glm::vec3 position,
              glm::quat rotation, Ignored ignore) {
    const auto* placement = building.GetComponent<PlaceableObject>();
    const bool onLand = !placement || placement->placeOnTerrain;

    // A building with its own place in the scene: only the plots count.
    if (placement && placement->staticObject) {
        for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(engine::Ray(position + glm::vec3(0, kAbove, 0), kDown)))
            if (const engine::GameObject* go = hit.gameObject(); Claims(go, ignore) && IsUnboughtPlot(go)) return Blocked(go);
        return {};
    }

    const glm::mat4 toWorld = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
                              glm::scale(glm::mat4(1.0f), building.transform().localScale());
    const auto world = [&toWorld](glm::vec2 local) {
        const glm::vec3 p(toWorld * glm::vec4(local.x, 0.0f, local.y, 1.0f));
        return glm::vec2(p.x, p.z);
    };
    const Footprint footprint = FootprintOf(anchors, building);

    // The ground and the water: under the middle, then under the rectangle's corners.
    const Column middle = ColumnAt({position.x, position.z}, ignore);
    if (!middle.land && !middle.water && !middle.river) return {Refusal::OffTheMap, {}};
    if (onLand) {
        if (!Dry(middle)) return {Refusal::OnWater, {}};
        for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)})
            if (!Dry(ColumnAt(world(footprint.centre + corner * footprint.half), ignore))) return {Refusal::OnWater, {}};
    } else if (!middle.river) {
        return {Refusal::OutOfTheRiver, {}};
    }
    if (middle.claimed) return Blocked(middle.claimed);

    // The anchors: nothing claiming ground on their vertical lines; under a river building, water first.
    for (const glm::vec3& anchor : anchors) {
        const engine::Ray ray(glm::vec3(toWorld * glm::vec4(anchor, 1.0f)) + glm::vec3(0, kAbove, 0), kDown);
        for (const engine::RaycastHit& hit : engine::Physics::SphereCastAll(ray, kAnchorRadius))
            if (Claims(hit.gameObject(), ignore)) return Blocked(hit.gameObject());
        if (!onLand) {
            engine::RaycastHit first;
            if (engine::Physics::SphereCast(ray, kRiverRadius, first) && first.gameObject() &&
                first.gameObject()->CompareTag("Terrain"))
                return {Refusal::OutOfTheRiver, {}};
        }
    }

    // The claimed rectangle: nothing standing inside it.
    const glm::vec2 centre = world(footprint.centre);
    const glm::vec3 boxCentre(centre.x, position.y + (kBoxAbove - kBoxBelow) * 0.5f, centre.y);
    const glm::vec3 half(footprint.half.x * std::fabs(building.transform().localScale().x), (kBoxAbove + kBoxBelow) * 0.5f,
                         footprint.half.y * std::fabs(building.transform().localScale().z));
    for (engine::Collider* collider : engine::Physics::OverlapBox(boxCentre, half, rotation))
        if (Claims(collider->gameObject(), ignore)) return Blocked(collider->gameObject());
    return {};
}

}  // namespace PlacementCheck
