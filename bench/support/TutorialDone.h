// Benchmarks start the game as `--pref BasicTutorial=1` does: the tutorial done, so that no balloon and no
// blocker covers the interface they drive or draw. Call it after choosing the settings folder, before the
// game boots.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/DataFolder.h"
#include "platform/Settings.h"

inline void StartWithTutorialDone() { engine::Settings::SetInt("BasicTutorial", 1); }

// Settings and data folders of the benchmark's own, so that it neither reads nor writes the player's; each
// call starts them empty (no game saved by an earlier case is loaded).
inline void UseScratchFolders(const std::string& name) {
    const auto scratch = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    std::filesystem::create_directories(scratch / "config");
    std::filesystem::create_directories(scratch / "data");
    engine::Settings::SetFolder(scratch / "config");
    engine::DataFolder::SetPath(scratch / "data");
}
