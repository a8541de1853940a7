// Console commands of the catalog (testing aids):
//   spawn RECORD [X Z [ROTATION_Y]] [force]
//                                    a building of that catalog record at (X, Z), on the map on screen, unpaid,
//                                    listed as a confirmed purchase lists it; where placement would refuse it
//                                    (PlacementCheck: water, another building, land not bought...) it is refused
//                                    with the reason unless the last word is `force`; without a point, at the
//                                    free spot nearest the centre of the view
//                                    (RECORD may also be a template path, "Templates/Harbor",
//                                    "Templates/Tree_Pine", for the objects that no record buys)
#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "catalog/AdjustRedMesh.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogRegistration.h"
#include "catalog/PlaceableObject.h"
#include "catalog/PlacementCheck.h"
#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/PObject_Base.h"
#include "platform/Camera.h"
#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Resources.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;

constexpr const char* kSpawnUsage = "spawn RECORD [X Z [ROTATION_Y]] [force]";

// The records spawn can build: building records with a template.
std::vector<std::string> SpawnableRecords() {
    std::vector<std::string> names;
    for (SO_Base* record : Catalog::All())
        if (auto* build = dynamic_cast<SO_Build*>(record); build && build->HasBuildTemplate()) names.push_back(build->name());
    return names;
}

std::vector<std::string> SpawnDetails() {
    std::vector<std::string> lines{"RECORD is one of:"};
    std::vector<std::string> without;
    for (SO_Base* record : Catalog::All()) {
        auto* build = dynamic_cast<SO_Build*>(record);
        if (!build) continue;
        if (build->HasBuildTemplate()) lines.push_back(fmt::format("  {} — {}", build->name(), build->EN_Name));
        else without.push_back(build->name());
    }
    if (!without.empty()) {
        std::string list;
        for (const std::string& name : without) list += (list.empty() ? "" : ", ") + name;
        lines.push_back("records without a building template yet (not spawnable): " + list);
    }
    lines.push_back("X Z: a point of the world on the ground plane (the buildings' positions in `state`); "
                    "ROTATION_Y: degrees about the vertical");
    return lines;
}

// Where a building set down at (x, z) stands, as a drag leaves it: on the land, or on the water surface
// where that is at or above the land. Nothing: no ground and no water there (off the map).
std::optional<glm::vec3> GroundAt(float x, float z) {
    std::optional<glm::vec3> land, water;
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(engine::Ray({x, 500.0f, z}, {0.0f, -1.0f, 0.0f}))) {
        const engine::GameObject* go = hit.gameObject();
        if (!go) continue;
        std::optional<glm::vec3>& slot = go->CompareTag("Terrain") ? land : water;
        if (!go->CompareTag("Terrain") && !go->CompareTag("Ocean") && !go->CompareTag("River")) continue;
        if (!slot || hit.point.y > slot->y) slot = hit.point;
    }
    if (land && water && water->y >= land->y) return water;
    return land ? land : water;
}

// The spot to try: the building's ground point at (x, z) and the check's verdict there.
struct Try {
    std::optional<glm::vec3> ground;
    PlacementCheck::Verdict verdict;
};
Try TryAt(const engine::GameObject& model, const std::vector<glm::vec3>& anchors, glm::vec2 p, float rotationY) {
    Try t{GroundAt(p.x, p.y), {}};
    if (t.ground) t.verdict = PlacementCheck::Judge(model, anchors, *t.ground, engine::EulerToQuat({0.0f, rotationY, 0.0f}));
    return t;
}

// The search walks square rings of spots around the view's centre. Rings found full stay full while no
// building is removed, so a search from the same centre with the same spacing starts at the ring where the
// last one found its spot: spawning n buildings costs about n rings, not n².
struct SearchMemo {
    glm::vec2 from{0.0f};
    float step = 0.0f;
    int firstOpenRing = 0;
    std::vector<engine::Ref<PObject_Base>> seen;  // the buildings standing when the rings were found full

