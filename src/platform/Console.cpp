/*
 * Keeps a table of named text commands and runs lines of input against it. Execute splits a line
 * into words, looks up the first and passes the rest to that command's handler. Handlers can check
 * their words with ExpectArgs and the Parse functions, which throw ConsoleError; Execute turns
 * that into one error line and a false result. The table is shared, gets its built-in commands on
 * first use, grows through Register and is read by the help functions. LineReader takes lines from
 * a stream under the same length limit that Execute enforces.
 */
#include "platform/Console.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>
#include <istream>
#include <limits>
#include <map>
#include <system_error>
#include <utility>

#include "platform/Engine.h"

namespace engine {
namespace {

// An empty `meaning` or `details` is allowed, and the help functions leave that part out.
// `details` is called anew for each HelpFor, so its lines can follow the current state of the
// game.
struct Command {
    std::string usage;
    std::string meaning;
    Console::Handler handler;
    Console::Details details;
};

using CommandTable = std::map<std::string, Command, std::less<>>;

void RegisterBuiltIns(CommandTable& table);

// Function-local so that registrars in other files' static initialisers find it constructed; never destroyed,
// so that a command run while the process exits still finds it.
CommandTable& Table() {
    // The built-ins go straight into t, not through Console::Register: that would call Table()
    // again while its static is still being initialised, which is undefined behaviour. Being there
    // first, they can be replaced by a later Register of the same name.
    static CommandTable* table = [] {
        auto* t = new CommandTable();
        RegisterBuiltIns(*t);
        return t;
    }();
    return *table;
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

// The length of the longest start of text, at most `most` bytes, that does not cut a UTF-8 sequence.
size_t Utf8Prefix(std::string_view text, size_t most) {
    if (text.size() <= most) return text.size();
    // text[n] is in range, as the text is longer than n. A continuation byte there means the cut
    // falls inside a character, so it moves back to that character's first byte.
    size_t n = most;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

// An error line of reasonable length: a message longer than this keeps its start and its end.
std::string CutMessage(std::string message) {
    // A 1000-byte ASCII message keeps bytes 0 to 399 and 850 to 999 and reports 450 bytes cut. The
    // two parts cannot overlap: a message over 600 bytes has its tail start at 451 or later. The
    // tail moves forward, not back, to reach a whole character.
    constexpr size_t kMost = 600;
    if (message.size() <= kMost) return message;
    const size_t head = Utf8Prefix(message, 400);
    size_t tail = message.size() - 150;
    while (tail < message.size() && (static_cast<unsigned char>(message[tail]) & 0xC0) == 0x80) ++tail;
    return fmt::format("{} … ({} bytes cut) … {}", std::string_view(message).substr(0, head), tail - head,
                       std::string_view(message).substr(tail));
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const auto& [name, command] : Table()) names.push_back(name);
    return names;
}

}  // namespace

std::string Console::DidYouMean(std::string_view word, const std::vector<std::string>& names) {
    const std::vector<std::string> near = Nearest(word, names);
    if (near.empty()) return {};
    std::string list;
    // The separator goes before each name but the first, with " or " before the last: three names
    // read "a, b or c". The result ends in a blank because callers put more text straight after
    // it.
    for (size_t i = 0; i < near.size(); ++i) list += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + near[i];
    return "did you mean " + list + "? ";
}

namespace {

void Help(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 0, 1, "help [COMMAND]");
    if (args.empty()) {
        for (const std::string& line : Console::HelpLines()) ctx.Print(line);
        return;
    }
    const std::vector<std::string> lines = Console::HelpFor(args[0]);
    // HelpFor gives at least the usage line for a known command, so an empty result can only mean
    // an unknown name. The exception reaches the user through Execute.
    if (lines.empty())
        throw ConsoleError{fmt::format("no command '{}' ({}type help)", Console::Shown(args[0]),
                                       Console::DidYouMean(args[0], CommandNames()))};
    for (const std::string& line : lines) ctx.Print(line);
}

// Fills the table it is given and must not call Table() itself, since it runs inside that table's
// initialisation. The handlers may, as they run later.
void RegisterBuiltIns(CommandTable& t) {
    t["help"] = {"help [COMMAND]",
                 "lists the commands, one line each; with a command's name, its usage, meaning and the names its "
                 "words may take",
                 Help,
                 {}};
    t["frames"] = {"frames N",
                   fmt::format("advances the game N frames of the fixed step (1/60 s unless --step), from 0 to {}",
                               Console::kMostFrames),
                   [](const std::vector<std::string>& args, ConsoleContext& ctx) {
                       Console::ExpectArgs(args, 1, 1, "frames N");
                       ctx.RunFrames(Console::ParseFrames(args[0], "N"));
                   },
                   {}};
    t["seconds"] = {"seconds S",
                    fmt::format("advances the game S seconds of game time, rounded to whole frames (at most {} "
                                "frames); a game day lasts 288 s",
                                Console::kMostFrames),
                    [](const std::vector<std::string>& args, ConsoleContext& ctx) {
                        Console::ExpectArgs(args, 1, 1, "seconds S");
                        // The step comes from the context, so the same number of seconds gives
                        // more frames when the step is shorter.
                        ctx.RunFrames(Console::ParseSecondsAsFrames(args[0], "S", ctx.StepSeconds()));
                    },
                    {}};
    t["quit"] = {"quit", "quits the game as closing its window does (the game saves first, where it may)",
                 [](const std::vector<std::string>& args, ConsoleContext&) {
                     Console::ExpectArgs(args, 0, 0, "quit");
                     Engine::RequestQuit();
                 },
                 {}};
    t["echo"] = {"echo TEXT...", "prints its words joined by single spaces (quote a word to keep its spaces)",
                 [](const std::vector<std::string>& args, ConsoleContext& ctx) { ctx.Print(Join(args)); },
                 {}};
}

}  // namespace

namespace Console {

void Register(std::string name, std::string usage, Handler handler) {
    Register(std::move(name), std::move(usage), std::string(), std::move(handler));
}

void Register(std::string name, std::string usage, std::string meaning, Handler handler, Details details) {
    // Registering a name again replaces the whole entry, its help included. A handler may do this
    // to its own command, as Execute runs a copy.
    Table()[std::move(name)] = Command{std::move(usage), std::move(meaning), std::move(handler), std::move(details)};
}

bool Has(std::string_view name) { return Table().find(name) != Table().end(); }

std::vector<std::string> Usages() {
    std::vector<std::string> out;
    out.reserve(Table().size());
    for (const auto& [name, command] : Table()) out.push_back(command.usage);
    return out;
}

std::vector<std::string> HelpLines() {
    std::vector<std::string> out;
    out.reserve(Table().size());
    for (const auto& [name, command] : Table())
        out.push_back(command.meaning.empty() ? command.usage : command.usage + " — " + command.meaning);
    return out;
}

std::vector<std::string> HelpFor(std::string_view name) {
    const auto it = Table().find(name);
    if (it == Table().end()) return {};
    std::vector<std::string> out{"usage: " + it->second.usage};
    if (!it->second.meaning.empty()) out.push_back(it->second.meaning);
    if (it->second.details)
        for (std::string& line : it->second.details()) out.push_back("  " + std::move(line));
    return out;
}

// Words are separated by blanks. A '"' opens a quoted part that runs to the next '"' (inside it, a
// backslash before '"' or before a backslash keeps that character); quoted parts join the text around them into one word, and "" is an empty word.
// A '#' at the start of a word begins a comment that runs to the end of the line; inside a word or quotes it
// is an ordinary character. An unclosed quote runs to the end of the line.
std::vector<std::string> Split(std::string_view line) {
    // For example, `say "a b"c #x` gives the two words `say` and `a bc`: the quoted blank does not
    // end the word, the c joins it, and the '#' starts a comment.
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
                // Steps over the backslash so that the next line adds the character after it.
                // Before other characters a backslash is kept, so "C:\temp" in quotes comes
                // through unchanged.
                if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
                word += line[i++];
            }
            if (i < n) ++i;  // closing quote
        }
        // Pushed even when empty, which is how "" becomes a word of its own.
        words.push_back(std::move(word));
    }
    return words;
}

