// The headless runtime: the game with no window and no sound device, at a fixed time step, driven by
// console commands. Between commands the game stands still (frames advance only through commands such as
// `frames` and `seconds`), so a run is the same every time.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/CommandLine.h"

struct ConsoleRunOptions {
    double step = 1.0 / 60.0;  // seconds per frame
    bool strict = false;       // stop at the first error with exit code 2
    std::string source;        // the script's name for error lines ("run.txt:3: error: ..."); empty: none
};

// Runs the commands of `in`, one a line ('#' comments and blank lines are skipped), until `quit` or the
// end of the input. Command output goes to `out`; each bad command writes one error line to `err` and the
// run goes on, unless strict, where the run stops and 2 is returned. At the end the application's quit
// event goes out, every object is destroyed (Engine::Reset) and 0 is returned.
int RunConsole(std::istream& in, std::ostream& out, std::ostream& err, const ConsoleRunOptions& options);

// The whole headless game: boots it, then runs the commands of --script FILE, or of standard input when
// there is none. Returns the process exit code (1 for a missing script or a failed start-up).
int RunHeadless(const engine::CommandLine& commandLine);
