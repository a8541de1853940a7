// Costs of the energy network: the loop test on large networks, and new cables while their ropes settle.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <vector>

#include "core/GameManager.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericEnergyTechnology.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"

using namespace engine;

namespace {

// Gives the new building one child object per connector, placed under its own transform.
// EnsurePorts comes after both loops so that it sees the full connector lists; connectors added
// later would need another call.
GenericEnergyTechnology* Node(const std::string& name, int inputs, int outputs, glm::vec3 position) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    auto* node = go->AddComponent<GenericEnergyTechnology>();
    for (int i = 0; i < inputs; ++i)
        node->InputCableConnector.emplace_back(GameObject::Create(fmt::format("In{}", i), &go->transform()));
    for (int i = 0; i < outputs; ++i)
        node->OutputCableConnector.emplace_back(GameObject::Create(fmt::format("Out{}", i), &go->transform()));
    node->EnsurePorts();
    return node;
}

// Links without cables: the loop test reads only the slots.
void Join(GenericEnergyTechnology* sender, GenericEnergyTechnology* receiver) {
    // A link is recorded on both ends, and the names read crosswise: the sender calls
    // ConnectInputToOutput and the receiver ConnectOutputToInput. MakeCables keeps the same
    // pairing, with a real cable in place of null.
    sender->ConnectInputToOutput(receiver, nullptr);
    receiver->ConnectOutputToInput(sender, nullptr);
}

constexpr int kNetwork = 2000;

// The worst case: the asked building is not in the network, so the search visits every transformer.
void RunLoopTest(benchmark::State& state, bool chain) {
    Engine::Reset();
    std::vector<GenericEnergyTechnology*> nodes;
    for (int i = 0; i < kNetwork; ++i) nodes.push_back(Node(fmt::format("T{}", i), 2, 2, glm::vec3(0.0f)));
    // Node 0 is the root, so the loop starts at 1. In the chain, node i is fed by i - 1; in the
    // tree, by (i - 1) / 2, so 1 and 2 hang from 0, and 3 and 4 from 1. No node feeds more than
    // two others, which fits its two outputs.
    for (int i = 1; i < kNetwork; ++i) Join(nodes[static_cast<size_t>(chain ? i - 1 : (i - 1) / 2)], nodes[static_cast<size_t>(i)]);
    GenericEnergyTechnology* outsider = Node("Outsider", 2, 2, glm::vec3(0.0f));
    // Node 1000 is halfway along the chain, but a leaf in the tree, since its children would be
    // 2001 and 2002.
    GenericEnergyTechnology* start = nodes[static_cast<size_t>(kNetwork / 2)];
    for (auto _ : state) benchmark::DoNotOptimize(start->IsAlreadyConnectedTo(outsider, nullptr));
    // The inverted rate gives time per node: a search of 200 µs over 2,000 nodes shows as 100 ns.
    state.counters["per_node"] = benchmark::Counter(kNetwork, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
    Engine::Reset();
}
void BM_IsAlreadyConnectedTo_Chain2000(benchmark::State& state) { RunLoopTest(state, true); }
void BM_IsAlreadyConnectedTo_Tree2000(benchmark::State& state) { RunLoopTest(state, false); }
BENCHMARK(BM_IsAlreadyConnectedTo_Chain2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsAlreadyConnectedTo_Tree2000)->Unit(benchmark::kMicrosecond);

constexpr int kCables = 100;
constexpr double kStep = 1.0 / 60.0;

// A flat terrain with 100 pairs of buildings 12 units apart.
std::vector<std::pair<GenericEnergyTechnology*, GenericEnergyTechnology*>> CableScene() {
    // Starting from an empty engine lets the benchmarks call this once per iteration without
    // piling up buildings.
    Engine::Reset();
    GameObject* ground = GameObject::Create("Ground");
    ground->SetTag("Terrain");
    ground->transform().SetPosition({-10.0f, 0.0f, -10.0f});
    std::vector<float> heights(65 * 65, 0.0f);
    ground->AddComponent<TerrainCollider>()->SetHeights(65, 65, 4.0f, heights);
    std::vector<std::pair<GenericEnergyTechnology*, GenericEnergyTechnology*>> pairs;
    for (int i = 0; i < kCables; ++i) {
        // Ten pairs to a row, 24 units apart: pair 37 has its sender at x 168, z 72 and its
        // receiver at x 180, z 75.
        const glm::vec3 p(static_cast<float>(i % 10) * 24.0f, 0.0f, static_cast<float>(i / 10) * 24.0f);
        auto* a = Node(fmt::format("A{}", i), 0, 1, p);
        auto* b = Node(fmt::format("B{}", i), 1, 0, p + glm::vec3(12.0f, 0.0f, 3.0f));
        a->gameObject()->AddComponent<BoxCollider>()->SetSize({3.0f, 3.0f, 3.0f});
        b->gameObject()->AddComponent<BoxCollider>()->SetSize({3.0f, 3.0f, 3.0f});
        pairs.emplace_back(a, b);
    }
    // The buildings' first frame runs here, outside the timed part of each caller, so its cost is
    // not counted as cable work.
    Engine::Frame(kStep);
    return pairs;
}

void MakeCables(const std::vector<std::pair<GenericEnergyTechnology*, GenericEnergyTechnology*>>& pairs) {
    for (auto [a, b] : pairs) {
        // The cable comes first because both link calls take it, and the ports are asked for
        // before those calls use them. Each building has a single port, so the pairs must come
        // fresh from CableScene.
        GameObject* cable = GenericEnergyTechnology::ConnectCable(a->GetAvaliableOutput(), b->GetAvaliableInput(),
                                                                  nullptr, nullptr, nullptr);
        a->ConnectInputToOutput(b, cable);
        b->ConnectOutputToInput(a, cable);
    }
}

// Creating the 100 cables (ropes built, collisions ignored), in the frame of the taps.
void BM_Create100Cables(benchmark::State& state) {
    for (auto _ : state) {
        // Clearing the previous iteration's cables and building the new scene both happen off the
        // clock.
        state.PauseTiming();
        const auto pairs = CableScene();
        state.ResumeTiming();
        MakeCables(pairs);
    }
    Engine::Reset();
}
BENCHMARK(BM_Create100Cables)->Unit(benchmark::kMillisecond)->Iterations(5);

// One frame while 100 new ropes settle (the first five seconds of their life), physics steps included.
void BM_Frame100CablesSettling(benchmark::State& state) {
    const auto pairs = CableScene();
    MakeCables(pairs);
    // The scene is built once, so each iteration is a later moment in the life of the same ropes.
    for (auto _ : state) Engine::Frame(kStep);
    Engine::Reset();
}
// The fixed count, about 294 frames, stops short of the five-second mark; a longer run would mix
// frames with frozen ropes into the average.
BENCHMARK(BM_Frame100CablesSettling)->Unit(benchmark::kMillisecond)->Iterations(static_cast<int>(4.9 / kStep));

// The frame in which the 100 ropes freeze (nodes and bodies destroyed).
void BM_Freeze100Cables(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const auto pairs = CableScene();
        MakeCables(pairs);
        // About 299 frames pass off the clock, which leaves the ropes just short of five seconds
        // old.
        for (int i = 0; i < static_cast<int>(5.0 / kStep) - 1; ++i) Engine::Frame(kStep);
        state.ResumeTiming();
        // Two frames are timed so that the freeze falls inside them; the reported time is the sum
        // of both, not the cost of one.
        for (int i = 0; i < 2; ++i) Engine::Frame(kStep);
    }
    Engine::Reset();
}
BENCHMARK(BM_Freeze100Cables)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
