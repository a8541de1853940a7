// The headless runtime: the game with no window and no sound device, at a fixed time step, driven by
// console commands. Between commands the game stands still (frames advance only through commands such as
// `frames` and `seconds`), so a run is the same every time.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/CommandLine.h"
#include "platform/Console.h"

struct ConsoleRunOptions {
    double step = 1.0 / 60.0;  // seconds per frame
    bool strict = false;       // stop at the first error with exit code 2
    std::string source;        // the script's name for error lines ("run.txt:3: error: ..."); empty: none
};

// What the console's commands see in a headless run: printed lines go to a stream, frames run at the fixed
// step, and a quit requested by a frame (or before) stops them: no frame runs after it. The runner and the
// tests' console share it.
class HeadlessContext final : public engine::ConsoleContext {
public:
    HeadlessContext(std::ostream& out, double step) : out_(out), step_(step) {}

    void Print(std::string_view line) override;
    void RunFrames(long long n) override;
    bool RunUntil(const std::function<bool()>& predicate, long long maxFrames) override;
    double StepSeconds() const override { return step_; }

private:
    std::ostream& out_;
    double step_;
};

// Starts the game for a headless run: BootGame, then its first frame at `step`, so that what the scenes hold
// has started (GameManager has listed the centrals) before the first command runs. When the game cannot
// start, writes why to `err`, resets the engine and returns false.
bool BootHeadless(std::ostream& err, double step);

// Runs the commands of `in`, one a line ('#' comments and blank lines are skipped), until `quit`, SIGINT,
// SIGTERM, SIGHUP or the end of the input. Command output goes to `out`; each bad command, and each line
// longer than Console::kMostLineBytes, writes one error line to `err` and the run goes on, unless strict,
// where the run stops and 2 is returned. Input that is not text (a NUL byte) stops the run with 1. At the
// end the application's quit event goes out, every object is destroyed (Engine::Reset) and 0 is returned
// (1 after input that is not text or could not be read).
int RunConsole(std::istream& in, std::ostream& out, std::ostream& err, const ConsoleRunOptions& options);

// The whole headless game: boots it (BootHeadless), then runs the commands of --script FILE, or of standard
// input when there is none. Returns the process exit code (1 for a missing script or a failed start-up).
int RunHeadless(const engine::CommandLine& commandLine);
