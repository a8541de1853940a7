// Physics queries and steps against a map-sized scene: a 257 × 257 terrain and 1,000 static boxes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"

using namespace engine;

namespace {

constexpr int kSamples = 257;
constexpr float kSpacing = 2.0f;
constexpr float kSize = (kSamples - 1) * kSpacing;
constexpr int kBoxes = 1000;
constexpr int kRays = 10000;

float Height(int i, int j) {
    float x = i * 0.05f, z = j * 0.05f;
    return 12.0f * std::sin(x) * std::cos(z * 0.8f) + 4.0f * std::sin(x * 3.1f + 1.0f) * std::sin(z * 2.7f) +
           1.0f * std::cos(x * 9.0f) * std::sin(z * 11.0f);
}

// Builds the scene once per benchmark: terrain, boxes standing on it, and a step so it is synced.
TerrainCollider* BuildScene() {
    Engine::Reset();
    std::vector<float> h;
    h.reserve(kSamples * kSamples);
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) h.push_back(Height(i, j));
    GameObject* t = GameObject::Create("Terrain");
    t->SetTag("Terrain");
    auto* terrain = t->AddComponent<TerrainCollider>();
    terrain->SetHeights(kSamples, kSamples, kSpacing, std::move(h));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(5.0f, kSize - 5.0f), size(1.0f, 6.0f), yaw(0.0f, 360.0f);
    for (int b = 0; b < kBoxes; ++b) {
        GameObject* go = GameObject::Create("Building");
        go->SetTag("PlaceableObject");
        glm::vec3 p(pos(rng), 0.0f, pos(rng));
        glm::vec3 s(size(rng), size(rng), size(rng));
        p.y = terrain->SampleHeight(p) + s.y * 0.5f;
        go->transform().SetPosition(p);
        go->transform().SetEulerAngles({0.0f, yaw(rng), 0.0f});
        go->AddComponent<BoxCollider>()->SetSize(s);
    }
    Engine::Frame(0.02);
    return terrain;
}

// Origins 60 to 100 above the ground; directions straight down, or tilted up to maxTilt degrees.
std::vector<Ray> Rays(float minTilt, float maxTilt, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(0.0f, kSize), height(60.0f, 100.0f), tilt(minTilt, maxTilt),
        heading(0.0f, 6.2831853f);
    std::vector<Ray> rays;
    rays.reserve(kRays);
    for (int r = 0; r < kRays; ++r) {
        float a = glm::radians(tilt(rng)), h = heading(rng);
        glm::vec3 d(std::sin(a) * std::cos(h), -std::cos(a), std::sin(a) * std::sin(h));
        rays.emplace_back(glm::vec3(pos(rng), height(rng), pos(rng)), d);
    }
    return rays;
}

void SetPerCast(benchmark::State& state, int count) {
    state.counters["per_cast"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Cast>
void RunCasts(benchmark::State& state, const std::vector<Ray>& rays, Cast cast) {
    size_t hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) hits += cast(r) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hit_ratio"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * rays.size());
    SetPerCast(state, static_cast<int>(rays.size()));
}

// The mix the target is set for: half straight down, half oblique (up to 60 degrees).
void BM_Raycast_TerrainAndBoxes(benchmark::State& state) {
    BuildScene();
    std::vector<Ray> rays = Rays(0.0f, 0.0f, 1);
    std::vector<Ray> oblique = Rays(10.0f, 60.0f, 2);
    rays.resize(kRays / 2);
    rays.insert(rays.end(), oblique.begin(), oblique.begin() + kRays / 2);
    RunCasts(state, rays, [](const Ray& r) {
        RaycastHit hit;
        return Physics::Raycast(r, hit);
    });
    Engine::Reset();
}
BENCHMARK(BM_Raycast_TerrainAndBoxes)->Unit(benchmark::kMillisecond);

void BM_Raycast_Vertical(benchmark::State& state) {
    BuildScene();
    RunCasts(state, Rays(0.0f, 0.0f, 3), [](const Ray& r) {
        RaycastHit hit;
        return Physics::Raycast(r, hit);
    });
    Engine::Reset();
}
BENCHMARK(BM_Raycast_Vertical)->Unit(benchmark::kMillisecond);

void BM_Raycast_Oblique(benchmark::State& state) {
    BuildScene();
    RunCasts(state, Rays(10.0f, 60.0f, 4), [](const Ray& r) {
        RaycastHit hit;
        return Physics::Raycast(r, hit);
    });
    Engine::Reset();
}
BENCHMARK(BM_Raycast_Oblique)->Unit(benchmark::kMillisecond);

// Placement and the rope: every hit below a point from 500 above.
void BM_RaycastAll_FromHigh(benchmark::State& state) {
    BuildScene();
    std::vector<Ray> rays = Rays(0.0f, 0.0f, 5);
    for (Ray& r : rays) r.origin.y = 500.0f;
    RunCasts(state, rays, [](const Ray& r) { return !Physics::RaycastAll(r).empty(); });
    Engine::Reset();
}
BENCHMARK(BM_RaycastAll_FromHigh)->Unit(benchmark::kMillisecond);

// The camera pivot and the placement anchors: a sphere swept straight down.
void BM_SphereCastAll_Down(benchmark::State& state) {
    BuildScene();
    std::vector<Ray> rays = Rays(0.0f, 0.0f, 6);
    rays.resize(1000);
    RunCasts(state, rays, [](const Ray& r) { return !Physics::SphereCastAll(r, 0.5f).empty(); });
    Engine::Reset();
}
BENCHMARK(BM_SphereCastAll_Down)->Unit(benchmark::kMillisecond);

// A frame with 1,001 static colliders and nothing moving: what the sync costs when nothing changed.
void BM_StaticSceneFrame(benchmark::State& state) {
    BuildScene();
    RaycastHit hit;
    for (auto _ : state) {
        Engine::Frame(0.02);
        Physics::Raycast(Ray({100, 100, 100}, {0, -1, 0}), hit);
    }
    Engine::Reset();
}
BENCHMARK(BM_StaticSceneFrame)->Unit(benchmark::kMicrosecond);

// A cable's rope settling on the terrain: 30 spheres in a chain of character joints, ends frozen.
void BM_RopeStep(benchmark::State& state) {
    TerrainCollider* terrain = BuildScene();
    std::vector<Rigidbody*> nodes;
    for (int i = 0; i < 30; ++i) {
        GameObject* n = GameObject::Create("Node");
        glm::vec3 p(200.0f + i, 0.0f, 200.0f);
        p.y = terrain->SampleHeight(p) + 2.0f;
        n->transform().SetPosition(p);
        n->AddComponent<SphereCollider>();
        auto* rb = n->AddComponent<Rigidbody>();
        if (i > 0) {
            auto* j = n->AddComponent<CharacterJoint>();
            j->SetEnableProjection(true);
            j->SetConnectedBody(nodes.back());
        }
        nodes.push_back(rb);
    }
    nodes.front()->SetConstraints(RigidbodyConstraints::FreezePosition);
    nodes.back()->SetConstraints(RigidbodyConstraints::FreezePosition);
    for (auto _ : state) {
        Engine::Frame(0.02);
        for (Rigidbody* rb : nodes) rb->WakeUp();  // keep it a moving rope
    }
    Engine::Reset();
}
BENCHMARK(BM_RopeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
