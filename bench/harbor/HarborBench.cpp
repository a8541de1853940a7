// What the harbor and the cargo ship cost a frame while nothing moves: the island booted headless, the
// quay holding its whole room of containers (the small harbor's 14, filled as a delivery fills it), no
// order, the ship waiting out of sight.
//
//   BM_HarborIdleWork        the harbor's class-wide update, the harbor object's and the ship object's
//                            updates, one of each an iteration (what they add to a frame)
//   BM_IslandFrame/0         one whole headless frame of the island with the harbor and the ship
//   BM_IslandFrame/1         the same frame with both objects switched off: the difference is their cost
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <sstream>

#include "app/Headless.h"
#include "harbor/Navio.h"
#include "harbor/Porto.h"
#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/SceneServices.h"
#include "support/TutorialDone.h"

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60.0;

// The island with a full quay and a resting ship; null when the game did not boot.
Porto* BootWithFullQuay() {
    Engine::Reset();
    UseScratchFolders("voltisle-harbor-bench");
    std::ostringstream out;
    if (!BootHeadless(out, kStep)) return nullptr;
    HeadlessContext ctx(out, kStep);
    bool ok = true;
    const auto fail = [&](std::string_view) { ok = false; };
    Porto* harbor = SceneService<Porto>::Get();
    if (!harbor) return nullptr;
    Console::Execute(fmt::format("set fuel oil {}", harbor->GetHarborMaxCapacity() * Porto::containerCapacity[1]), ctx, fail);
    Console::Execute("seconds 2", ctx, fail);
    return ok && !Navio::isMoving ? harbor : nullptr;
}

void BM_HarborIdleWork(benchmark::State& state) {
    Porto* harbor = BootWithFullQuay();
    Navio* ship = FindObjectOfType<Navio>(true);
    if (!harbor || !ship) return state.SkipWithError("the island did not boot with its harbor and ship");
    for (auto _ : state) {
        Porto::HarborStaticUpdate();
        harbor->Update();
        ship->Update();
    }
    state.counters["containers"] = Porto::GetCurrentContainerCount();
    Engine::Reset();
}
BENCHMARK(BM_HarborIdleWork)->Unit(benchmark::kNanosecond);

void BM_IslandFrame(benchmark::State& state) {
    Porto* harbor = BootWithFullQuay();
    Navio* ship = FindObjectOfType<Navio>(true);
    if (!harbor || !ship) return state.SkipWithError("the island did not boot with its harbor and ship");
    if (state.range(0) == 1) {
        harbor->gameObject()->SetActive(false);
        ship->gameObject()->SetActive(false);
    }
    for (int i = 0; i < 60; ++i) Engine::Frame(kStep);  // settle
    for (auto _ : state) Engine::Frame(kStep);
    Engine::Reset();
}
BENCHMARK(BM_IslandFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