// Returns true when the handler finishes, and also for a blank or comment-only line; each false
// return comes with exactly one call of errorLine. An exception that is neither a ConsoleError nor
// a std::exception passes through to the caller.
bool Execute(std::string_view line, ConsoleContext& ctx, const std::function<void(std::string_view)>& errorLine) {
    if (line.size() > kMostLineBytes) {
        errorLine(fmt::format("error: the line is {} bytes long; a line may have at most {}", line.size(), kMostLineBytes));
        return false;
    }
    std::vector<std::string> words = Split(line);
    if (words.empty()) return true;
    // The name is moved out before its slot is erased, so the handler sees only the arguments, the
    // first at index 0.
    const std::string name = std::move(words.front());
    words.erase(words.begin());

    const auto it = Table().find(name);
    if (it == Table().end()) {
        errorLine(fmt::format("error: unknown command '{}' ({}type help)", Shown(name), DidYouMean(name, CommandNames())));
        return false;
    }
    // A copy: the handler may register commands (and so replace its own entry) while it runs.
    const Handler handler = it->second.handler;
    try {
        handler(words, ctx);
        return true;
    } catch (const ConsoleError& e) {
        errorLine(CutMessage(fmt::format("error: {}: {}", name, e.message)));
    } catch (const std::exception& e) {
        errorLine(CutMessage(fmt::format("error: {}: {}", name, e.what())));
    }
    return false;
}

