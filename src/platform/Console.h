// Developer console: named commands that tests, scripts and the in-game console run, one line each.
// Services and game code register their commands; the app feeds lines from standard input, a script
// file or the in-game console.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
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

// The most frames one command may advance: about 46 hours of game time at 1/60 s, a few minutes of a
// headless run. Longer runs are several commands, so that a typo cannot hang a run for hours.
inline constexpr long long kMostFrames = 10'000'000;
// The longest line the console takes, in bytes.
inline constexpr size_t kMostLineBytes = 64 * 1024;

using Handler = std::function<void(const std::vector<std::string>& args, ConsoleContext& ctx)>;
// Extra lines for "help NAME" (the names a word may take, for instance).
using Details = std::function<std::vector<std::string>()>;

// usage is shown by "help", e.g. "tap X Y"; meaning is one line that says what the command does and what
// its words stand for.
void Register(std::string name, std::string usage, Handler handler);
void Register(std::string name, std::string usage, std::string meaning, Handler handler, Details details = {});
bool Has(std::string_view name);
std::vector<std::string> Usages();
// What "help" prints: one line a command, "usage — meaning".
std::vector<std::string> HelpLines();
// What "help NAME" prints: the usage, the meaning and the details, or nothing for an unknown name.
std::vector<std::string> HelpFor(std::string_view name);

// Splits a line into words ("quoted words" keep their spaces), drops '#' comments.
std::vector<std::string> Split(std::string_view line);

// Runs one line. Returns false (and writes one "error: ..." line through errorLine) for an unknown
// command, a bad argument or a line longer than kMostLineBytes.
bool Execute(std::string_view line, ConsoleContext& ctx, const std::function<void(std::string_view)>& errorLine);

// Argument helpers: throw ConsoleError with a clear message.
double ParseNumber(const std::string& text, std::string_view what);
// A number that the game keeps as a float: finite after the conversion.
float ParseFloat(const std::string& text, std::string_view what);
long long ParseInteger(const std::string& text, std::string_view what);
// A number of frames from 0 to kMostFrames.
long long ParseFrames(const std::string& text, std::string_view what);
// Seconds from 0 on, as whole frames of stepSeconds (rounded), at most kMostFrames of them.
long long ParseSecondsAsFrames(const std::string& text, std::string_view what, double stepSeconds);
void ExpectArgs(const std::vector<std::string>& args, size_t min, size_t max, std::string_view usage);

// A word as an error message shows it: whole when short, else its start and its length in bytes.
std::string Shown(std::string_view text);
// Up to `most` of the names closest in spelling to word (closest first), for "did you mean" hints; none
// when nothing is close.
std::vector<std::string> Nearest(std::string_view word, const std::vector<std::string>& names, size_t most = 3);
// "did you mean A, B or C? " with the nearest names, or an empty string.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& names);

// Console lines from a stream (a script file, standard input): a line is at most kMostLineBytes (a longer
// one is read to its end and reported as TooLong, its text cut), a UTF-8 byte-order mark before the first
// line is dropped, and a NUL byte ends the input as not text (Binary).
class LineReader {
public:
    enum class Status { Line, TooLong, Binary, End };

    explicit LineReader(std::istream& in) : in_(in) {}
    Status Next(std::string& line);
    // The number of the line Next returned last (1 for the first).
    long long lineNumber() const { return lineNumber_; }
    // The error line for a TooLong or Binary status (without the line's number).
    std::string Problem(Status status) const;

private:
    std::istream& in_;
    long long lineNumber_ = 0;
};

}  // namespace Console
}  // namespace engine
