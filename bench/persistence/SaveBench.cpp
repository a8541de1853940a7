// The save file with a big game: N buildings from the catalog's templates (both centrals, big
// transformers in a tree under each, small solar panels and wind turbines on their inputs), every link
// with its settled cable.
//
//   BM_SaveBuildFile/N   assembling the whole file in memory (what a save costs before the disk)
//   BM_SaveWrite/N       the same, written with the backup link and the atomic replacement (fsync)
//   BM_LoadApply/N       reading the file into its description and applying it: objects created, records
//                        read, cables and links restored (from a scene holding only the two centrals and
//                        the object the buildings go under)
//   BM_LoadFirstFrame/N  the frame after that: every loaded building starts, the colliders enter the
//                        physics world
//   file_bytes           the file's size
#include <benchmark/benchmark.h>

#include <chrono>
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
#include "support/BenchNetwork.h"

using namespace engine;

namespace {


void BuildGame(int buildings) {
    Engine::Reset();
    Catalog::Load();
    GameManager::CurrentMapIndex = 1;
    LoadGame::LoadingGame = false;
    auto* central1 = static_cast<ElectricCentral*>(benchnet::Place("ElectricCentral", 1, 0));
    auto* central2 = static_cast<ElectricCentral*>(benchnet::Place("ElectricCentral", 2, 0));
    benchnet::Network(central1, 1, buildings / 2, true);
    benchnet::Network(central2, 2, buildings - buildings / 2, true);
    Engine::Frame(1.0 / 60.0);
}

// A scene with only the two centrals, as the game scene stands before the save is applied; the object
// the loaded buildings go under.
Transform* CentralsOnly() {
    Engine::Reset();
    Catalog::Load();
    GameManager::CurrentMapIndex = 1;
    benchnet::Place("ElectricCentral", 1, 0);
    benchnet::Place("ElectricCentral", 2, 0);
    GameObject* buildings = GameObject::Create("Buildings");
    Engine::Frame(1.0 / 60.0);
    return &buildings->transform();
}

// Reads and applies the file; false (and the benchmark skipped) when it does not load.
bool Load(benchmark::State& state, const std::vector<uint8_t>& file, const std::vector<SO_Base*>& items,
          Transform* buildings) {
    try {
        const SaveSchema schema = SaveGameManager::CurrentSchema(items);
        const SaveFile parsed = ParseSaveFile(file, schema, false);
        const std::vector<uint8_t> payload(file.begin() + 4, file.end());
        SaveGameManager::Apply(parsed, payload, items, buildings);
        return true;
    } catch (const SaveFileError& e) {
        state.SkipWithError(e.what());
        return false;
    }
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
        Transform* buildings = CentralsOnly();
        const auto start = std::chrono::steady_clock::now();
        if (!Load(state, file, items, buildings)) break;
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (GameManager::GameBuildings.size() != expected) state.SkipWithError("not every building came back");
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    Engine::Reset();
}

void BM_LoadFirstFrame(benchmark::State& state) {
    BuildGame(static_cast<int>(state.range(0)));
    const std::vector<SO_Base*>& items = SaveGameManager::BuildingItems();
    const std::vector<uint8_t> file = SaveGameManager::BuildFile(items);
    for (auto _ : state) {
        if (!Load(state, file, items, CentralsOnly())) break;
        const auto start = std::chrono::steady_clock::now();
        Engine::Frame(1.0 / 60.0);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    Engine::Reset();
}

BENCHMARK(BM_SaveBuildFile)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWrite)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadApply)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_LoadFirstFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