double ParseNumber(const std::string& text, std::string_view what) {
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // "1e999" is a well-formed number that a double cannot hold and gets its own message; "1e999x"
    // falls through to the next check. That one also refuses empty text, trailing characters, and
    // "inf" and "nan", which from_chars accepts. Leading blanks and a '+' are refused too, as
    // from_chars does not skip them.
    if (ec == std::errc::result_out_of_range && end == last)
        throw ConsoleError{fmt::format("{} is out of range, got '{}'", what, Shown(text))};
    if (first == last || ec != std::errc() || end != last || !std::isfinite(value))
        throw ConsoleError{fmt::format("{} must be a number, got '{}'", what, Shown(text))};
    return value;
}

float ParseFloat(const std::string& text, std::string_view what) {
    const double value = ParseNumber(text, what);
    // 1e39 is a fine double but beyond the largest float, about 3.4e38. The check has to come
    // before the cast, whose result would be undefined for such a value.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        throw ConsoleError{fmt::format("{} is out of range, got '{}'", what, Shown(text))};
    return static_cast<float>(value);
}

long long ParseInteger(const std::string& text, std::string_view what) {
    long long value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range)
        throw ConsoleError{fmt::format("{} is out of range, got '{}'", what, Shown(text))};
    // Parsing "1.5" stops at the point and leaves text over, so it is refused here and not cut
    // down to 1.
    if (first == last || ec != std::errc() || end != last)
        throw ConsoleError{fmt::format("{} must be a whole number, got '{}'", what, Shown(text))};
    return value;
}

long long ParseFrames(const std::string& text, std::string_view what) {
    const long long n = ParseInteger(text, what);
    if (n < 0) throw ConsoleError{fmt::format("{} must be 0 or more, got '{}'", what, Shown(text))};
    if (n > kMostFrames)
        throw ConsoleError{fmt::format("{} must be at most {} (one command's frames; split longer runs), got '{}'", what,
                                       kMostFrames, Shown(text))};
    return n;
}

long long ParseSecondsAsFrames(const std::string& text, std::string_view what, double stepSeconds) {
    const double s = ParseNumber(text, what);
    if (s < 0) throw ConsoleError{fmt::format("{} must be 0 or more, got '{}'", what, Shown(text))};
    // Rounds to the nearest frame: with a step of 1/60, 0.5 s gives 30 frames, 0.01 s gives 1 and
    // 0.005 s gives 0.
    const double frames = std::round(s / stepSeconds);
    // Written as a negated <= so that NaN is refused as well, which 0 seconds over a step of 0
    // would give. The test precedes the cast because a double too large for long long has no
    // defined conversion.
    if (!(frames <= static_cast<double>(kMostFrames)))
        throw ConsoleError{fmt::format("{} is too large: at most {:g} seconds ({} frames of {:g} s; split longer runs), got '{}'",
                                       what, static_cast<double>(kMostFrames) * stepSeconds, kMostFrames, stepSeconds,
                                       Shown(text))};
    return static_cast<long long>(frames);
}

