// The economy headless: a game of N buildings (both centrals, one per map, half the buildings on each;
// big transformers in a tree under each central, small solar panels and wind turbines on their inputs; all
// from the catalog's templates, linked with settled cables) under the GameManager's tick routine, frame
// after frame at the fixed step of headless runs. Late-game transformer and central upgrades let the
// networks carry everything, so nothing overloads and the list keeps its N buildings.
//
//   BM_EconomyFrame/N        every energy building with its loop hum (as the templates have them), heard
//                            through a listener above the island's first row, as the camera would be:
//                            the few hums within their 50 units are voices, the rest cost a distance test
//   BM_EconomyFrameSilent/N  the same game with the hums taken off
//   per_building             wall time of one frame divided by N
//   sim_seconds_per_second   simulated seconds per wall-clock second (target: 500 at N = 1000 with hums)
//   voices                   sounds handed to the audio backend in the last frame (audible hums)
//   updates_per_frame        components whose Update ran, per frame: the buildings (asleep between changes)
//                            and the every-frame components (turbine rotors, GameManager, notifications)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "catalog/PlaceableObject.h"
#include "core/GameManager.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/RopeRenderer.h"
#include "input/TapOnObject.h"
#include "maps/LoadGame.h"
#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/ui/Text.h"
#include "support/BenchNetwork.h"
#include "ui/Notification.h"

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60.0;

bool g_hum = true;  // false: the templates' loop hums taken off

// The whole game, with the cables settled and the tick routine under way.
void BuildGame(int buildings) {
    Engine::Reset();
    Catalog::Load();
    GameManager::CurrentMapIndex = 1;
    LoadGame::LoadingGame = false;
    // Late-game upgrades, so that the networks carry everything without overloading.
    GameManager::technologies[static_cast<size_t>(GameManager::EnergyType::Transformator)] = {400.0f, 2.0f, 6};
    GameManager::technologies[static_cast<size_t>(GameManager::EnergyType::ElectricCentral)] = {550.0f, 2.0f, 6};
    auto* island = static_cast<ElectricCentral*>(benchnet::Place("ElectricCentral", 1, 0));
    benchnet::Network(island, 1, buildings / 2, false);
    auto* valley = static_cast<ElectricCentral*>(benchnet::Place("ElectricCentral", 2, 0));
    benchnet::Network(valley, 2, buildings - buildings / 2, false);
    if (!g_hum)
        for (const Ref<PObject_Base>& b : GameManager::GameBuildings)
            if (auto* node = dynamic_cast<GenericEnergyTechnology*>(b.Get())) node->buildingAudioClip.clear();
    // The game scene's service with an empty banner pool: messages stay queued, nothing is drawn.
    GameObject* notifications = GameObject::Create("Notifications");
    notifications->SetActive(false);
    notifications->AddComponent<Notification>()->notificationPool = GameObject::Create("Banners", &notifications->transform());
    notifications->SetActive(true);
    // The ears: where the game's camera looks down on the first buildings of the island.
    GameObject* ears = GameObject::Create("Listener");
    ears->transform().SetPosition(glm::vec3(30.0f, 30.0f, 30.0f));
    ears->AddComponent<AudioListener>();
    auto* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->text_Money = GameObject::Create("Money")->AddComponent<Text>();
    gm->text_Research = GameObject::Create("Research")->AddComponent<Text>();
    for (int i = 0; i < static_cast<int>(6.0 / kStep); ++i) Engine::Frame(kStep);
}

void RunFrames(benchmark::State& state, bool hum) {
    const int n = static_cast<int>(state.range(0));
    g_hum = hum;
    BuildGame(n);
    const float money = GameManager::Money;
    size_t visited = 0;
    for (auto _ : state) {
        Engine::Frame(kStep);
        visited += UpdatedInLastPass();
    }
    state.counters["updates_per_frame"] = static_cast<double>(visited) / static_cast<double>(state.iterations());
    if (GameManager::Money <= money && state.iterations() > 3 * n + 100) state.SkipWithError("the economy earned nothing");
    state.counters["per_building"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["sim_seconds_per_second"] = benchmark::Counter(kStep, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["buildings_left"] = static_cast<double>(GameManager::GameBuildings.size());
    state.counters["voices"] = static_cast<double>(Audio::Voices().size());
    Engine::Reset();
}

void BM_EconomyFrame(benchmark::State& state) { RunFrames(state, true); }
// The same game with silent buildings: what the loop sounds cost.
void BM_EconomyFrameSilent(benchmark::State& state) { RunFrames(state, false); }
// Enough frames for several whole ticks (a tick is 3 frames a building plus 0.99 s).
BENCHMARK(BM_EconomyFrame)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_EconomyFrameSilent)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
