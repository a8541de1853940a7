// The build menu and placement in the booted game (island and game scenes, headless):
//
//   BM_PlacementDragStep    one step of a dragged building (ground under the finger, the anchor test, the
//                           look, the move) with 500 buildings standing around it (target: under 200 µs)
//   BM_OpenBuildingList     the building list with every catalog record: the window opens, its entries are
//                           made and refreshed, the list is laid out and hit-tested once (target: under 5 ms)
//   BM_Spawn1000            1,000 `spawn` commands without a point (each finds the nearest free spot to
//                           the view's centre; target: under a second in all)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/GameBoot.h"
#include "support/TutorialDone.h"
#include "app/Headless.h"
#include "catalog/Catalog.h"
#include "catalog/PlaceableObject.h"
#include "catalog/SO_UI_Root.h"
#include "core/GameManager.h"
#include "energy/PObject_Base.h"
#include "maps/PurchaseField.h"
#include "platform/SceneServices.h"
#include "platform/Camera.h"
#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/WidgetList.h"
#include "ui/WindowManager.h"

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60.0;

class Quiet final : public ConsoleContext {
public:
    void Print(std::string_view) override {}
    void RunFrames(long long n) override {
        for (long long i = 0; i < n; ++i) Engine::Frame(kStep);
    }
    bool RunUntil(const std::function<bool()>& p, long long maxFrames) override {
        for (long long i = 0; i < maxFrames && !p(); ++i) Engine::Frame(kStep);
        return p();
    }
};

void Run(Quiet& ctx, const std::string& line) {
    Console::Execute(line, ctx, [](std::string_view e) { fprintf(stderr, "%.*s\n", static_cast<int>(e.size()), e.data()); });
}

bool Boot() {
    Engine::Reset();
    UseScratchFolders("voltisle_build_menu_bench");
    StartWithTutorialDone();
    if (!BootGame()) return false;
    // Past the loading screen: the map and the game scene stand, the save is applied.
    Engine::Frame(kStep);
    for (int i = 0; i < 60 * 30 && GameLoading(); ++i) Engine::Frame(kStep);
    return !GameLoading();
}

void BM_PlacementDragStep(benchmark::State& state) {
    Quiet ctx;
    if (!Boot()) return state.SkipWithError("the game did not start");
    // The whole island bought, as in a long game: the standing buildings spread beyond the start land.
    GameManager::Money = 1e9;
    if (PurchaseField* land = SceneService<PurchaseField>::Get())
        for (int i = 0; i < land->PlotCount(); ++i) land->BuyTerrain(i);
    const int standing = static_cast<int>(state.range(0));
    for (int i = 0; i < standing; ++i) Run(ctx, "spawn Solar_Small");
    SO_UI_Root* list = SO_UI_Root::Find(0);
    FindObjectOfType<WindowManager>()->Display(0);  // the list starts when its window first shows
    Engine::Frame(kStep);
    GameManager::Money = 1e9f;
    list->PurchaseItem(0);
    PObject_Base* building = list->BuildReference.Get();
    if (!building) return state.SkipWithError("no building in placement");
    auto* placement = building->GetComponent<PlaceableObject>();
    placement->Initialise();
    placement->MousePressed = true;
    Engine::Frame(kStep);
    // Back and forth between a free spot and a taken one among the standing buildings (a free spot runs
    // the whole anchor test, a taken one stops at the first anchor that touches a building).
    const Camera* camera = Camera::main();
    glm::vec2 points[2] = {{-1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (int y = 100; y < camera->pixelHeight() - 100 && (points[0].x < 0.0f || points[1].x < 0.0f); y += 40)
        for (int x = 300; x < camera->pixelWidth() - 600; x += 40) {
            const glm::vec2 p(static_cast<float>(x), static_cast<float>(y));
            placement->Movement(false, p);
            Physics::SyncTransforms();
            placement->Judge();
            glm::vec2& slot = points[placement->IsAtValidPosition() ? 0 : 1];
            if (slot.x < 0.0f) slot = p;
        }
    if (points[0].x < 0.0f || points[1].x < 0.0f) return state.SkipWithError("no free and taken spots on screen");
    int i = 0;
    int valid = 0;
    for (auto _ : state) {
        placement->Movement(false, points[i++ & 1]);
        Physics::SyncTransforms();  // the next step's queries see the move, as the next frame's would
        valid += placement->IsAtValidPosition();
    }
    state.counters["buildings"] = static_cast<double>(GameManager::GameBuildings.size());
    state.counters["valid_share"] = static_cast<double>(valid) / static_cast<double>(state.iterations());
    Engine::Reset();
}
BENCHMARK(BM_PlacementDragStep)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_OpenBuildingList(benchmark::State& state) {
    size_t entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!Boot()) return state.SkipWithError("the game did not start");
        SO_UI_Root* list = SO_UI_Root::Find(0);
        list->items = Catalog::All();
        WindowManager* windows = FindObjectOfType<WindowManager>();
        state.ResumeTiming();
        windows->Display(0);
        Engine::Frame(kStep);  // the list starts: every entry made and refreshed, then laid out
        benchmark::DoNotOptimize(EventSystem::Raycast({960.0f, 540.0f}));
        state.PauseTiming();
        entries = list->instances.size();
        Engine::Reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_OpenBuildingList)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Spawn1000(benchmark::State& state) {
    Quiet ctx;
    for (auto _ : state) {
        state.PauseTiming();
        if (!Boot()) return state.SkipWithError("the game did not start");
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) Run(ctx, "spawn Solar_Small");
        state.PauseTiming();
        state.counters["buildings"] = static_cast<double>(GameManager::GameBuildings.size());
        Engine::Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Spawn1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