// Both bounds are inclusive, so min equal to max asks for an exact count.
void ExpectArgs(const std::vector<std::string>& args, size_t min, size_t max, std::string_view usage) {
    if (args.size() >= min && args.size() <= max) return;
    const char* const problem = args.size() < min ? "too few arguments" : "too many arguments";
    throw ConsoleError{fmt::format("{} (usage: {})", problem, usage)};
}

std::string Shown(std::string_view text) {
    constexpr size_t kMost = 64;
    if (text.size() <= kMost) return std::string(text);
    // A 100-byte ASCII word is shown as its first 48 bytes followed by its full size, which keeps
    // pasted text from flooding an error line.
    return fmt::format("{}… ({} bytes)", text.substr(0, Utf8Prefix(text, 48)), text.size());
}

std::vector<std::string> Nearest(std::string_view word, const std::vector<std::string>& names, size_t most) {
    // With names over 128 bytes skipped below, this bounds the work of one comparison to 64 by 128
    // steps, whatever the input.
    if (word.empty() || word.size() > 64) return {};
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string w = lower(word);
    // Edit distance (insertions, deletions, substitutions), case folded; a name that contains the word
    // counts as close as one edit.
    auto distance = [&](const std::string& name) {
        if (name.find(w) != std::string::npos) return size_t{1};
        // One row of the usual table is enough: after round i, row[j] is the distance from the
        // first i letters of the word to the first j of the name. `diagonal` keeps the previous
        // round's row[j - 1], which has been overwritten by the time it is needed. Swapped letters
        // cost two edits, as in "framse" for "frames".
        std::vector<size_t> row(name.size() + 1);
        for (size_t j = 0; j <= name.size(); ++j) row[j] = j;
        for (size_t i = 1; i <= w.size(); ++i) {
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= name.size(); ++j) {
                const size_t above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (w[i - 1] == name[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[name.size()];
    };
    // Short words take one edit (else "fly" would suggest "key"), longer ones a third of their length.
    const size_t close = w.size() <= 4 ? 1 : std::max<size_t>(2, w.size() / 3);
    std::vector<std::pair<size_t, std::string>> found;
    for (const std::string& name : names) {
        if (name.size() > 128) continue;
        const size_t d = distance(lower(name));
        if (d <= close) found.emplace_back(d, name);
    }
    // Sorts by distance and then by name, so the closest come first and equal ones have a fixed
    // order before the list is cut to `most`.
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (size_t i = 0; i < found.size() && out.size() < most; ++i) out.push_back(found[i].second);
    return out;
}

// Reads byte by byte from the stream's buffer so that a line of any length takes bounded memory.
// Line, TooLong and Binary each count as one line in lineNumber_; End does not, as the number goes
// up at a line's first byte.
LineReader::Status LineReader::Next(std::string& line) {
    line.clear();
    std::streambuf* in = in_.rdbuf();
    if (!in) return Status::End;
    bool any = false, tooLong = false;
    for (;;) {
        const int c = in->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // End of input after some bytes is a last line without a newline: it is returned as
            // usual and the next call reports End. The eof flag is set by hand because sbumpc
            // leaves the stream's state alone.
            if (!any) {
                in_.setstate(std::ios::eofbit);
                return Status::End;
            }
            break;
        }
        if (!any) ++lineNumber_;
        any = true;
        if (c == '\n') break;
        if (c == 0) {
            in_.setstate(std::ios::eofbit);
            return Status::Binary;
        }
        // Bytes beyond the limit are dropped but still read up to the newline, so that the next
        // call starts at the next line and not in the middle of this one.
        if (line.size() < kMostLineBytes) line.push_back(static_cast<char>(c));
        else tooLong = true;
    }
    // A UTF-8 byte order mark can only open the first line; left in, it would become part of the
    // first command's name. The '\r' removed below is what a CRLF line end leaves.
    if (lineNumber_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return tooLong ? Status::TooLong : Status::Line;
}

// The message for a status that has one; Line and End give an empty string. TooLong concerns a
// single line, while Binary is worded as the end of the reading.
std::string LineReader::Problem(Status status) const {
    if (status == Status::TooLong)
        return fmt::format("error: the line is longer than {} bytes: skipped", kMostLineBytes);
    if (status == Status::Binary) return "error: the line holds a NUL byte: this is not text, the rest is not read";
    return {};
}

}  // namespace Console
}  // namespace engine
