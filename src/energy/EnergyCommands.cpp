// Console commands of the energy network (testing aids that act as a player would, without paying):
//   spawn RECORD [X Z [ROTATION_Y]] [force]
//                                    a building of that catalog record on the ground at (X, Z), on the map on
//                                    screen, listed as a confirmed purchase lists it; a spot that placement
//                                    would refuse (water under it, another building on it) is refused with the
//                                    reason unless the last word is `force`; without a point, at the nearest
//                                    free spot of open land to the centre of the view
//                                    (RECORD may also be a template path, "Templates/Harbor",
//                                    "Templates/Tree_Pine", for the objects that no record buys)
//   link A B                         an output port of building A to an input port of building B (indices in
//                                    GameManager::GameBuildings), through the connection taps' checks
//   unlink A B                       breaks a link between A and B
//   destroy A                        destroys building A (not an electric central: centrals belong to the map)
//   ticks N                          advances until N more full ticks of the economy have ended: the state read
//                                    right after sits between two ticks (after a sale phase, before the next
//                                    production phase)
//   repair A                         the building panel's repair button on building A: switches automatic
//                                    repair when its record has it unlocked, else repairs 5 health for 5 % of
//                                    the price
//   sell A                           the panel's sell button on central A: sells everything waiting in it
#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "catalog/AdjustRedMesh.h"
#include "catalog/Catalog.h"
#include "catalog/PlaceableObject.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/EnergyLinks.h"
#include "energy/EnergyRegistration.h"
#include "energy/GenericEnergyTechnology.h"
#include "platform/Camera.h"
#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/ui/Text.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;

constexpr const char* kSpawnUsage = "spawn RECORD [X Z [ROTATION_Y]] [force]";
constexpr const char* kIndexMeaning = "A and B are indices in the building list of `state` (0 and 1 are the centrals)";
constexpr float kWaterLevel = 0.3f;  // land must stand above the sea surface (height 0) by this much

PObject_Base* BuildingAt(const std::string& text) {
    const long long index = Console::ParseInteger(text, "building index");
    const auto& list = GameManager::GameBuildings;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw ConsoleError{fmt::format("no building {} (the list has {})", Console::Shown(text), list.size())};
    PObject_Base* building = list[static_cast<size_t>(index)].Get();
    // One destroyed by an earlier command of this frame goes at the frame's end: it is gone already.
    if (!building || building->gameObject()->IsBeingDestroyed())
        throw ConsoleError{fmt::format("building {} no longer exists", Console::Shown(text))};
    return building;
}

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

// The surface straight below (x, z): the highest hit among terrain and water, and whether it is land.
struct Ground {
    glm::vec3 point;
    bool land;
};
std::optional<Ground> GroundAt(float x, float z) {
    const engine::Ray down({x, 500.0f, z}, {0.0f, -1.0f, 0.0f});
    std::optional<Ground> terrain, water;
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(down)) {
        const engine::GameObject* go = hit.gameObject();
        if (!go) continue;
        if (!terrain && go->CompareTag("Terrain")) terrain = Ground{hit.point, true};
        if (!water && (go->CompareTag("Ocean") || go->CompareTag("River"))) water = Ground{hit.point, false};
    }
    if (!terrain) return water;
    const bool dry = terrain->point.y > kWaterLevel && (!water || terrain->point.y > water->point.y + kWaterLevel);
    return Ground{terrain->point, dry};
}

// Half the building's extent on the ground (x, z), from the box colliders of the template's root.
glm::vec2 Footprint(const engine::GameObject* model) {
    glm::vec2 half(0.0f);
    const glm::vec3 scale = model->transform().localScale();
    for (const engine::BoxCollider* box : model->GetComponents<engine::BoxCollider>()) {
        const glm::vec3 c = box->center() * scale;
        const glm::vec3 s = box->size() * glm::abs(scale) * 0.5f;
        half = glm::max(half, glm::vec2(std::fabs(c.x) + s.x, std::fabs(c.z) + s.z));
    }
    return half == glm::vec2(0.0f) ? glm::vec2(1.5f) : half;
}

