// Game time. The frame loop advances it: real time on the desktop, a fixed step in headless runs.
#pragma once

#include <cstdint>

namespace engine::Time {

// Seconds of the current frame's step.
float deltaTime();
// Seconds of game time since start (double: a float clock drifts after hours).
double time();
// Frames begun since start (the first frame is 1).
uint64_t frameCount();
// The physics step.
inline constexpr float fixedDeltaTime = 0.02f;
// Wall-clock seconds since the process started.
double realtimeSinceStartup();

}  // namespace engine::Time
