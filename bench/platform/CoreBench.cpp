// Per-frame costs of the engine core: idle objects, sleeping components, waiting and resuming routines,
// handle lookups.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"

using namespace engine;

namespace {

struct Idle : Component {
    VI_COMPONENT(Idle)
    int n = 0;
    void Update() override { ++n; }
};

// The mode is set in the constructor, so it holds before the first frame. From then on Update
// depends on Wake or on the sweep that RunSleepers sets.
struct Sleeper : Component {
    VI_COMPONENT(Sleeper)
    int n = 0;
    Sleeper() { SetUpdateMode(UpdateMode::WhenWoken); }
    void Update() override { ++n; }
};

// Has no Update of its own, so it adds no work besides owning the routines, or being the target of
// the looked-up handles.
struct Host : Component {
    VI_COMPONENT(Host)
};

// At 1/60 s a frame, one wait spans about 60,000 frames, so nearly every timed frame finds all the
// routines still waiting.
Routine WaitLong() {
    while (true) co_await WaitSeconds(1000.0);
}
// The routine keeps the raw pointer across frames, so the counter must outlive it; RunRoutines
// resets the engine before its local counter goes away.
Routine EveryFrame(int* counter) {
    while (true) {
        ++*counter;
        co_await NextFrame();
    }
}
// The wait is not zero, but 0.001 s is shorter than a 1/60 s frame, so the timer is due again by
// the next one. Compared with EveryFrame, the difference is the cost of going through a timer.
Routine EveryZeroSeconds(int* counter) {
    while (true) {
        ++*counter;
        co_await WaitSeconds(0.001);
    }
}

constexpr int kCount = 10000;

void BM_IdleObjectsFrame(benchmark::State& state) {
    Engine::Reset();
    for (int i = 0; i < kCount; ++i) GameObject::Create("o")->AddComponent<Idle>();
    // An untimed first frame keeps the start-up of the new components out of the measurement.
    Engine::Frame(1.0 / 60);
    for (auto _ : state) Engine::Frame(1.0 / 60);
    // Time per frame divided by the object count: a 50 µs frame shows as 5 ns per object.
    state.counters["per_object"] = benchmark::Counter(
        kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Engine::Reset();
}
BENCHMARK(BM_IdleObjectsFrame)->Unit(benchmark::kMicrosecond);

// 10,000 components asleep (sweep: also updated every that many frames, 0 never), or one in every
// hundred woken each frame.
void RunSleepers(benchmark::State& state, uint32_t sweep, bool wakeSome) {
    Engine::Reset();
    std::vector<Sleeper*> sleepers;
    for (int i = 0; i < kCount; ++i) {
        sleepers.push_back(GameObject::Create("o")->AddComponent<Sleeper>());
        sleepers.back()->SetSweepFrames(sweep);
    }
    Engine::Frame(1.0 / 60);
    size_t next = 0;
    for (auto _ : state) {
        // Wakes 100 sleepers a frame, scattered rather than neighbouring. As 97 shares no factor
        // with 10,000, the walk reaches every sleeper once in 100 frames before repeating; after
        // 9,991 it wraps to 88.
        if (wakeSome)
            for (int i = 0; i < kCount / 100; ++i, next = (next + 97) % kCount) sleepers[next]->Wake();
        Engine::Frame(1.0 / 60);
    }
    state.counters["per_object"] = benchmark::Counter(
        kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Engine::Reset();
}

void BM_SleepingObjectsFrame(benchmark::State& state) { RunSleepers(state, 0, false); }
BENCHMARK(BM_SleepingObjectsFrame)->Unit(benchmark::kMicrosecond);
// With a sweep of 30, about 333 of the 10,000 sleepers are updated per frame on average.
void BM_SweptSleepersFrame(benchmark::State& state) { RunSleepers(state, 30, false); }
BENCHMARK(BM_SweptSleepersFrame)->Unit(benchmark::kMicrosecond);
void BM_SleepersOnePercentWokenFrame(benchmark::State& state) { RunSleepers(state, 0, true); }
BENCHMARK(BM_SleepersOnePercentWokenFrame)->Unit(benchmark::kMicrosecond);

// Calls make once per routine, handing each the same counter, so all of them run under one host.
template <class Make>
void RunRoutines(benchmark::State& state, Make make) {
    Engine::Reset();
    Host* host = GameObject::Create("h")->AddComponent<Host>();
    int counter = 0;
    for (int i = 0; i < kCount; ++i) host->StartRoutine(make(&counter));
    Engine::Frame(1.0 / 60);
    for (auto _ : state) Engine::Frame(1.0 / 60);
    state.counters["per_routine"] = benchmark::Counter(
        kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(counter);
    Engine::Reset();
}

void BM_WaitingRoutinesFrame(benchmark::State& state) {
    RunRoutines(state, [](int*) { return WaitLong(); });
}
BENCHMARK(BM_WaitingRoutinesFrame)->Unit(benchmark::kMicrosecond);

void BM_ResumeNextFrameRoutines(benchmark::State& state) {
    RunRoutines(state, [](int* c) { return EveryFrame(c); });
}
BENCHMARK(BM_ResumeNextFrameRoutines)->Unit(benchmark::kMicrosecond);

void BM_ResumeTimerRoutines(benchmark::State& state) {
    RunRoutines(state, [](int* c) { return EveryZeroSeconds(c); });
}
BENCHMARK(BM_ResumeTimerRoutines)->Unit(benchmark::kMicrosecond);

void BM_HandleLookup(benchmark::State& state) {
    Engine::Reset();
    std::vector<Ref<Host>> refs;
    for (int i = 0; i < 1024; ++i) refs.emplace_back(GameObject::Create("h")->AddComponent<Host>());
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index over the 1,024 handles, so 1,025 reads slot 1; it works only
        // while the count is a power of two. All targets stay alive, so only successful lookups
        // are timed.
        benchmark::DoNotOptimize(refs[i & 1023].Get());
        ++i;
    }
    Engine::Reset();
}
BENCHMARK(BM_HandleLookup);

}  // namespace
