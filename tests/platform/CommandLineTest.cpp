/*
 * Feeds argument lists to the command-line parser and compares the resulting CommandLine, or its
 * list of error messages, with tables of expected results. Parse turns a list of strings into the
 * argc and argv that the parser takes, and the tests that need a parsed line go through it. Two
 * further tests hold the usage text against a list of options and against the man page source. The
 * Prefs tests go one step on: they hand the parsed settings to ApplyPrefs and look at what reaches
 * the Settings store, which a fixture points at a temporary folder.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/Settings.h"

using engine::CommandLine;

namespace {

// Builds the argument array in the form main receives it. The program name takes slot 0 and a null
// pointer closes the array, so {"--help"} becomes argc 2 with argv {"voltisle", "--help",
// nullptr}. The list is taken by value because the name is inserted into it and the parser wants
// writable char pointers.
CommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "voltisle");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so the insert above has to come first: it
    // shifts the strings and would leave earlier pointers stale.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return engine::ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

TEST(CommandLine, ParsesTheOptions) {
    // Members that a row does not name keep their defaults, so the comparison also notices an
    // option that changed something it should leave alone.
    struct Case {
        std::vector<std::string> args;
        CommandLine expected;
    };
    // The rows mix the two spellings, "--script FILE" and "--script=FILE". A repeated --script
    // keeps the last value, and a lone "-" counts as a value although it starts with a hyphen. In
    // the last row the offset -03:00 is expected as -180, which is minutes: -3 * 60.
    const Case cases[] = {
        {{}, {}},
        {{"--headless", "--strict"}, {.headless = true, .strict = true}},
        {{"--help"}, {.help = true}},
        {{"--version"}, {.version = true}},
        {{"--script", "run.txt", "--headless"}, {.headless = true, .script = "run.txt"}},
        {{"--script=a b.txt"}, {.script = "a b.txt"}},
        {{"--script", "-"}, {.script = "-"}},
        {{"--script", "first", "--script", "second"}, {.script = "second"}},
        {{"--screenshot", "out.png", "--after", "2.5"}, {.screenshot = "out.png", .screenshotAfter = 2.5}},
        {{"--after=0", "--screenshot=x.png"}, {.screenshot = "x.png", .screenshotAfter = 0.0}},
        {{"--config-dir", "/tmp/c", "--data-dir", "/tmp/d"}, {.configDir = "/tmp/c", .dataDir = "/tmp/d"}},
        {{"--size", "720x1280"}, {.width = 720, .height = 1280}},
        // --pref adds a setting each time, in order; the value is everything after the first '='.
        {{"--pref", "BasicTutorial=1", "--pref=Volume=0.5", "--pref", "Name=a=b", "--pref", "Empty="},
         {.prefs = {{"BasicTutorial", "1"}, {"Volume", "0.5"}, {"Name", "a=b"}, {"Empty", ""}}}},
        // --device-time: a local date and time, the seconds and the offset optional.
        {{"--device-time", "2026-06-01T12:30"}, {.deviceTime = engine::Device::LocalDateTime{2026, 6, 1, 12, 30, 0}}},
        {{"--device-time=2024-02-29T23:59:59Z"}, {.deviceTime = engine::Device::LocalDateTime{2024, 2, 29, 23, 59, 59}}},
        {{"--device-time", "2026-06-01T08:00:05-03:00"},
         {.deviceTime = engine::Device::LocalDateTime{2026, 6, 1, 8, 0, 5, 0, -180}}},
    };
    for (const Case& c : cases) {
        const CommandLine got = Parse(c.args);
        EXPECT_EQ(got, c.expected) << testing::PrintToString(c.args) << " errors: "
                                   << testing::PrintToString(got.errors);
    }
}

TEST(CommandLine, ReportsBadArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // part of the only message
    };
    // The rows with a bad --after value also pass --screenshot, because --after without it is an
    // error of its own and would add a second message. "--config-dir --headless" shows that a
    // following option is not swallowed as the missing value. In the last row 10 << 20 gives the
    // 10485760 bytes named in the message.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"--fullscreen=1"}, "unknown option '--fullscreen'"},
        {{"-h"}, "unknown option '-h'"},
        {{"level.txt"}, "unexpected argument 'level.txt'"},
        {{"--script"}, "--script needs a value (--script FILE)"},
        {{"--config-dir", "--headless"}, "--config-dir needs a value (--config-dir DIR)"},
        {{"--data-dir="}, "--data-dir needs a non-empty value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--screenshot", "a.png", "--after", "soon"}, "seconds from 0 to 3600, got 'soon'"},
        {{"--screenshot", "a.png", "--after", "-1"}, "seconds from 0 to 3600, got '-1'"},
        {{"--screenshot", "a.png", "--after", "3s"}, "seconds from 0 to 3600, got '3s'"},
        {{"--screenshot", "a.png", "--after", "inf"}, "seconds from 0 to 3600, got 'inf'"},
        {{"--screenshot", "a.png", "--after", "1e40"}, "seconds from 0 to 3600, got '1e40'"},
        {{"--screenshot", "a.png", "--after", "3600.5"}, "seconds from 0 to 3600, got '3600.5'"},
        {{"--after", "1"}, "--after needs --screenshot"},
        {{"--pref", "BasicTutorial"}, "--pref needs KEY=VALUE (a setting's name, '=' and its value, e.g. BasicTutorial=1), got 'BasicTutorial'"},
        {{"--pref", "=1"}, "--pref needs KEY=VALUE"},
        {{"--pref"}, "--pref needs a value (--pref KEY=VALUE)"},
        {{"--device-time", "tomorrow"}, "--device-time needs a local date and time such as 2026-06-01T12:30"},
        {{"--device-time", "2026-02-30T10:00"}, "got '2026-02-30T10:00'"},
        {{"--device-time", "2026-06-01T24:00"}, "got '2026-06-01T24:00'"},
        {{"--device-time", "2026-06-01 10:00:61"}, "got '2026-06-01 10:00:61'"},
        {{"--device-time", "2026-6-1T10:00"}, "got '2026-6-1T10:00'"},
        {{"--device-time", "2026-06-01T10:00+3"}, "got '2026-06-01T10:00+3'"},
        {{"--size", "big"}, "--size needs WIDTHxHEIGHT in pixels, each from 240 to 8192, got 'big'"},
        {{"--size", "100x100"}, "each from 240 to 8192, got '100x100'"},
        {{"--size", "1280x720x2"}, "got '1280x720x2'"},
        {{"--size=99999x720"}, "got '99999x720'"},
        // A headless run has no window: these would be ignored without a word.
        {{"--headless", "--screenshot", "a.png"}, "--screenshot needs a window: leave out --headless"},
        {{"--showcase", "--headless"}, "--showcase needs a window: leave out --headless"},
        // A huge argument is not repeated whole.
        {{std::string(10 << 20, 'x')}, "unexpected argument 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx… (10485760 bytes)'"},
    };
    for (const Case& c : cases) {
        const CommandLine got = Parse(c.args);
        // Exactly one message means that a mistake sets off no follow-up errors. It has to be an
        // ASSERT, since errors[0] is read next and an empty list has no such element.
        ASSERT_EQ(got.errors.size(), 1u) << testing::PrintToString(c.args) << testing::PrintToString(got.errors);
        EXPECT_NE(got.errors[0].find(c.error), std::string::npos) << got.errors[0];
    }
    // Good options around a bad one still count.
    const CommandLine mixed = Parse({"--headless", "--bogus", "--script", "s.txt"});
    // The parser carries on after an error: --script stands behind --bogus and is still read.
    EXPECT_TRUE(mixed.headless);
    EXPECT_EQ(mixed.script, "s.txt");
    EXPECT_EQ(mixed.errors.size(), 1u);
}

TEST(CommandLine, UsageListsEveryOption) {
    const std::string usage = engine::CommandLineUsage("voltisle");
    for (const char* option : {"--headless", "--strict", "--script", "--screenshot", "--after", "--config-dir",
                               "--data-dir", "--pref", "--device-time", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The installed man page keeps up with --help: every option the usage lists has its entry there
// (written with roff's escaped hyphens, "\-\-data\-dir").
TEST(CommandLine, ManPageDescribesEveryOption) {
    // The source folder macro is joined to the path as a string literal, so the file is found
    // whatever the working directory is.
    std::ifstream in(VOLTISLE_SOURCE_DIR "/dist/voltisle.6.in");
    ASSERT_TRUE(in) << "dist/voltisle.6.in";
    // The extra parentheses around the first iterator keep this line from being read as a function
    // declaration.
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string usage = engine::CommandLineUsage("voltisle");
    // Matches stop at the first character that is not a lowercase letter or a hyphen, so a digit
    // or capital in an option name would cut it short here.
    const std::regex option("--[a-z-]+");
    int seen = 0;
    // The iterators refer to usage without copying it, so that string must stay alive and
    // unchanged during the loop.
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it) {
        std::string escaped;
        for (char ch : it->str()) escaped += ch == '-' ? std::string("\\-") : std::string(1, ch);
        // An entry starts its own line, as ".B" with the option or as ".BI" with the option, a
        // space and its argument. The leading newline keeps mentions inside running text from
        // counting.
        const bool entry = page.find("\n.B " + escaped) != std::string::npos ||
                           page.find("\n.BI " + escaped + " ") != std::string::npos;
        EXPECT_TRUE(entry) << it->str() << " has no entry in the man page";
        ++seen;
    }
    // Guards against an empty pass: if the pattern matched nothing, the loop would check nothing.
    // Matches are counted, not distinct options, so a name that the usage repeats counts again.
    EXPECT_GE(seen, 12);
}

// The start option's settings land in the store as the console's `pref` stores them, and are flushed; a value
// that does not fit its key stores none of them.
class Prefs : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's folder, and
    // remove_all clears what an earlier process with the same id may have left. Volume and Name
    // are stored beforehand so that the tests can see a float and a string key being overwritten.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("voltisle-prefs-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        engine::Settings::SetFolder(dir_);
        engine::Settings::SetFloat("Volume", 0.5f);
        engine::Settings::SetString("Name", "old");
    }
    void TearDown() override {
        // The store is pointed elsewhere before its folder is deleted.
        engine::Settings::SetFolder({});
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

// The key decides the type, not the look of the value: "1" for Volume and "12" for Name would both
// pass as whole numbers, yet they are read back as a float and a string.
TEST_F(Prefs, StoreEachValueUnderItsKeysType) {
    const CommandLine cl = Parse({"--pref", "BasicTutorial=1", "--pref", "Scale=1.25", "--pref", "Volume=1",
                                  "--pref", "Name=12", "--pref", "Big=-2147483648"});
    ASSERT_TRUE(cl.errors.empty());
    EXPECT_TRUE(engine::ApplyPrefs(cl).empty());
    // Read back from the file: the values were flushed.
    engine::Settings::SetFolder(dir_);
    // The fallback -1 differs from the expected 1, so a missing key cannot pass as a stored one.
    EXPECT_EQ(engine::Settings::GetInt("BasicTutorial", -1), 1);
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("Scale"), 1.25f);
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("Volume"), 1.0f);  // a float stays a float
    EXPECT_EQ(engine::Settings::GetString("Name"), "12");        // a string stays a string
    // Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would be a
    // negated wider constant.
    EXPECT_EQ(engine::Settings::GetInt("Big"), -2147483647 - 1);
}

TEST_F(Prefs, AValueThatDoesNotFitStoresNothing) {
    struct Case {
        const char* pref;
        const char* error;
    };
    // 4294967296 is 2 to the power of 32, past the 32-bit range, and 1e39 lies above the largest
    // float, about 3.4e38.
    const Case cases[] = {
        {"BasicTutorial=two", "option --pref BasicTutorial=two: BasicTutorial must be a whole number, got 'two'"},
        {"BasicTutorial=", "BasicTutorial must be a whole number, got ''"},
        {"BasicTutorial=4294967296", "BasicTutorial must fit in 32 bits, got '4294967296'"},
        {"Volume=loud", "Volume must be a number, got 'loud'"},
        {"Volume=1e39", "Volume is out of range, got '1e39'"},
        {"Volume=nan", "Volume must be a number, got 'nan'"},
        {"Scale=1.5x", "Scale must be a number, got '1.5x'"},
    };
    for (const Case& c : cases) {
        // Good=3 is valid and comes first. If values were stored one by one, it would already be
        // in the store when the second one fails.
        const std::vector<std::string> errors = engine::ApplyPrefs(Parse({"--pref", "Good=3", "--pref", c.pref}));
        ASSERT_EQ(errors.size(), 1u) << c.pref;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_FALSE(engine::Settings::HasKey("Good")) << c.pref;
    }
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("Volume"), 0.5f);
    // No file at all: the failed call flushed nothing, and the values from SetUp were held in
    // memory.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "settings.json"));
}

}  // namespace