    bool Valid(glm::vec2 f, float s) const {
        if (f != from || s != step) return false;
        for (const engine::Ref<PObject_Base>& b : seen)
            if (!b) return false;
        return true;
    }
};
SearchMemo& Memo() {
    static SearchMemo memo;
    return memo;
}
void ResetSearchMemo() { Memo() = SearchMemo{}; }

// The ground at the centre of the view: where the main camera's ray through the middle of the screen
// meets the terrain; without a camera (or looking past the land), the centre of the terrain.
glm::vec2 ViewCentre() {
    if (const engine::Camera* camera = engine::Camera::main()) {
        const glm::vec2 middle(static_cast<float>(camera->pixelWidth() / 2), static_cast<float>(camera->pixelHeight() / 2));
        for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(camera->ScreenPointToRay(middle)))
            if (hit.gameObject() && hit.gameObject()->CompareTag("Terrain")) return {hit.point.x, hit.point.z};
    }
    engine::Bounds all;
    for (engine::GameObject* go : engine::FindGameObjectsWithTag("Terrain"))
        for (engine::Collider* c : go->GetComponents<engine::Collider>()) all.Encapsulate(c->bounds());
    return all.empty ? glm::vec2(0.0f) : glm::vec2(all.center().x, all.center().z);
}

// The grid of the search is spaced by the building's colliders (the check then turns down the spots whose
// claimed ground is not clear).
std::optional<glm::vec3> NearestFreeSpot(glm::vec2 from, const engine::GameObject& model, const std::vector<glm::vec3>& anchors) {
    const PlacementCheck::Footprint footprint = PlacementCheck::FootprintOf({}, model);
    const float step = std::max(footprint.half.x, footprint.half.y) * 2.0f + 1.0f;
    constexpr int kRings = 60;
    SearchMemo& memo = Memo();
    if (!memo.Valid(from, step)) memo = SearchMemo{from, step, 0, {}};
    for (int ring = memo.firstOpenRing; ring <= kRings; ++ring) {
        std::optional<glm::vec3> best;
        float bestDistance = 0.0f;
        for (int i = -ring; i <= ring; ++i) {
            for (int j = -ring; j <= ring; ++j) {
                if (std::max(std::abs(i), std::abs(j)) != ring) continue;
                const glm::vec2 p = from + glm::vec2(static_cast<float>(i), static_cast<float>(j)) * step;
                const float d = glm::distance(p, from);
                if (best && d >= bestDistance) continue;
                if (const Try t = TryAt(model, anchors, p, 0.0f); t.ground && t.verdict.Free()) best = t.ground, bestDistance = d;
            }
        }
        if (best) {
            memo.firstOpenRing = ring;
            memo.seen.assign(GameManager::GameBuildings.begin(), GameManager::GameBuildings.end());
            return best;
        }
    }
    return std::nullopt;
}

// The refusal as the console says it: the build window's words, and the list index of a building in the way.
std::string Refusal(const PlacementCheck::Verdict& verdict) {
    std::string text = PlacementCheck::Reason(verdict);
    if (const engine::GameObject* go = verdict.blocker.Get())
        if (const PObject_Base* building = go->GetComponentInParent<PObject_Base>(true)) {
            const auto& list = GameManager::GameBuildings;
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].Get() == building) text += fmt::format(" (building {})", i);
        }
    return text;
}

