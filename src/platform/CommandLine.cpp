/*
 * Turns the program's arguments into a CommandLine value, working from one table of options that
 * gives each option's name and the kind of value it takes. Parsing never stops at a bad argument:
 * each problem becomes a line in the result's errors, so one run can report several. Settings
 * given on the command line are only collected while parsing; ApplyPrefs hands them to Settings in
 * a separate call afterwards. The help text is built on its own and does not read the table.
 */
#include "platform/CommandLine.h"

#include <fmt/format.h>

#include "platform/Settings.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace engine {
namespace {

// Picks the branch of ParseCommandLine that reads the value, and the placeholder ValueName shows.
// Seconds and Step are both read as a number but have different ranges and fill different fields.
enum class Kind { Flag, Text, Seconds, Step, Size, Pref, Time };

// A Flag row must fill `flag` and a Text row must fill `text`, because the parser writes through
// those member pointers without a null check. The other kinds leave both null, and their branches
// name the field they write.
struct Option {
    std::string_view name;
    Kind kind;
    bool CommandLine::*flag = nullptr;
    std::optional<std::string> CommandLine::*text = nullptr;
};

// A new flag or text option needs a row here, its field in CommandLine and a line in
// CommandLineUsage. A second row of another kind would write the same field as the first, since
// those branches are tied to their fields.
const Option kOptions[] = {
    {"--headless", Kind::Flag, &CommandLine::headless},
    {"--strict", Kind::Flag, &CommandLine::strict},
    {"--help", Kind::Flag, &CommandLine::help},
    {"--version", Kind::Flag, &CommandLine::version},
    {"--showcase", Kind::Flag, &CommandLine::showcase},
    {"--script", Kind::Text, nullptr, &CommandLine::script},
    {"--screenshot", Kind::Text, nullptr, &CommandLine::screenshot},
    {"--config-dir", Kind::Text, nullptr, &CommandLine::configDir},
    {"--data-dir", Kind::Text, nullptr, &CommandLine::dataDir},
    {"--after", Kind::Seconds},
    {"--step", Kind::Step},
    {"--size", Kind::Size},
    {"--pref", Kind::Pref},
    {"--device-time", Kind::Time},
};

// An argument as an error shows it: a huge one is cut to its start and its length.
std::string Cut(std::string_view text) {
    if (text.size() <= 64) return std::string(text);
    // Steps back over UTF-8 continuation bytes so that the cut never splits a character: with a
    // two-byte character at bytes 47 and 48, n drops to 47 and the whole character is left out.
    size_t n = 48;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return fmt::format("{}… ({} bytes)", text.substr(0, n), text.size());
}

const char* ValueName(const Option& o) {
    if (o.kind == Kind::Seconds || o.kind == Kind::Step) return "SECONDS";
    if (o.kind == Kind::Size) return "WIDTHxHEIGHT";
    if (o.kind == Kind::Pref) return "KEY=VALUE";
    if (o.kind == Kind::Time) return "YYYY-MM-DDTHH:MM[:SS][Z|+HH:MM]";
    // The text options share one kind, so the target field tells a directory from a file.
    return o.text == &CommandLine::configDir || o.text == &CommandLine::dataDir ? "DIR" : "FILE";
}

// Two digits or four of `text` at `at`, moved past; -1 when they are not there.
int Digits(std::string_view text, size_t& at, size_t count) {
    // `at` moves only on success. After a -1 it still points at the field, and the caller has to
    // notice either through the next Expect or through a range check.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    at += count;
    return value;
}

// Consumes one character if it is any of `chars`; otherwise leaves `at` alone.
bool Expect(std::string_view text, size_t& at, std::string_view chars) {
    if (at >= text.size() || chars.find(text[at]) == std::string_view::npos) return false;
    ++at;
    return true;
}

}  // namespace

