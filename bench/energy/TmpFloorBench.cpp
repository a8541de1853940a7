/*
 * Measures what a frame of a large game still costs as components are switched off before timing:
 * mode 0 leaves them on, 1 disables the buildings, and 2 also disables the RodaAroda components,
 * so the differences show each group's share.
 */
#include <benchmark/benchmark.h>
#include "core/GameManager.h"
#include "energy/PObject_Base.h"
#include "energy/RodaAroda.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
namespace econbench { void BuildGameForFloor(int n, bool hum); }
namespace {
void BM_Floor(benchmark::State& state) {
    econbench::BuildGameForFloor(1000, false);
    const int mode = static_cast<int>(state.range(0));
    for (auto& r : GameManager::GameBuildings) if (auto* b = r.Get()) { if (mode >= 1) b->SetEnabled(false); }
    if (mode >= 2) for (auto* r : engine::FindObjectsOfType<RodaAroda>()) r->SetEnabled(false);
    for (auto _ : state) engine::Engine::Frame(1.0 / 60.0);
    engine::Engine::Reset();
}
BENCHMARK(BM_Floor)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Iterations(20000);
}