void Spawn(const std::vector<std::string>& arguments, engine::ConsoleContext& ctx) {
    std::vector<std::string> args = arguments;
    const bool force = args.size() >= 2 && args.back() == "force";
    if (force) args.pop_back();
    Console::ExpectArgs(args, 1, 4, kSpawnUsage);
    if (args.size() == 2) throw ConsoleError{fmt::format("give both X and Z (usage: {})", kSpawnUsage)};
    if (force && args.size() < 3)
        throw ConsoleError{fmt::format("force needs a point: without one the spot is free anyway (usage: {})", kSpawnUsage)};
    engine::GameObject* model = nullptr;
    if (args[0].starts_with("Templates/")) {
        model = engine::Resources::LoadTemplate(args[0]);
        if (!model) throw ConsoleError{fmt::format("no template '{}'", Console::Shown(args[0]))};
    } else {
        auto* record = dynamic_cast<SO_Build*>(Catalog::Find(args[0]));
        if (!record) {
            throw ConsoleError{fmt::format("no building record named '{}' ({}help spawn lists them)", Console::Shown(args[0]),
                                           Console::DidYouMean(args[0], SpawnableRecords()))};
        }
        model = record->GetBuildTemplate();
        if (!model) throw ConsoleError{fmt::format("'{}' has no building template", args[0])};
    }

    engine::Physics::SyncTransforms();
    const std::vector<glm::vec3> anchors = PlacementCheck::AnchorsOf(*model);
    glm::vec3 position;
    float rotationY = 0.0f;
    if (args.size() >= 3) {
        const float x = Console::ParseFloat(args[1], "X");
        const float z = Console::ParseFloat(args[2], "Z");
        if (args.size() == 4) rotationY = std::fmod(Console::ParseFloat(args[3], "ROTATION_Y"), 360.0f);
        const Try spot = TryAt(*model, anchors, {x, z}, rotationY);
        if (!spot.ground) throw ConsoleError{fmt::format("no ground at {} {}", args[1], args[2])};
        if (!force && !spot.verdict.Free())
            throw ConsoleError{fmt::format("placement would refuse {} {}: {} (add force to place it anyway)", args[1], args[2],
                                           Refusal(spot.verdict))};
        position = *spot.ground;
    } else {
        const std::optional<glm::vec3> spot = NearestFreeSpot(ViewCentre(), *model, anchors);
        if (!spot) throw ConsoleError{"no free spot of open ground on this map"};
        position = *spot;
    }

    engine::GameObject* go = engine::Instantiate(model, position, engine::EulerToQuat({0.0f, rotationY, 0.0f}));
    auto* building = go->GetComponent<PObject_Base>();
    if (!building) {
        engine::DestroyImmediate(go);
        throw ConsoleError{fmt::format("the template of '{}' has no building component", args[0])};
    }
    // As a confirmed purchase: placed, enabled, listed, automatic repair when the record has it.
    if (auto* placement = go->GetComponent<PlaceableObject>()) {
        placement->Placed = true;
        placement->SetEnabled(false);
    }
    building->SetEnabled(true);
    GameManager::GameBuildings.emplace_back(building);
    if (auto* node = dynamic_cast<GenericEnergyTechnology*>(building)) node->EnableAutoRepair(true);
    // Its red areas hidden and remembered, as the build window's closing does (for this building only: a walk
    // of the whole scene per spawn would make many spawns cost the square of their number).
    for (AdjustRedMesh* area : go->GetComponentsInChildren<AdjustRedMesh>()) {
        GameManagerClasses::Redmesh.emplace_back(area);
        if (area->enabled() && !area->notFieldLimiter) area->gameObject()->SetActive(false);
    }
    engine::Physics::SyncTransforms();
    ctx.Print(fmt::format("spawned {} as building {} at {:.2f} {:.2f} {:.2f} ({})", args[0],
                          GameManager::GameBuildings.size() - 1, position.x, position.y, position.z,
                          go->transform().Path()));
}

}  // namespace

void RegisterCatalogCommands() {
    engine::Engine::RegisterStaticReset(ResetSearchMemo);
    Console::Register("spawn", kSpawnUsage,
                      "testing aid: a building of a catalog record (help spawn lists them), unpaid, listed as a purchase; "
                      "at world point X Z, refused where placement would refuse it unless the last word is force (for "
                      "benchmarks that need more buildings than the island holds); without a point, at the free spot "
                      "nearest the view's centre",
                      Spawn, SpawnDetails);
}
