// Benchmarks start the game as `--pref BasicTutorial=1` does: the tutorial done, so that no balloon and no
// blocker covers the interface they drive or draw. Call it after choosing the settings folder, before the
// game boots.
#pragma once

#include "platform/Settings.h"

inline void StartWithTutorialDone() { engine::Settings::SetInt("BasicTutorial", 1); }