// The index in the building list of the building a collider belongs to; -1 for another placeable object.
long long ListIndexOf(const engine::GameObject* go) {
    const PObject_Base* building = go->GetComponentInParent<PObject_Base>(true);
    const auto& list = GameManager::GameBuildings;
    for (size_t i = 0; i < list.size(); ++i)
        if (building && list[i].Get() == building) return static_cast<long long>(i);
    return -1;
}

// Why placement would refuse a building of footprint `half` (turned by rotationY degrees) at `centre`, or
// nothing when it would take it: placement wants dry land under the whole footprint and no other building
// or placeable object on it.
std::optional<std::string> SpotProblem(glm::vec2 centre, glm::vec2 half, float rotationY) {
    const float a = glm::radians(rotationY);
    const float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    // The turned footprint's extent along x and z.
    const glm::vec2 extent(half.x * c + half.y * s, half.x * s + half.y * c);
    for (const glm::vec2 corner : {glm::vec2(0.0f), glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
        const glm::vec2 p = centre + corner * extent;
        const std::optional<Ground> g = GroundAt(p.x, p.y);
        if (!g) return fmt::format("there is no ground at {:.1f} {:.1f} (off the map)", p.x, p.y);
        if (!g->land)
            return corner == glm::vec2(0.0f) ? fmt::format("the spot is under water")
                                             : fmt::format("part of the footprint is over water (at {:.1f} {:.1f})", p.x, p.y);
    }
    const std::optional<Ground> g = GroundAt(centre.x, centre.y);
    const glm::vec3 boxCentre(centre.x, g->point.y + 10.0f, centre.y);
    for (engine::Collider* collider : engine::Physics::OverlapBox(boxCentre, glm::vec3(extent.x + 0.5f, 15.0f, extent.y + 0.5f))) {
        const engine::GameObject* go = collider->gameObject();
        if (!go->CompareTag("PlaceableObject") && !go->GetComponentInParent<PObject_Base>(true)) continue;
        const long long index = ListIndexOf(go);
        if (index >= 0)
            return fmt::format("the spot is taken by building {} ({})", index,
                               GameManager::GameBuildings[static_cast<size_t>(index)]->gameObject()->name());
        return fmt::format("the spot is taken by '{}'", go->transform().Path());
    }
    return std::nullopt;
}

bool IsBuildingHit(const engine::RaycastHit& hit) {
    const engine::GameObject* go = hit.gameObject();
    return go && (go->CompareTag("PlaceableObject") || go->GetComponentInParent<PObject_Base>(true));
}

// Land straight below p and no building (nor any other placeable object) on the vertical line there.
bool FreeLandAt(glm::vec2 p) {
    const engine::Ray down({p.x, 500.0f, p.y}, {0.0f, -1.0f, 0.0f});
    std::optional<glm::vec3> terrain, water;
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(down)) {
        if (IsBuildingHit(hit)) return false;
        const engine::GameObject* go = hit.gameObject();
        if (!go) continue;
        if (!terrain && go->CompareTag("Terrain")) terrain = hit.point;
        if (!water && (go->CompareTag("Ocean") || go->CompareTag("River"))) water = hit.point;
    }
    return terrain && terrain->y > kWaterLevel && (!water || terrain->y > water->y + kWaterLevel);
}

// No building within the footprint (and half a unit around it), and land under all of it. The cheap tests
// go first: one vertical ray at the centre turns down most taken spots (spawned buildings stand on the
// search grid), the corners the coast. A box over the footprint then finds any building standing between
// the rays; it starts just above the ground, so that it does not rub against the terrain's triangles.
bool FreeSpot(glm::vec2 centre, glm::vec2 half) {
    if (!FreeLandAt(centre)) return false;
    for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)})
        if (!FreeLandAt(centre + corner * half)) return false;
    const std::optional<Ground> g = GroundAt(centre.x, centre.y);
    constexpr float kHalfHeight = 15.0f, kClearance = 0.3f;
    const glm::vec3 boxCentre(centre.x, g->point.y + kClearance + kHalfHeight, centre.y);
    for (engine::Collider* c : engine::Physics::OverlapBox(boxCentre, glm::vec3(half.x + 0.5f, kHalfHeight, half.y + 0.5f))) {
        const engine::GameObject* go = c->gameObject();
        if (go->CompareTag("PlaceableObject") || go->GetComponentInParent<PObject_Base>(true)) return false;
    }
    return true;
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

