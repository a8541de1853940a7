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
#include <deque>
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
#include "ui/Notification.h"

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr float kSpacing = 12.0f;

bool g_hum = true;  // false: the templates' loop hums taken off

PObject_Base* Place(const std::string& record, int map, int slot) {
    const GameObject* model = Resources::LoadTemplate("Templates/" + record);
    const int row = slot / 64;
    const int column = slot % 64;
    const glm::vec3 at(static_cast<float>(column) * kSpacing, 0.0f,
                       static_cast<float>(row) * kSpacing + (map == 2 ? 2000.0f : 0.0f));
    GameObject* go = Instantiate(model, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto* building = go->GetComponent<PObject_Base>();
    if (auto* placement = go->GetComponent<PlaceableObject>()) {  // placed, as a confirmed purchase
        placement->Placed = true;
        placement->SetEnabled(false);
    }
    building->builtMapIndex = map;
    building->loadSaveGame = true;  // keeps its map at start, as a loaded building does
    if (auto* node = dynamic_cast<GenericEnergyTechnology*>(building); node && !g_hum) node->buildingAudioClip.clear();
    GameManager::GameBuildings.emplace_back(building);
    return building;
}

void Join(GenericEnergyTechnology* sender, GenericEnergyTechnology* receiver) {
    GameObject* cable = GenericEnergyTechnology::ConnectCable(sender->GetAvaliableOutput(), receiver->GetAvaliableInput(),
                                                              TapOnObject::DefaultPlugTemplate(), TapOnObject::DefaultCableMaterial(),
                                                              nullptr);
    sender->ConnectInputToOutput(receiver, cable);
    receiver->ConnectOutputToInput(sender, cable);
    // As it is once settled (5 s after it was laid): a still line.
    if (auto* rope = cable->GetComponent<RopeRenderer>()) rope->PermanentlyFreezeRope();
}

// One map's network of `budget` buildings: the central, big transformers in a tree under it (each on the
// first free input, breadth first), producers on the remaining inputs.
void Network(int map, int budget) {
    int slot = 0;
    auto* central = static_cast<ElectricCentral*>(Place("ElectricCentral", map, slot++));
    central->builtMapIndex = map;
    const int transformers = std::max(1, (budget - 7 + 3) / 4);
    std::deque<GenericEnergyTechnology*> open{central};
    const auto freeInput = [&]() -> GenericEnergyTechnology* {
        while (!open.empty() && open.front()->GetAvaliableInputCount() == 0) open.pop_front();
        return open.empty() ? nullptr : open.front();
    };
    for (int i = 0; i < transformers && slot < budget; ++i) {
        auto* t = static_cast<GenericEnergyTechnology*>(Place("Transformator_Big", map, slot++));
        t->EnsurePorts();
        Join(t, freeInput());
        open.push_back(t);
    }
    for (int i = 0; slot < budget; ++i) {
        GenericEnergyTechnology* into = freeInput();
        if (!into) break;
        auto* p = static_cast<GenericEnergyTechnology*>(Place(i % 2 ? "Eolic_Small" : "Solar_Small", map, slot++));
        p->EnsurePorts();
        Join(p, into);
    }
}

// The whole game, with the cables settled and the tick routine under way.
void BuildGame(int buildings) {
    Engine::Reset();
    Catalog::Load();
    GameManager::CurrentMapIndex = 1;
    LoadGame::LoadingGame = false;
    // Late-game upgrades, so that the networks carry everything without overloading.
    GameManager::technologies[static_cast<size_t>(GameManager::EnergyType::Transformator)] = {400.0f, 2.0f, 6};
    GameManager::technologies[static_cast<size_t>(GameManager::EnergyType::ElectricCentral)] = {550.0f, 2.0f, 6};
    Network(1, buildings / 2);
    Network(2, buildings - buildings / 2);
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
