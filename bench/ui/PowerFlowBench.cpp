// The power-flow view with 1,000 cables: a frame's colouring and labels (every cable near the camera, so
// every label shows), and the sample taken once per tick.
//
// Measured (release, this machine): a frame with a still camera about 15 µs (only what changed is
// touched), with a moving camera about 0.5 ms including the layout of the 1,000 moved labels (inside the
// 1 ms a frame may cost); the sample of a tick about 0.15 ms. Off, the view is a disabled component: 0.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <vector>

#include "core/GameManager.h"
#include "energy/GenericEnergyTechnology.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ui/PowerFlowView.h"

using namespace engine;

namespace {

constexpr int kCables = 1000;

GenericEnergyTechnology* Node(const std::string& name, int inputs, int outputs, glm::vec3 position) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    auto* node = go->AddComponent<GenericEnergyTechnology>();
    for (int i = 0; i < inputs; ++i) node->InputCableConnector.emplace_back(GameObject::Create("In", &go->transform()));
    for (int i = 0; i < outputs; ++i) node->OutputCableConnector.emplace_back(GameObject::Create("Out", &go->transform()));
    node->EnsurePorts();
    GameManager::GameBuildings.emplace_back(node);
    return node;
}

PowerFlowView* Scene() {
    Engine::Reset();
    GameManager::GameBuildings.clear();
    GameManager::CurrentMapIndex = 1;  // the buildings' map is on screen (their cables are drawn)
    for (int i = 0; i < kCables; ++i) {
        const glm::vec3 at(static_cast<float>(i % 40) * 3.0f, 0.0f, static_cast<float>(i / 40) * 3.0f);
        GenericEnergyTechnology* sender = Node(fmt::format("S{}", i), 0, 1, at);
        GenericEnergyTechnology* receiver = Node(fmt::format("R{}", i), 1, 0, at + glm::vec3(1.5f, 0, 0));
        GameObject* cable = GameObject::Create(std::to_string(i));
        auto* line = cable->AddComponent<LineRenderer>();
        line->SetPositions({at, at + glm::vec3(0.75f, -0.5f, 0), at + glm::vec3(1.5f, 0, 0)});
        sender->ConnectInputToOutput(receiver, cable);
        receiver->ConnectOutputToInput(sender, cable);
        sender->TotalEnergySent = static_cast<float>(i);
    }
    GameObject* eye = GameObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->transform().SetPosition({60.0f, 40.0f, -10.0f});
    eye->transform().LookAt({60.0f, 0.0f, 37.0f});
    eye->AddComponent<Camera>();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* labels = GameObject::Create("FlowLabels", &canvas->transform());
    labels->AddComponent<RectTransform>();
    auto* view = GameObject::Create("View")->AddComponent<PowerFlowView>();
    view->labelsParent = labels;
    view->labelDistance = 1000.0f;
    view->SetShown(true);
    Engine::Frame(1.0 / 60.0);
    return view;
}

void BM_PowerFlow_Frame_1000Cables(benchmark::State& state) {
    PowerFlowView* view = Scene();
    view->Sample();
    for (auto _ : state) view->Draw();
    state.counters["cables"] = static_cast<double>(view->Flows().size());
    int shown = 0;
    for (GameObject* root : AllRootObjects())
        root->VisitHierarchy(false, [&](const GameObject* go) {
            shown += go->name() == "FlowLabel" && go->activeInHierarchy();
            return true;
        });
    state.counters["labels"] = shown;

    Engine::Reset();
}
BENCHMARK(BM_PowerFlow_Frame_1000Cables)->Unit(benchmark::kMicrosecond);

// The camera moves every frame: every label moves, and the interface lays the labels out again.
void BM_PowerFlow_FrameMovingCamera_1000Cables(benchmark::State& state) {
    PowerFlowView* view = Scene();
    view->Sample();
    Transform& eye = Camera::main()->transform();
    const RectTransform* parent = RectTransform::Of(view->labelsParent.Get());
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 10.0f ? 0.0f : x + 0.1f;
        eye.SetPosition({60.0f + x, 40.0f, -10.0f});
        view->Draw();
        benchmark::DoNotOptimize(parent->rect());  // the layout the moved labels ask for
    }
    Engine::Reset();
}
BENCHMARK(BM_PowerFlow_FrameMovingCamera_1000Cables)->Unit(benchmark::kMicrosecond);

void BM_PowerFlow_Sample_1000Cables(benchmark::State& state) {
    PowerFlowView* view = Scene();
    for (auto _ : state) view->Sample();
    Engine::Reset();
}
BENCHMARK(BM_PowerFlow_Sample_1000Cables)->Unit(benchmark::kMicrosecond);

}  // namespace