// Reads the fields left to right with one shared position. Seconds and the zone suffix are
// optional, and a missing month, day, hour, minute or second stays -1 until the range checks at
// the end turn it down.
std::optional<Device::LocalDateTime> ParseDeviceTime(std::string_view text) {
    Device::LocalDateTime t;
    size_t at = 0;
    t.year = Digits(text, at, 4);
    if (t.year < 1 || !Expect(text, at, "-")) return std::nullopt;
    t.month = Digits(text, at, 2);
    if (!Expect(text, at, "-")) return std::nullopt;
    t.day = Digits(text, at, 2);
    if (!Expect(text, at, "Tt ")) return std::nullopt;
    t.hour = Digits(text, at, 2);
    if (!Expect(text, at, ":")) return std::nullopt;
    t.minute = Digits(text, at, 2);
    t.second = 0;
    if (at < text.size() && text[at] == ':') {
        ++at;
        t.second = Digits(text, at, 2);
    }
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at++] == '-' ? -1 : 1;
        const int h = Digits(text, at, 2);
        if (!Expect(text, at, ":")) return std::nullopt;
        const int m = Digits(text, at, 2);
        // The sign covers hours and minutes together: "-03:30" gives -(3 * 60 + 30) = -210.
        if (h < 0 || h > 14 || m < 0 || m > 59) return std::nullopt;
        t.utcOffsetMinutes = sign * (h * 60 + m);
    }
    // Text left over after the last field fails here, as in "2026-06-01T12:30x". These checks come
    // before the day test so that Ticks gets a month and a time of day that are in range.
    if (at != text.size() || t.month < 1 || t.month > 12 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59)
        return std::nullopt;
    // The day must exist in its month (2026-02-30 does not).
    if (t.day < 1 || Device::FromTicks(Device::Ticks(t)).day != t.day) return std::nullopt;
    return t;
}

// Values come as "--name=value" or as the next argument. When an option that takes a value is
// repeated, the last valid one wins, except --pref, which collects every pair in order.
CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        // Only the first '=' separates, so "--pref=Key=1" gives the name "--pref" and the value
        // "Key=1". An argument without leading dashes is kept whole for the error message.
        const size_t eq = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, eq);

        const Option* option = nullptr;
        for (const Option& o : kOptions)
            if (o.name == name) option = &o;
        // The argument after an unknown option is not skipped, so "--foo bar" yields two errors. A
        // lone "-" counts as an unexpected argument, not an option.
        if (!option) {
            if (arg.starts_with("-") && arg.size() > 1)
                cl.errors.push_back(fmt::format("unknown option '{}' (see --help)", Cut(name)));
            else
                cl.errors.push_back(fmt::format("unexpected argument '{}' (see --help)", Cut(arg)));
            continue;
        }

        if (option->kind == Kind::Flag) {
            if (eq != std::string_view::npos)
                cl.errors.push_back(fmt::format("option {} takes no value", option->name));
            else
                cl.*option->flag = true;
            continue;
        }

        // A following argument that starts with "--" is taken as the next option, so such a value
        // must be written with '='. A single dash is accepted: "--after -1" reads -1 and then
        // fails the range check with a clearer message.
        std::string_view value;
        if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc && argv[i + 1] && !std::string_view(argv[i + 1]).starts_with("--")) {
            value = argv[++i];
        } else {
            cl.errors.push_back(fmt::format("option {} needs a value ({} {})", option->name, option->name,
                                            ValueName(*option)));
            continue;
        }
        if (value.empty()) {
            cl.errors.push_back(fmt::format("option {} needs a non-empty value", option->name));
            continue;
        }

        if (option->kind == Kind::Text) {
            cl.*option->text = std::string(value);
            continue;
        }
        if (option->kind == Kind::Pref) {
            // Splits at the first '=', so the value may be empty or contain further '=' signs, but
            // the key may not be empty. Whether the setting accepts the pair is left to
            // ApplyPrefs.
            const size_t at = value.find('=');
            if (at == std::string_view::npos || at == 0)
                cl.errors.push_back(fmt::format("option {} needs KEY=VALUE (a setting's name, '=' and its value, e.g. "
                                                "BasicTutorial=1), got '{}'",
                                                option->name, Cut(value)));
            else
                cl.prefs.emplace_back(value.substr(0, at), value.substr(at + 1));
            continue;
        }
        if (option->kind == Kind::Time) {
            if (const auto t = ParseDeviceTime(value))
                cl.deviceTime = *t;
            else
                cl.errors.push_back(fmt::format("option {} needs a local date and time such as 2026-06-01T12:30 or "
                                                "2026-06-01T12:30:05-03:00, got '{}'",
                                                option->name, Cut(value)));
            continue;
        }
        if (option->kind == Kind::Size) {
            int w = 0, h = 0;
            const char* const last = value.data() + value.size();
            const auto [wEnd, wEc] = std::from_chars(value.data(), last, w);
            // The order of the tests matters: wEnd may equal `last`, so it is compared before it
            // is read, and the height is parsed only once the separator is found. "1280x720"
            // passes, while "1280x720px" fails because hEnd stops short of the end.
            const bool ok = wEc == std::errc() && wEnd < last && (*wEnd == 'x' || *wEnd == 'X') && [&] {
                const auto [hEnd, hEc] = std::from_chars(wEnd + 1, last, h);
                return hEc == std::errc() && hEnd == last;
            }();
            if (!ok || w < kLeastWindowSide || h < kLeastWindowSide || w > kMostWindowSide || h > kMostWindowSide)
                cl.errors.push_back(fmt::format("option {} needs WIDTHxHEIGHT in pixels, each from {} to {}, got '{}'",
                                                option->name, kLeastWindowSide, kMostWindowSide, Cut(value)));
            else
                cl.width = w, cl.height = h;
            continue;
        }
        double seconds = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (option->kind == Kind::Step) {
            // The range is written as a negated "inside" test so that NaN, which from_chars can
            // read from "nan", is refused as well.
            if (ec != std::errc() || end != value.data() + value.size() || !(seconds >= kLeastStep && seconds <= kMostStep))
                cl.errors.push_back(fmt::format("option {} needs a number of seconds from {:g} to {:g}, got '{}'",
                                                option->name, kLeastStep, kMostStep, Cut(value)));
            else
                cl.step = seconds;
            continue;
        }
        // NaN would slip through both comparisons below, hence the isfinite test.
        if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(seconds) || seconds < 0 ||
            seconds > kMostScreenshotSeconds)
            cl.errors.push_back(fmt::format("option {} needs a number of seconds from 0 to {:g}, got '{}'", option->name,
                                            kMostScreenshotSeconds, Cut(value)));
        else
            cl.screenshotAfter = seconds;
    }
    // Checks between options wait until all arguments are read, so their order on the command line
    // does not matter.
    if (cl.screenshotAfter && !cl.screenshot) cl.errors.push_back("option --after needs --screenshot FILE");
    // A headless run has no window to picture or to show the showcase in.
    if (cl.headless && cl.screenshot) cl.errors.push_back("option --screenshot needs a window: leave out --headless");
    if (cl.headless && cl.showcase) cl.errors.push_back("option --showcase needs a window: leave out --headless");
    // The width is set only by a valid --size, so a malformed one reports its own error and not
    // this one too.
    if (cl.headless && cl.width) cl.errors.push_back("option --size needs a window: leave out --headless");
    return cl;
}

