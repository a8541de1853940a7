// The application's command line. Options take their value as the next argument or after '='
// (`--script run.txt`, `--script=run.txt`); a repeated option keeps its last value, except --pref, which
// adds one setting each time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Device.h"

namespace engine {

// The latest game time --after may ask for: the game runs every frame up to it before the picture.
inline constexpr double kMostScreenshotSeconds = 3600.0;
// The time steps --step takes, in seconds: from 10,000 frames a game second (the loading screen alone is
// 70,000 of them) to one frame a second.
inline constexpr double kLeastStep = 1e-4;
inline constexpr double kMostStep = 1.0;
// The window sizes --size takes, each side in pixels.
inline constexpr int kLeastWindowSide = 240;
inline constexpr int kMostWindowSide = 8192;

struct CommandLine {
    bool headless = false;  // --headless: no window, no sound device, fixed time step
    bool strict = false;    // --strict
    bool help = false;      // --help
    bool version = false;   // --version
    bool showcase = false;  // --showcase: the desktop backend's showcase scene instead of the game
    std::optional<std::string> script;      // --script FILE: console commands to run
    std::optional<std::string> screenshot;  // --screenshot FILE: write a PNG of a frame
    std::optional<double> screenshotAfter;  // --after SECONDS: when to take it (needs --screenshot)
    std::optional<std::string> configDir;   // --config-dir DIR: the settings folder
    std::optional<std::string> dataDir;     // --data-dir DIR: the persistent data folder
    std::optional<double> step;             // --step SECONDS: the fixed time step of a headless run (> 0)
    std::optional<int> width, height;       // --size WIDTHxHEIGHT: the window's size in pixels
    std::vector<std::pair<std::string, std::string>> prefs;  // --pref KEY=VALUE: stored settings, in order
    std::optional<Device::LocalDateTime> deviceTime;  // --device-time ISO-8601: the device clock stands there
    std::vector<std::string> errors;        // one message per bad argument; empty when all is well
    bool operator==(const CommandLine&) const = default;
};

CommandLine ParseCommandLine(int argc, char** argv);
// A local date and time as --device-time takes it: YYYY-MM-DDTHH:MM[:SS], then Z or an offset +HH:MM / -HH:MM
// (the offset is kept as utcOffsetMinutes; none means UTC+0). Nothing for anything else or a day that does
// not exist.
std::optional<Device::LocalDateTime> ParseDeviceTime(std::string_view text);
// Stores the --pref settings before start-up (engine::Settings::SetFromText: a value keeps the type of the
// stored one) and flushes them. Returns one message per value that does not fit its key; then none is stored.
std::vector<std::string> ApplyPrefs(const CommandLine& commandLine);
// The text printed for --help; `program` is argv[0].
std::string CommandLineUsage(const std::string& program);

}  // namespace engine
