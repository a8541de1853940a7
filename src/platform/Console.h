// Developer console: named commands that tests, scripts and the in-game console run, one line each.
// Services and game code register their commands; the app feeds lines from standard input, a script
// file or the in-game console.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ConsoleContext {
public:
    virtual ~ConsoleContext() = default;
    // One line of normal output (standard output in headless runs).
    virtual void Print(std::string_view line) = 0;
    // Advances the game by n frames of the fixed step (headless) or waits that long (desktop).
    virtual void RunFrames(long long n) = 0;
    // Advances until the predicate holds, at most maxFrames; returns whether it held.
    virtual bool RunUntil(const std::function<bool()>& predicate, long long maxFrames) = 0;
    // Seconds of one frame of RunFrames (the fixed step of a headless run); "seconds S" runs
    // round(S / StepSeconds()) frames.
    virtual double StepSeconds() const { return 1.0 / 60.0; }
};

// Thrown by a handler for a bad argument; the console prints "error: <command>: <message>".
struct ConsoleError {
    std::string message;
};

namespace Console {

using Handler = std::function<void(const std::vector<std::string>& args, ConsoleContext& ctx)>;

// usage is shown by "help", e.g. "tap X Y".
void Register(std::string name, std::string usage, Handler handler);
bool Has(std::string_view name);
std::vector<std::string> Usages();

// Splits a line into words ("quoted words" keep their spaces), drops '#' comments.
std::vector<std::string> Split(std::string_view line);

// Runs one line. Returns false (and writes one "error: ..." line through errorLine) for an unknown
// command or a bad argument.
bool Execute(std::string_view line, ConsoleContext& ctx, const std::function<void(std::string_view)>& errorLine);

// Argument helpers: throw ConsoleError with a clear message.
double ParseNumber(const std::string& text, std::string_view what);
long long ParseInteger(const std::string& text, std::string_view what);
void ExpectArgs(const std::vector<std::string>& args, size_t min, size_t max, std::string_view usage);

}  // namespace Console
}  // namespace engine
