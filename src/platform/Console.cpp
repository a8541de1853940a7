#include "platform/Console.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <system_error>
#include <utility>

#include "platform/Engine.h"

namespace engine {
namespace {

struct Command {
    std::string usage;
    Console::Handler handler;
};

using CommandTable = std::map<std::string, Command, std::less<>>;

void RegisterBuiltIns(CommandTable& table);

// Function-local so that registrars in other files' static initialisers find it constructed.
CommandTable& Table() {
    static CommandTable table = [] {
        CommandTable t;
        RegisterBuiltIns(t);
        return t;
    }();
    return table;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

void RegisterBuiltIns(CommandTable& t) {
    t["help"] = {"help", [](const std::vector<std::string>& args, ConsoleContext& ctx) {
                     Console::ExpectArgs(args, 0, 0, "help");
                     for (const std::string& usage : Console::Usages()) ctx.Print(usage);
                 }};
    t["frames"] = {"frames N", [](const std::vector<std::string>& args, ConsoleContext& ctx) {
                       Console::ExpectArgs(args, 1, 1, "frames N");
                       const long long n = Console::ParseInteger(args[0], "N");
                       if (n < 0) throw ConsoleError{fmt::format("N must be 0 or more, got '{}'", args[0])};
                       ctx.RunFrames(n);
                   }};
    t["seconds"] = {"seconds S", [](const std::vector<std::string>& args, ConsoleContext& ctx) {
                        Console::ExpectArgs(args, 1, 1, "seconds S");
                        const double s = Console::ParseNumber(args[0], "S");
                        if (s < 0) throw ConsoleError{fmt::format("S must be 0 or more, got '{}'", args[0])};
                        const double frames = std::round(s / ctx.StepSeconds());
                        // 2^53: beyond it frame counts are no longer exact (and no run lasts that long).
                        if (!(frames <= 9007199254740992.0))
                            throw ConsoleError{fmt::format("S is too large, got '{}'", args[0])};
                        ctx.RunFrames(static_cast<long long>(frames));
                    }};
    t["quit"] = {"quit", [](const std::vector<std::string>& args, ConsoleContext&) {
                     Console::ExpectArgs(args, 0, 0, "quit");
                     Engine::RequestQuit();
                 }};
    t["echo"] = {"echo TEXT...",
                 [](const std::vector<std::string>& args, ConsoleContext& ctx) { ctx.Print(Join(args)); }};
}

}  // namespace

namespace Console {

void Register(std::string name, std::string usage, Handler handler) {
    Table()[std::move(name)] = Command{std::move(usage), std::move(handler)};
}

bool Has(std::string_view name) { return Table().find(name) != Table().end(); }

std::vector<std::string> Usages() {
    std::vector<std::string> out;
    out.reserve(Table().size());
    for (const auto& [name, command] : Table()) out.push_back(command.usage);
    return out;
}

// Words are separated by blanks. A '"' opens a quoted part that runs to the next '"' (inside it, a
// backslash before '"' or before a backslash keeps that character); quoted parts join the text around them into one word, and "" is an empty word.
// A '#' at the start of a word begins a comment that runs to the end of the line; inside a word or quotes it
// is an ordinary character. An unclosed quote runs to the end of the line.
std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && IsSpace(line[i])) ++i;
        if (i >= n || line[i] == '#') break;
        std::string word;
        while (i < n && !IsSpace(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            ++i;  // opening quote
            while (i < n && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
                word += line[i++];
            }
            if (i < n) ++i;  // closing quote
        }
        words.push_back(std::move(word));
    }
    return words;
}

bool Execute(std::string_view line, ConsoleContext& ctx, const std::function<void(std::string_view)>& errorLine) {
    std::vector<std::string> words = Split(line);
    if (words.empty()) return true;
    const std::string name = std::move(words.front());
    words.erase(words.begin());

    const auto it = Table().find(name);
    if (it == Table().end()) {
        errorLine(fmt::format("error: unknown command '{}' (type help)", name));
        return false;
    }
    // A copy: the handler may register commands (and so replace its own entry) while it runs.
    const Handler handler = it->second.handler;
    try {
        handler(words, ctx);
        return true;
    } catch (const ConsoleError& e) {
        errorLine(fmt::format("error: {}: {}", name, e.message));
    } catch (const std::exception& e) {
        errorLine(fmt::format("error: {}: {}", name, e.what()));
    }
    return false;
}

double ParseNumber(const std::string& text, std::string_view what) {
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last || !std::isfinite(value))
        throw ConsoleError{fmt::format("{} must be a number, got '{}'", what, text)};
    return value;
}

long long ParseInteger(const std::string& text, std::string_view what) {
    long long value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range)
        throw ConsoleError{fmt::format("{} is out of range, got '{}'", what, text)};
    if (first == last || ec != std::errc() || end != last)
        throw ConsoleError{fmt::format("{} must be a whole number, got '{}'", what, text)};
    return value;
}

void ExpectArgs(const std::vector<std::string>& args, size_t min, size_t max, std::string_view usage) {
    if (args.size() >= min && args.size() <= max) return;
    const char* const problem = args.size() < min ? "too few arguments" : "too many arguments";
    throw ConsoleError{fmt::format("{} (usage: {})", problem, usage)};
}

}  // namespace Console
}  // namespace engine
