// The frame loop. Backends (headless, desktop) call Engine::Frame once per frame; engine services hook
// into its phases as systems. Order of one frame:
//   time advances -> systems' BeforeUpdate (input, interface events) -> fixed steps (physics) ->
//   pending Start -> Update (sleeping components only when due, see UpdateMode) -> routines (next
//   frame, timers, wait-until) -> LateUpdate ->
//   systems' AfterLateUpdate (layout, sound, drawing) -> end-of-frame routines -> deferred destroys.
#pragma once

#include <functional>

namespace engine {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeforeUpdate() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void AfterLateUpdate() {}
    // Drop all state (called by Engine::Reset after every object is gone).
    virtual void Reset() {}
};

namespace Engine {

// Runs one frame of dt seconds.
void Frame(double dt);
// Systems run in registration order within each phase; order decides among equal phases.
void RegisterSystem(EngineSystem* system, int order = 0);
void UnregisterSystem(EngineSystem* system);

// Application events, delivered to every live component's hooks.
void SendApplicationPause(bool paused);
void SendApplicationFocus(bool focused);
void SendApplicationQuit();

// Requests the loop to stop after this frame (the backend reads it). Safe to call from a signal handler.
void RequestQuit();
bool QuitRequested();

// While on, EndProcess first sends the application's quit event to the live components, so that the game
// saves where it still can, and flushes the settings. A run turns it on once the game runs; Reset turns it
// off.
void QuitAtProcessExit(bool on);
// Ends the process at once with `code` when it cannot go on (the display went away): the game quits first
// as above, while everything it reads is alive, and then no exit handler or static destructor runs (a
// save from one would read objects already destroyed).
[[noreturn]] void EndProcess(int code);

// Destroys every object and scene, stops every routine, resets time and every registered class-wide
// state. Tests start each case from here.
void Reset();

// Class-wide state of game classes registers its reset here.
void RegisterStaticReset(void (*reset)());
void ResetStatics();

}  // namespace Engine

// Registers a function that resets class-wide state: VI_STATIC_RESET(GameManager::ResetStatics);
#define VI_STATIC_RESET_CAT2(a, b) a##b
#define VI_STATIC_RESET_CAT(a, b) VI_STATIC_RESET_CAT2(a, b)
#define VI_STATIC_RESET(fn)                                                                          \
    static const bool VI_STATIC_RESET_CAT(vi_static_reset_, __LINE__) = [] {                          \
        ::engine::Engine::RegisterStaticReset(fn);                                                   \
        return true;                                                                                 \
    }()

}  // namespace engine
