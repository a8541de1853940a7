// The whole game headless, as a long unattended run plays it: booted past the loading screen, then N
// buildings spawned on the island through the console (a grid of 40 columns 9 apart around the view's
// centre, forced spots, no links; six records in turn: solar panels, wind turbines, a transformer and a
// steam turbine, every energy building with its loop hum), then frame after frame at the headless step.
// Nothing draws and no sound device listens: the rotors, smoke, hums and port icons cost nothing here.
//
//   BM_HeadlessIsland/N       one frame with N buildings
//   sim_seconds_per_second    simulated seconds per wall-clock second (target: 1,500 at N = 1000)
//   per_building              wall time of one frame divided by N (target: flat from 250 to 5,000 buildings,
//                             at most 1.3 times as much at 5,000 as at 250)
//   BM_HeadlessIslandAllLooks/N  the same with the savings off (looks worked out as if every frame were drawn)
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/Headless.h"
#include "core/GameManager.h"
#include "platform/Console.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Presentation.h"
#include "platform/Settings.h"

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60.0;
const char* const kRecords[] = {"Solar_Small", "Eolic_Small", "Transformator_Small", "Solar_Medium", "Eolic_Medium", "Steam_Medium"};

std::filesystem::path ScratchFolder() {
    return std::filesystem::temp_directory_path() / fmt::format("voltisle-headless-bench-{}", getpid());
}

bool BootIsland(int buildings) {
    Engine::Reset();
    // Scratch folders: no saved game of the player is loaded, none is written. Emptied for every size: the
    // game saves as it runs, and a save left by the size before would load its buildings beside these.
    const auto scratch = ScratchFolder();
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "config");
    std::filesystem::create_directories(scratch / "data");
    Settings::SetFolder(scratch / "config");
    DataFolder::SetPath(scratch / "data");
    std::ostringstream out;
    if (!BootHeadless(out, kStep)) return false;
    HeadlessContext ctx(out, kStep);
    bool ok = true;
    const auto fail = [&](std::string_view) { ok = false; };
    for (int i = 0; i < buildings && ok; ++i) {
        const float x = 56.5f + 9.0f * static_cast<float>(i % 40);
        const float z = 121.0f + 9.0f * static_cast<float>(i / 40);
        Console::Execute(fmt::format("spawn {} {} {} force", kRecords[i % 6], x, z), ctx, fail);
    }
    // Ten seconds in: every building started, its sounds playing, the tick routine under way.
    if (ok) Console::Execute("seconds 10", ctx, fail);
    return ok;
}

void Run(benchmark::State& state, bool savings) {
    const int n = static_cast<int>(state.range(0));
    Presentation::SetSavings(savings);
    if (!BootIsland(n)) {
        Presentation::SetSavings(true);
        return state.SkipWithError("the game did not boot or a spawn failed");
    }
    const size_t before = GameManager::GameBuildings.size();
    if (before < static_cast<size_t>(n) || before > static_cast<size_t>(n) + 10) {
        Engine::Reset();
        Presentation::SetSavings(true);
        return state.SkipWithError("the island holds other buildings than the ones spawned");
    }
    for (auto _ : state) Engine::Frame(kStep);
    state.counters["buildings"] = static_cast<double>(before);
    state.counters["per_building"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["sim_seconds_per_second"] = benchmark::Counter(kStep, benchmark::Counter::kIsIterationInvariantRate);
    Engine::Reset();
    Presentation::SetSavings(true);
    std::error_code ignored;
    std::filesystem::remove_all(ScratchFolder(), ignored);
}

void BM_HeadlessIsland(benchmark::State& state) { Run(state, true); }
void BM_HeadlessIslandAllLooks(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_HeadlessIsland)->Arg(250)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->Iterations(6000);
BENCHMARK(BM_HeadlessIslandAllLooks)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