// Works in two passes so that the settings are applied together or not at all: the first calls
// SetFromText with true and gathers every error, and any error returns before the second pass and
// the Flush. Without prefs, Settings is not touched.
std::vector<std::string> ApplyPrefs(const CommandLine& commandLine) {
    std::vector<std::string> errors;
    for (const auto& [key, value] : commandLine.prefs)
        if (std::string error = Settings::SetFromText(key, value, true); !error.empty())
            errors.push_back(fmt::format("option --pref {}={}: {}", Cut(key), Cut(value), error));
    if (!errors.empty()) return errors;
    for (const auto& [key, value] : commandLine.prefs) Settings::SetFromText(key, value);
    if (!commandLine.prefs.empty()) Settings::Flush();
    return errors;
}

// The ranges and defaults are typed into the text, so they must be changed by hand along with the
// limits the parser uses. The string is a fmt format: a literal brace in it would have to be
// doubled.
std::string CommandLineUsage(const std::string& program) {
    return fmt::format(
        "usage: {} [options]\n"
        "  --headless           run without a window or sound device, with a fixed time step\n"
        "  --strict             stop with a failure status on the first error\n"
        "  --script FILE        run the console commands in FILE\n"
        "  --screenshot FILE    write a PNG of a frame to FILE\n"
        "  --after SECONDS      take the screenshot after SECONDS of game time (0 to 3600; default 0.5)\n"
        "  --step SECONDS       fixed time step of a headless run (0.0001 to 1; default 1/60)\n"
        "  --size WxH           the window's size in pixels (default 1280x720), e.g. --size 720x1280\n"
        "  --config-dir DIR     keep the settings in DIR\n"
        "  --data-dir DIR       keep the save file in DIR\n"
        "  --pref KEY=VALUE     store a setting before the game starts (repeatable), e.g. --pref BasicTutorial=1\n"
        "  --device-time TIME   run with the device clock standing at TIME (ISO 8601, e.g. 2026-06-01T12:30:00)\n"
        "                       before the save file is read: a testing aid for the offline bonus and build dates\n"
        "  --showcase           show the renderer's showcase scene instead of the game (window only)\n"
        "  --help               print this text\n"
        "  --version            print the game's version\n",
        program);
}

}  // namespace engine
