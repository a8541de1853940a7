// Console commands of the energy network (testing aids that act as a player would, without paying):
//   spawn RECORD [X Z [ROTATION_Y]]  a building of that catalog record on the ground at (X, Z), on the map on
//                                    screen, listed as a confirmed purchase lists it; without a point, at the
//                                    nearest free spot of open land to the centre of the view. RECORD may
//                                    also be a template path ("Templates/Harbor", "Templates/Tree_Pine") for
//                                    the objects that no record buys
//   link A B                         an output port of building A to an input port of building B (indices in
//                                    GameManager::GameBuildings), through the connection taps' checks
//   unlink A B                       breaks a link between A and B
//   destroy A                        destroys building A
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
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "platform/Time.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;

constexpr const char* kSpawnUsage = "spawn RECORD [X Z [ROTATION_Y]]";
constexpr float kWaterLevel = 0.3f;  // land must stand above the sea surface (height 0) by this much

PObject_Base* BuildingAt(const std::string& text) {
    const long long index = Console::ParseInteger(text, "building index");
    const auto& list = GameManager::GameBuildings;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw ConsoleError{fmt::format("no building {} (the list has {})", text, list.size())};
    PObject_Base* building = list[static_cast<size_t>(index)].Get();
    if (!building) throw ConsoleError{fmt::format("building {} no longer exists", text)};
    return building;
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

// No building (nor any other placeable object) within the footprint, and land under all of it.
bool FreeSpot(glm::vec2 centre, glm::vec2 half) {
    for (const glm::vec2 corner : {glm::vec2(0.0f), glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
        const glm::vec2 p = centre + corner * half;
        const std::optional<Ground> g = GroundAt(p.x, p.y);
        if (!g || !g->land) return false;
    }
    const std::optional<Ground> g = GroundAt(centre.x, centre.y);
    const glm::vec3 boxCentre(centre.x, g->point.y + 10.0f, centre.y);
    for (engine::Collider* c : engine::Physics::OverlapBox(boxCentre, glm::vec3(half.x + 0.5f, 15.0f, half.y + 0.5f))) {
        const engine::GameObject* go = c->gameObject();
        if (go->CompareTag("PlaceableObject") || go->GetComponentInParent<PObject_Base>(true)) return false;
    }
    return true;
}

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
    for (int ring = 0; ring <= kRings; ++ring) {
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
        if (best) return best;
    }
    return std::nullopt;
}

void Spawn(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 4, kSpawnUsage);
    if (args.size() == 2) throw ConsoleError{fmt::format("give both X and Z (usage: {})", kSpawnUsage)};
    engine::GameObject* model = nullptr;
    if (args[0].starts_with("Templates/")) {
        model = engine::Resources::LoadTemplate(args[0]);
        if (!model) throw ConsoleError{fmt::format("no template '{}'", args[0])};
    } else {
        auto* record = dynamic_cast<SO_Build*>(Catalog::Find(args[0]));
        if (!record) throw ConsoleError{fmt::format("no building record named '{}'", args[0])};
        model = record->GetBuildTemplate();
        if (!model) throw ConsoleError{fmt::format("'{}' has no building template", args[0])};
    }

    engine::Physics::SyncTransforms();
    glm::vec3 position;
    float rotationY = 0.0f;
    if (args.size() >= 3) {
        const float x = static_cast<float>(Console::ParseNumber(args[1], "X"));
        const float z = static_cast<float>(Console::ParseNumber(args[2], "Z"));
        if (args.size() == 4) rotationY = static_cast<float>(Console::ParseNumber(args[3], "ROTATION_Y"));
        const std::optional<Ground> g = GroundAt(x, z);
        if (!g) throw ConsoleError{fmt::format("no ground at {} {}", args[1], args[2])};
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
    GameManagerClasses::ActiveRedMesh(false);  // as the build window does when it closes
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
    for (const std::string& alert : r.alerts) ctx.Print("refused: " + alert);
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
    engine::Destroy(building->gameObject());
    ctx.Print(fmt::format("destroyed {}", args[0]));
}

void Ticks(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 1, "ticks N");
    constexpr long long kMost = 1'000'000;
    const long long n = Console::ParseInteger(args[0], "N");
    if (n < 0 || n > kMost) throw ConsoleError{fmt::format("N must be from 0 to {}, got '{}'", kMost, args[0])};
    const uint64_t start = GameManager::completedTicks;
    const uint64_t target = start + static_cast<uint64_t>(n);
    // A tick: a frame per listed building in each of three phases and three waits of 0.33 s (the first also
    // waits a second). Twice that leaves room for buildings bought meanwhile.
    const double step = ctx.StepSeconds() > 0.0 ? ctx.StepSeconds() : 1.0 / 60.0;
    const long long perTick = 3 * (static_cast<long long>(GameManager::GameBuildings.size()) + 2) +
                              static_cast<long long>(std::ceil(1.2 / step)) + 3;
    const long long limit = (n + 1) * perTick * 2 + static_cast<long long>(std::ceil(1.5 / step));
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
    Console::Register("spawn", kSpawnUsage, Spawn);
    Console::Register("link", "link A B", Link);
    Console::Register("unlink", "unlink A B", Unlink);
    Console::Register("destroy", "destroy A", DestroyBuilding);
    Console::Register("ticks", "ticks N", Ticks);
    Console::Register("repair", "repair A", Repair);
    Console::Register("sell", "sell A", Sell);
}