std::optional<glm::vec2> NearestFreeSpot(glm::vec2 from, glm::vec2 half) {
    const float step = std::max(half.x, half.y) * 2.0f + 1.0f;
    constexpr int kRings = 60;
    SearchMemo& memo = Memo();
    if (!memo.Valid(from, step)) memo = SearchMemo{from, step, 0, {}};
    for (int ring = memo.firstOpenRing; ring <= kRings; ++ring) {
        std::optional<glm::vec2> best;
        float bestDistance = 0.0f;
        for (int i = -ring; i <= ring; ++i) {
            for (int j = -ring; j <= ring; ++j) {
                if (std::max(std::abs(i), std::abs(j)) != ring) continue;
                const glm::vec2 p = from + glm::vec2(static_cast<float>(i), static_cast<float>(j)) * step;
                const float d = glm::distance(p, from);
                if (best && d >= bestDistance) continue;
                if (FreeSpot(p, half)) best = p, bestDistance = d;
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
    glm::vec3 position;
    float rotationY = 0.0f;
    if (args.size() >= 3) {
        const float x = Console::ParseFloat(args[1], "X");
        const float z = Console::ParseFloat(args[2], "Z");
        if (args.size() == 4) rotationY = std::fmod(Console::ParseFloat(args[3], "ROTATION_Y"), 360.0f);
        const std::optional<Ground> g = GroundAt(x, z);
        if (!g) throw ConsoleError{fmt::format("no ground at {} {}", args[1], args[2])};
        if (!force)
            if (const std::optional<std::string> problem = SpotProblem({x, z}, Footprint(model), rotationY))
                throw ConsoleError{fmt::format("placement would refuse {} {}: {} (add force to place it anyway)", args[1],
                                               args[2], *problem)};
        position = g->point;
    } else {
        const std::optional<glm::vec2> spot = NearestFreeSpot(ViewCentre(), Footprint(model));
        if (!spot) throw ConsoleError{"no free spot of open ground on this map"};
        position = GroundAt(spot->x, spot->y)->point;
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

void Link(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 2, 2, "link A B");
    PObject_Base* a = BuildingAt(args[0]);
    PObject_Base* b = BuildingAt(args[1]);
    const EnergyLinks::Result r = EnergyLinks::Connect(a, b, false);
    if (r.connected) {
        ctx.Print(fmt::format("linked {} to {} with cable {}", args[0], args[1], r.cable->name()));
        return;
    }
    if (!r.silentReason.empty()) throw ConsoleError{fmt::format("cannot link {} to {}: {}", args[0], args[1], r.silentReason)};
    // The alerts are the notification texts, rich-text markup and all: the console shows what the banner reads.
    for (const std::string& alert : r.alerts) ctx.Print("refused: " + engine::PlainText(alert));
}

void Unlink(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 2, 2, "unlink A B");
    if (!EnergyLinks::Disconnect(BuildingAt(args[0]), BuildingAt(args[1])))
        throw ConsoleError{fmt::format("buildings {} and {} are not linked", args[0], args[1])};
    ctx.Print(fmt::format("unlinked {} and {}", args[0], args[1]));
}

void DestroyBuilding(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 1, "destroy A");
    PObject_Base* building = BuildingAt(args[0]);
    if (dynamic_cast<ElectricCentral*>(building))
        throw ConsoleError{fmt::format("building {} is an electric central: centrals belong to the map and are never "
                                       "destroyed", args[0])};
    engine::Destroy(building->gameObject());
    ctx.Print(fmt::format("destroyed {}", args[0]));
}

void Ticks(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 1, "ticks N");
    constexpr long long kMost = 1'000'000;
    const long long n = Console::ParseInteger(args[0], "N");
    if (n < 0 || n > kMost) throw ConsoleError{fmt::format("N must be from 0 to {}, got '{}'", kMost, Console::Shown(args[0]))};
    const uint64_t start = GameManager::completedTicks;
    const uint64_t target = start + static_cast<uint64_t>(n);
    // A tick: a frame per listed building in each of three phases and three waits of 0.33 s (the first also
    // waits a second). Twice that leaves room for buildings bought meanwhile.
    const double step = ctx.StepSeconds() > 0.0 ? ctx.StepSeconds() : 1.0 / 60.0;
    const long long perTick = 3 * (static_cast<long long>(GameManager::GameBuildings.size()) + 2) +
                              static_cast<long long>(std::ceil(1.2 / step)) + 3;
    const long long limit = (n + 1) * perTick * 2 + static_cast<long long>(std::ceil(1.5 / step));
    // As frames and seconds: one command runs at most Console::kMostFrames frames (a tick takes about perTick).
    if (n * perTick > Console::kMostFrames)
        throw ConsoleError{fmt::format("{} ticks of about {} frames each are more than one command runs ({} frames); "
                                       "at most {} ticks now, split longer runs",
                                       n, perTick, Console::kMostFrames, Console::kMostFrames / perTick)};
    if (!ctx.RunUntil([target] { return GameManager::completedTicks >= target; }, limit))
        throw ConsoleError{fmt::format("{} of {} ticks ended in {} frames (is the game still loading?)",
                                       GameManager::completedTicks - start, n, limit)};
    ctx.Print(fmt::format("{} ticks ended (frame {})", n, engine::Time::frameCount()));
}

void Repair(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 1, "repair A");
    auto* node = dynamic_cast<GenericEnergyTechnology*>(BuildingAt(args[0]));
    if (!node || dynamic_cast<ElectricCentral*>(node))
        throw ConsoleError{fmt::format("building {} cannot be repaired", args[0])};
    if (const SO_Build* record = node->BuildRecord(); record && record->GetAutoRepair()) {
        node->EnableAutoRepair(!node->IsAutoRepairEnabled());
        ctx.Print(fmt::format("automatic repair of {} {}", args[0], node->IsAutoRepairEnabled() ? "on" : "off"));
        return;
    }
    if (node->RepairForMoney())
        ctx.Print(fmt::format("repaired {}: health {}", args[0], node->Health));
    else
        ctx.Print(fmt::format("not repaired {}: health {}, price {}", args[0], node->Health, node->GetRepairPrice()));
}

