// The save file with a big game: N buildings from the catalog's templates (both centrals, big
// transformers in a tree under each, small solar panels and wind turbines on their inputs), every link
// with its settled cable.
//
//   BM_SaveBuildFile/N   assembling the whole file in memory (what a save costs before the disk)
//   BM_SaveWrite/N       the same, written with the backup link and the atomic replacement (fsync)
//   BM_LoadApply/N       reading the file into its description and applying it: objects created, records
//                        read, cables and links restored (from a scene holding only the two centrals)
//   file_bytes           the file's size
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>

#include "catalog/Catalog.h"
#include "catalog/PlaceableObject.h"
#include "core/GameManager.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/RopeRenderer.h"
#include "input/TapOnObject.h"
#include "maps/LoadGame.h"
#include "persistence/SaveGameManager.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Resources.h"

using namespace engine;

namespace {

constexpr float kSpacing = 12.0f;

// A building on its map; next to `near` when given (a player links neighbours: cables of a few metres).
PObject_Base* Place(const std::string& record, int map, int slot, const PObject_Base* near = nullptr) {
    const GameObject* model = Resources::LoadTemplate("Templates/" + record);
    glm::vec3 at(static_cast<float>(slot % 64) * kSpacing, 0.0f,
                 static_cast<float>(slot / 64) * kSpacing + (map == 2 ? 2000.0f : 0.0f));
    if (near) {
        const float angle = static_cast<float>(slot) * 2.4f;
        at = near->transform().position() + glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * kSpacing;
    }
    GameObject* go = Instantiate(model, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto* building = go->GetComponent<PObject_Base>();
    if (auto* placement = go->GetComponent<PlaceableObject>()) {
        placement->Placed = true;
        placement->SetEnabled(false);
    }
    building->builtMapIndex = map;
    building->loadSaveGame = true;
    GameManager::GameBuildings.emplace_back(building);
    return building;
}

void Join(GenericEnergyTechnology* sender, GenericEnergyTechnology* receiver) {
    GameObject* cable = GenericEnergyTechnology::ConnectCable(sender->GetAvaliableOutput(), receiver->GetAvaliableInput(),
                                                              TapOnObject::DefaultPlugTemplate(),
                                                              TapOnObject::DefaultCableMaterial(), nullptr);
    sender->ConnectInputToOutput(receiver, cable);
    receiver->ConnectOutputToInput(sender, cable);
    if (auto* rope = cable->GetComponent<RopeRenderer>()) rope->PermanentlyFreezeRope();
}

// One map's network under its central (placed first: the game lists the centrals ahead of everything).
void Network(ElectricCentral* central, int map, int budget) {
    int slot = 1;
    const int transformers = std::max(1, (budget - 7 + 3) / 4);
    std::deque<GenericEnergyTechnology*> open{central};
    const auto freeInput = [&]() -> GenericEnergyTechnology* {
        while (!open.empty() && open.front()->GetAvaliableInputCount() == 0) open.pop_front();
        return open.empty() ? nullptr : open.front();
    };
    for (int i = 0; i < transformers && slot < budget; ++i) {
        GenericEnergyTechnology* into = freeInput();
        auto* t = static_cast<GenericEnergyTechnology*>(Place("Transformator_Big", map, slot++, into));
        t->EnsurePorts();
        Join(t, into);
        open.push_back(t);
    }
    for (int i = 0; slot < budget; ++i) {
        GenericEnergyTechnology* into = freeInput();
        if (!into) break;
        auto* p = static_cast<GenericEnergyTechnology*>(Place(i % 2 ? "Eolic_Small" : "Solar_Small", map, slot++, into));
        p->EnsurePorts();
        Join(p, into);
    }
}

void BuildGame(int buildings) {
    Engine::Reset();
    Catalog::Load();
    GameManager::CurrentMapIndex = 1;
    LoadGame::LoadingGame = false;
    auto* central1 = static_cast<ElectricCentral*>(Place("ElectricCentral", 1, 0));
    auto* central2 = static_cast<ElectricCentral*>(Place("ElectricCentral", 2, 0));
    Network(central1, 1, buildings / 2);
    Network(central2, 2, buildings - buildings / 2);
    Engine::Frame(1.0 / 60.0);
}

// A scene with only the two centrals, as the game scene stands before the save is applied.
void CentralsOnly() {
    Engine::Reset();
    Catalog::Load();
    GameManager::CurrentMapIndex = 1;
    Place("ElectricCentral", 1, 0);
    Place("ElectricCentral", 2, 0);
    Engine::Frame(1.0 / 60.0);
}

void BM_SaveBuildFile(benchmark::State& state) {
    BuildGame(static_cast<int>(state.range(0)));
    const std::vector<SO_Base*>& items = SaveGameManager::BuildingItems();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> file = SaveGameManager::BuildFile(items);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["buildings"] = static_cast<double>(GameManager::GameBuildings.size());
    size_t cables = 0, points = 0;
    for (GameObject* cable : FindGameObjectsWithTag("ElectricCable"))
        if (const auto* line = cable->GetComponent<LineRenderer>()) ++cables, points += line->points.size();
    state.counters["cables"] = static_cast<double>(cables);
    state.counters["cable_points"] = static_cast<double>(points);
    Engine::Reset();
}

void BM_SaveWrite(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "voltisle-save-bench";
    std::filesystem::create_directories(folder);
    DataFolder::SetPath(folder);
    BuildGame(static_cast<int>(state.range(0)));
    SaveGameManager::SafeToSaveGame = true;
    const std::vector<SO_Base*>& items = SaveGameManager::BuildingItems();
    for (auto _ : state)
        if (!SaveGameManager::SaveGame(items)) state.SkipWithError("the save failed");
    Engine::Reset();
    DataFolder::SetPath({});
    std::filesystem::remove_all(folder);
}

void BM_LoadApply(benchmark::State& state) {
    BuildGame(static_cast<int>(state.range(0)));
    const std::vector<SO_Base*>& items = SaveGameManager::BuildingItems();
    const std::vector<uint8_t> file = SaveGameManager::BuildFile(items);
    const size_t expected = GameManager::GameBuildings.size();
    for (auto _ : state) {
        CentralsOnly();
        const auto start = std::chrono::steady_clock::now();
        try {
            const SaveSchema schema = SaveGameManager::CurrentSchema(items);
            const SaveFile parsed = ParseSaveFile(file, schema, false);
            const std::vector<uint8_t> payload(file.begin() + 4, file.end());
            SaveGameManager::Apply(parsed, payload, items, nullptr);
        } catch (const SaveFileError& e) {
            state.SkipWithError(e.what());
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (GameManager::GameBuildings.size() != expected) state.SkipWithError("not every building came back");
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    Engine::Reset();
}

BENCHMARK(BM_SaveBuildFile)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWrite)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadApply)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
