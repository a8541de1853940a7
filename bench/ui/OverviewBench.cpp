// The open overview window's frame work: every figure recomputed from the building list, the rows set,
// the graphs kept (their lines change only with a new sample).
#include <benchmark/benchmark.h>

#include "catalog/Catalog.h"
#include "core/GameManager.h"
#include "energy/GenericEnergyProducer.h"
#include "maps/LoadGame.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "ui/OverviewHistory.h"
#include "ui/OverviewPanel.h"

using namespace engine;

namespace {

// Fills a scene with buildings, opens the overview window over them and times its Update() alone.
// Buildings, window and history samples are all in place before the timed loop, so setup costs
// stay out of the figure.
void BM_OverviewFrame(benchmark::State& state) {
    Engine::Reset();
    Catalog::Load();
    // Set by hand because this run skips BootGame() and its loading screen.
    GameManager::CurrentMapIndex = 1;
    LoadGame::LoadingGame = false;
    const int buildings = static_cast<int>(state.range(0));
    const char* records[] = {"Solar_Small", "Eolic_Small", "Transformator_Big", "ResearchCenter_Small"};
    for (int i = 0; i < buildings; ++i) {
        const GameObject* model = Resources::LoadTemplate(std::string("Templates/") + records[i % 4]);
        // Rows of 64, 12 units apart: building 130 lands in column 2, row 2, at (24, 0, 24).
        GameObject* go = Instantiate(model, glm::vec3(static_cast<float>(i % 64) * 12.0f, 0.0f, static_cast<float>(i / 64) * 12.0f),
                                     glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        GameManager::GameBuildings.emplace_back(go->GetComponent<PObject_Base>());
    }
    GameObject* window = Instantiate(Resources::LoadTemplate("Templates/UI/OverviewPanel"));
    auto* panel = window->GetComponent<OverviewPanel>();
    Engine::Frame(1.0 / 60.0);  // Start
    for (int i = 0; i < 300; ++i) {
        OverviewHistory::Sample s;
        s.time = i;
        OverviewHistory::Record(s);
    }
    // This untimed update absorbs the 300 samples just recorded; otherwise the first timed one
    // would pay for redrawing the graphs.
    panel->Update();
    for (auto _ : state) panel->Update();
    state.SetLabel("per frame, graphs unchanged");
    Engine::Reset();
}
// The argument arrives as state.range(0): 1000 buildings, 250 of each record.
BENCHMARK(BM_OverviewFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
