// Saves the game every minute of play, so that a crash or a power cut loses at most that minute. The save
// is the same one focus loss and quitting make (the whole file written beside the old one and put in its
// place in one rename); a save that is not allowed yet (the file not loaded, a game over's restart
// pending) or would catch a building in the player's hand waits and is tried again each second.
#pragma once

#include <functional>

#include "platform/Routine.h"

namespace AutoSave {

inline constexpr double kIntervalSeconds = 60.0;  // seconds of play between saves
inline constexpr double kRetrySeconds = 1.0;      // a save that could not be made is tried again this soon

// Runs for as long as its host: every interval, `save` (true when a file was written), and a log line.
engine::Routine Run(std::function<bool()> save, double intervalSeconds = kIntervalSeconds);

}  // namespace AutoSave
