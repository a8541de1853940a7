// Whether the desktop tests can open a window: a display (X or Wayland) or an SDL video driver is named in
// the environment. A test that needs one skips without it: `if (!HasDisplay()) GTEST_SKIP() << kNoDisplay;`
#pragma once

#include <cstdlib>

inline bool HasDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

inline constexpr const char* kNoDisplay = "no display (run under xvfb-run)";
