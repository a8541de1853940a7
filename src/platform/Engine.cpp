/*
 * Runs the frame loop and holds the process-wide state behind it: the clock, the ordered system
 * list, the class-wide reset functions and the quit flags. Frame advances the clock first, so
 * every later phase reads the same time and delta, then alternates between registered systems, the
 * world's passes and the routines. Quitting is only a flag that the caller of Frame polls, while
 * EndProcess leaves without returning. Reset returns time, objects and flags to their starting
 * state but keeps the registrations.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/WorldInternal.h"

namespace engine {

namespace {
struct TimeState {
    double time = 0.0;
    float delta = 0.0f;
    uint64_t frames = 0;
    // Frame time not yet consumed by fixed steps; the remainder carries over to the next frame.
    double fixedAccumulator = 0.0;
};
TimeState g_time;
const auto g_start = std::chrono::steady_clock::now();

struct Systems {
    std::vector<std::pair<int, EngineSystem*>> list;
    std::vector<std::pair<int, EngineSystem*>> frameCopy;  // reused every frame: no allocation
};
// Never destroyed, as the world's lists: the process may exit with systems and objects still alive.
Systems& S() {
    static auto* s = new Systems();
    return *s;
}
// Built on first use, so a static initializer in another source file can register before this
// file's own globals are set up.
std::vector<void (*)()>& StaticResets() {
    static auto* v = new std::vector<void (*)()>();
    return *v;
}
std::atomic<bool> g_quit = false;
static_assert(std::atomic<bool>::is_always_lock_free, "RequestQuit must be safe in a signal handler");
bool g_quitAtExit = false;

}  // namespace

namespace Time {
float deltaTime() { return g_time.delta; }
double time() { return g_time.time; }
uint64_t frameCount() { return g_time.frames; }
double realtimeSinceStartup() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}
}  // namespace Time

namespace detail {
void AdvanceTime(double dt) {
    g_time.time += dt;
    g_time.delta = static_cast<float>(dt);
    ++g_time.frames;
}
void ResetTime() { g_time = {}; }
}  // namespace detail

namespace Engine {

void RegisterSystem(EngineSystem* system, int order) {
    auto& l = S().list;
    l.emplace_back(order, system);
    // Sorting must be stable: systems with equal order keep their registration order.
    std::stable_sort(l.begin(), l.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

void UnregisterSystem(EngineSystem* system) {
    auto& l = S().list;
    l.erase(std::remove_if(l.begin(), l.end(), [&](auto& p) { return p.second == system; }), l.end());
}

void Frame(double dt) {
    detail::AdvanceTime(dt);
    // A copy: a system may register another while running.
    auto& systems = S().frameCopy;
    systems.assign(S().list.begin(), S().list.end());
    for (auto& [o, s] : systems) s->BeforeUpdate();
    g_time.fixedAccumulator += dt;
    // A long stall does not replay minutes of physics: at most 10 steps a frame.
    int steps = 0;
    // The small tolerance lets a step run when rounding leaves the sum just short of it; the
    // remainder may then dip slightly below zero.
    while (g_time.fixedAccumulator + 1e-9 >= Time::fixedDeltaTime) {
        g_time.fixedAccumulator -= Time::fixedDeltaTime;
        // Past the limit the loop still drains the accumulator, so the backlog is dropped, not
        // deferred. With a step of 0.02, a frame of 1 second drains about 50 steps, runs 10 and
        // discards the rest.
        if (steps++ < 10)
            for (auto& [o, s] : systems) s->FixedStep(Time::fixedDeltaTime);
    }
    World::RunStarts();
    World::RunUpdates();
    detail::ResumeFrameRoutines();
    World::RunLateUpdates();
    for (auto& [o, s] : systems) s->AfterLateUpdate();
    detail::ResumeEndOfFrameRoutines();
    World::RunDeferredDestroys();
}

namespace {
template <class F>
void ForEveryLiveComponent(F&& f) {
    // Collected before any hook runs, because a hook may destroy components or change the
    // hierarchy. A component disabled by an earlier hook still gets the event.
    std::vector<Ref<Component>> comps;
    for (GameObject* root : AllRootObjects())
        for (Component* c : root->GetComponentsInChildren<Component>(false))
            if (c->isActiveAndEnabled()) comps.emplace_back(c);
    for (auto& r : comps)
        if (Component* c = r.Get()) f(c);
}
}  // namespace

void SendApplicationPause(bool paused) {
    ForEveryLiveComponent([&](Component* c) { c->OnApplicationPause(paused); });
}
void SendApplicationFocus(bool focused) {
    ForEveryLiveComponent([&](Component* c) { c->OnApplicationFocus(focused); });
}
void SendApplicationQuit() {
    ForEveryLiveComponent([&](Component* c) { c->OnApplicationQuit(); });
}

void RequestQuit() { g_quit = true; }
bool QuitRequested() { return g_quit; }

void QuitAtProcessExit(bool on) { g_quitAtExit = on; }

void EndProcess(int code) {
    if (g_quitAtExit) {
        // Cleared first, so a quit hook that calls EndProcess again goes straight to the exit
        // instead of recursing.
        g_quitAtExit = false;
        SendApplicationQuit();
        Settings::Flush();
    }
    // _Exit need not flush C streams, so buffered output is written out here.
    std::fflush(nullptr);
    std::_Exit(code);
}

void RegisterStaticReset(void (*reset)()) { StaticResets().push_back(reset); }
void ResetStatics() {
    for (auto* r : StaticResets()) r();
}

void Reset() {
    World::DestroyEverything();
    detail::ResetRoutines();
    // This walks the registered list itself, not a copy as Frame does, so a system's Reset must
    // not register or unregister systems.
    for (auto& [o, s] : S().list) s->Reset();
    detail::ResetTime();
    g_quit = false;
    g_quitAtExit = false;
    ResetStatics();
}

}  // namespace Engine
}  // namespace engine