void Sell(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 1, "sell A");
    auto* central = dynamic_cast<ElectricCentral*>(BuildingAt(args[0]));
    if (!central) throw ConsoleError{fmt::format("building {} is not an electric central", args[0])};
    const float waiting = central->EnergyReceived;
    if (central->SellAllEnergy()) GameManagerClasses::PlayMoneySound();
    ctx.Print(fmt::format("sold {}", waiting));
}

}  // namespace

void RegisterEnergyCommands() {
    engine::Engine::RegisterStaticReset(ResetSearchMemo);
    Console::Register("spawn", kSpawnUsage,
                      "testing aid: a building of a catalog record (help spawn lists them), unpaid, listed as a purchase; "
                      "at world point X Z, refused where placement would refuse it unless the last word is force (for "
                      "benchmarks that need more buildings than the island holds); without a point, at the free spot "
                      "nearest the view's centre",
                      Spawn, SpawnDetails);
    Console::Register("link", "link A B",
                      fmt::format("testing aid: a cable from an output port of A to an input port of B, as connection "
                                  "mode lays it; {}", kIndexMeaning),
                      Link);
    Console::Register("unlink", "unlink A B", fmt::format("testing aid: removes the cable between A and B; {}", kIndexMeaning),
                      Unlink);
    Console::Register("destroy", "destroy A",
                      "testing aid: destroys building A (an index in the building list of `state`); electric centrals "
                      "belong to the map and are refused",
                      DestroyBuilding);
    Console::Register("ticks", "ticks N",
                      fmt::format("advances until N more economy ticks (production, transport, sale; about 1 s and "
                                  "3 frames a building each) have ended, as many as {} frames allow",
                                  Console::kMostFrames),
                      Ticks);
    Console::Register("repair", "repair A",
                      "the building panel's repair button on building A (an index in the building list of `state`)",
                      Repair);
    Console::Register("sell", "sell A",
                      "the panel's sell button on electric central A (an index in the building list of `state`)", Sell);
}
