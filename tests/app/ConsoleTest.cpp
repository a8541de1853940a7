// The developer console and the headless runner, driven in-process through RunConsole.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/PObject_Base.h"
#include "maps/LoadGame.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scenes.h"
#include "platform/Time.h"
#include "platform/ui/Text.h"
#include "support/GameTest.h"
#include "support/Scenario.h"

namespace {

using nlohmann::json;

// Splits on newlines the way std::getline does: a final newline adds no empty element, so "a\nb\n"
// gives two lines and "" gives none. A blank line in the middle is kept, so the size checks below
// also catch stray blank output.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What one console run left behind. The code starts at -1, which none of the tests expect, so a
// result that was never filled in cannot pass for a finished run.
struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Plays a whole script as one complete run, with string streams in place of the process's own. The
// run includes its end: the tests below expect every live object to be gone and time to be back at
// 0 afterwards, so anything a test sets up beforehand serves one call only and its raw pointers
// are dead after it.
RunResult RunScript(const std::string& script, ConsoleRunOptions options = {}) {
    std::istringstream in(script);
    std::ostringstream out, err;
    RunResult r;
    r.code = RunConsole(in, out, err, options);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Counts the application's quit events into a counter the test owns.
class QuitProbe : public engine::Component {
    VI_COMPONENT(QuitProbe)
public:
    // Must be set before the run starts, because the quit event increments through it without a
    // null check. It points at a counter outside the component, so the count can still be read
    // after the run has destroyed the probe.
    int* quits = nullptr;
    void OnApplicationQuit() override { ++*quits; }
};

class ConsoleTest : public GameTest {};

TEST(ConsoleSplit, SplitsWordsQuotesAndComments) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {" \t \r", {}},
        {"frames 10", {"frames", "10"}},
        {"  tap   1\t2  \r", {"tap", "1", "2"}},
        {R"(press "Canvas/Build Menu/Ok_" now)", {"press", "Canvas/Build Menu/Ok_", "now"}},
        {R"(echo "")", {"echo", ""}},
        {R"(echo a"b c"d)", {"echo", "ab cd"}},
        {R"(echo "say \"hi\" \\ \n")", {"echo", R"(say "hi" \ \n)"}},
        {R"(echo "unclosed  quote)", {"echo", "unclosed  quote"}},
        {"# the whole line", {}},
        {"   # indented comment", {}},
        {"frames 5 # five more", {"frames", "5"}},
        {"frames 5 #five", {"frames", "5"}},
        {R"(echo "# kept" a#b)", {"echo", "# kept", "a#b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Console::Split(c.line), c.words) << c.line;
}

TEST_F(ConsoleTest, BadCommandsGiveOneErrorLineAndTheRunGoesOn) {
    // Shows that an exception thrown inside a command becomes that command's error line instead of
    // ending the run. The command is not taken out again here, so its description also has to meet
    // the length that the help test asks of every listed command.
    engine::Console::Register("test-throws", "test-throws", "a command of this test that always throws",
                              [](const std::vector<std::string>&, engine::ConsoleContext&) { throw std::runtime_error("boom"); });
    struct Case {
        std::string line;
        std::string error;  // the whole error line
    };
    // Several numbers sit just past a limit. 4294967297 is 2^32 + 1, which would wrap to 1 in 32
    // bits. The 10000000 frame cap at 1/60 s a frame is 166666.67 s, printed as 166667. 1e40 and
    // 1e300 fit a double but not a float, while 1e999 overflows even a double. 1e3 is refused for
    // frames because the count must be written as plain digits.
    const Case cases[] = {
        {"xyz", "error: unknown command 'xyz' (type help)"},
        {"xyz frames 1", "error: unknown command 'xyz' (type help)"},
        {"frames", "error: frames: too few arguments (usage: frames N)"},
        {"frames 1 2", "error: frames: too many arguments (usage: frames N)"},
        {"frames x", "error: frames: N must be a whole number, got 'x'"},
        {"frames 1.5", "error: frames: N must be a whole number, got '1.5'"},
        {"frames -1", "error: frames: N must be 0 or more, got '-1'"},
        {"frames 99999999999999999999", "error: frames: N is out of range, got '99999999999999999999'"},
        {"seconds soon", "error: seconds: S must be a number, got 'soon'"},
        {"seconds nan", "error: seconds: S must be a number, got 'nan'"},
        {"seconds -2", "error: seconds: S must be 0 or more, got '-2'"},
        {"seconds 1e300", "error: seconds: S is too large: at most 166667 seconds (10000000 frames of 0.0166667 s; split "
                          "longer runs), got '1e300'"},
        {"seconds 1e14", "error: seconds: S is too large: at most 166667 seconds (10000000 frames of 0.0166667 s; split "
                         "longer runs), got '1e14'"},
        {"frames 4294967297", "error: frames: N must be at most 10000000 (one command's frames; split longer runs), got "
                              "'4294967297'"},
        {"frames 1e3", "error: frames: N must be a whole number, got '1e3'"},
        {"sceonds 1", "error: unknown command 'sceonds' (did you mean seconds? type help)"},
        {"help nothing", "error: help: no command 'nothing' (type help)"},
        {"help fram", "error: help: no command 'fram' (did you mean frames? type help)"},
        // A huge argument is shown by its start and its length, not repeated whole.
        {"frames " + std::string(60000, '7') + "x",
         "error: frames: N is out of range, got '777777777777777777777777777777777777777777777777… (60001 bytes)'"},
        {"press " + std::string(60000, 'z'), "error: press: no object 'zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz… (60000 bytes)'"},
        // A line longer than the console takes is skipped whole, with memory to match.
        {std::string(engine::Console::kMostLineBytes + 1, 'e'), "error: the line is longer than 65536 bytes: skipped"},
        {"quit now", "error: quit: too many arguments (usage: quit)"},
        {"state all", "error: state: too many arguments (usage: state)"},
        {"set money", "error: set: too few arguments (usage: set money X | set research X | set level N | set language 10|28|34 | set fuel coal|oil|gas|nuclear UNITS | set river FILL [RESERVOIR])"},
        {"set speed 3", "error: set: unknown value 'speed' (usage: set money X | set research X | set level N | set language 10|28|34 | set fuel coal|oil|gas|nuclear UNITS | set river FILL [RESERVOIR])"},
        {"set money lots", "error: set: money must be a number, got 'lots'"},
        {"set money -5", "error: set: money must be 0 or more, got '-5'"},
        {"set money 1e40", "error: set: money is too large, got '1e40'"},
        {"set research inf", "error: set: research must be a number, got 'inf'"},
        {"set level 1.5", "error: set: level must be a whole number, got '1.5'"},
        {"set level -1", "error: set: level must be from 0 to 2147483647, got '-1'"},
        {"test-throws", "error: test-throws: boom"},
        {"key nosuchkey", "error: key: no key is named 'nosuchkey' (a character such as w or 1, f1 to f24, or one of "
                          "left, right, up, down, escape, return, space, tab, backspace, delete, home, end, pageup, "
                          "pagedown, insert)"},
        {"key f25", "error: key: no key is named 'f25' (a character such as w or 1, f1 to f24, or one of left, right, "
                    "up, down, escape, return, space, tab, backspace, delete, home, end, pageup, pagedown, insert)"},
        // A float too large for a float would be stored as null.
        {"pref TestFloat 1e300", "error: pref: TestFloat is out of range, got '1e300'"},
        {"pref TestFloat 1e999", "error: pref: TestFloat is out of range, got '1e999'"},
    };
    for (const Case& c : cases) {
        // Some cases are tens of thousands of bytes long, so failure messages quote only the first
        // 80.
        const std::string line = c.line.substr(0, 80);
        // The case sits between two echoes and is followed by a known number of frames. That
        // proves the lines before and after it still run, and that the bad line neither ended the
        // run nor swallowed its neighbour.
        const RunResult r = RunScript("echo before\n" + c.line + "\necho after\nframes 2\nstate\n");
        EXPECT_EQ(r.code, 0) << line;
        // Comparing the whole list demands exactly one error line, so a second message caused by
        // the same mistake would fail as well.
        EXPECT_EQ(Lines(r.err), std::vector<std::string>{c.error}) << line;
        const std::vector<std::string> out = Lines(r.out);
        // An assertion that stops the test, because out[2] is read and parsed below.
        ASSERT_EQ(out.size(), 3u) << line << "\n" << r.out;
        EXPECT_EQ(out[0], "before");
        EXPECT_EQ(out[1], "after");
        // The bad line changed nothing: two frames ran, the state is the first one.
        const json state = json::parse(out[2]);
        // Exactly 2 means the refused command ran no frames of its own: "frames 1 2", for
        // instance, must not run one frame before it complains about the extra argument.
        EXPECT_EQ(state["frame"], 2) << line;
        EXPECT_EQ(state["money"], 20000.0) << line;
        EXPECT_EQ(state["level"], 0) << line;
    }
}

TEST_F(ConsoleTest, ErrorLinesOfAScriptNameTheLine) {
    ConsoleRunOptions options;
    options.source = "run.txt";
    const RunResult r = RunScript("# set-up\n\nframes 1\nfly away\n", options);
    EXPECT_EQ(r.err, "run.txt:4: error: unknown command 'fly' (type help)\n");
}

TEST_F(ConsoleTest, StrictStopsAtTheFirstErrorWithCode2) {
    int quits = 0;
    // The counter lives on this test's stack and outlasts the probe, which is destroyed during the
    // first run. The second run therefore has no probe in it.
    engine::GameObject::Create("probe")->AddComponent<QuitProbe>()->quits = &quits;
    const std::string script = "echo one\nframes two\necho two\nxyz\n";

    ConsoleRunOptions strict;
    strict.strict = true;
    const RunResult stopped = RunScript(script, strict);
    EXPECT_EQ(stopped.code, 2);
    EXPECT_EQ(stopped.out, "one\n");
    EXPECT_EQ(Lines(stopped.err).size(), 1u) << stopped.err;
    EXPECT_EQ(quits, 0) << "an aborted run does not quit the game (no save)";
    // Stopping early skips the quit event but not the clean-up: no object is left for the next
    // run.
    EXPECT_EQ(engine::LiveObjectCount(), 0u);

    // The same script without strict passes over both bad lines: both echoes print, two errors are
    // reported and the code is still 0.
    const RunResult lenient = RunScript(script);
    EXPECT_EQ(lenient.code, 0);
    EXPECT_EQ(lenient.out, "one\ntwo\n");
    EXPECT_EQ(Lines(lenient.err).size(), 2u) << lenient.err;
}

TEST_F(ConsoleTest, QuitOrTheEndOfInputQuitsTheGameAndResetsTheEngine) {
    struct Case {
        std::string script;
        std::string out;
    };
    const Case cases[] = {
        {"frames 3\necho a\nquit\necho b\nxyz\n", "a\n"},  // nothing after quit runs
        {"frames 3\necho a", "a\n"},                     // end of input, last line without a newline
        {"", ""},
    };
    for (const Case& c : cases) {
        int quits = 0;
        engine::GameObject* go = engine::GameObject::Create("probe");
        go->AddComponent<QuitProbe>()->quits = &quits;
        // The run destroys the object, so the raw pointer must not be used afterwards. The Ref
        // turns false once its object is gone, which lets the test ask about it without touching
        // it.
        const engine::Ref<engine::GameObject> probe(go);
        const RunResult r = RunScript(c.script);
        EXPECT_EQ(r.code, 0) << c.script;
        EXPECT_EQ(r.out, c.out) << c.script;
        EXPECT_EQ(r.err, "") << c.script;
        // Once, not twice: after an explicit quit the input ends too, and that must not send the
        // event again. An empty script still counts as a run and quits the game.
        EXPECT_EQ(quits, 1) << c.script;
        EXPECT_FALSE(probe) << c.script;
        EXPECT_EQ(engine::Time::frameCount(), 0u) << "time starts again";
        // The request has to be cleared along with the clock, since the cases share one process
        // and the next one starts from whatever this one leaves.
        EXPECT_FALSE(engine::Engine::QuitRequested());
    }
}

TEST_F(ConsoleTest, FramesAndSecondsAdvanceTimeExactly) {
    struct Case {
        std::string script;
        double step;
        uint64_t frames;
    };
    // Seconds become the nearest whole number of frames, S divided by the step: 0.5 s gives 30 and
    // 0.25 s gives 15, so the mixed script ends on frame 48. With a step of 0.02, one second is 50
    // frames.
    const Case cases[] = {
        {"frames 0", 1.0 / 60.0, 0},
        {"frames 10", 1.0 / 60.0, 10},
        {"seconds 1", 1.0 / 60.0, 60},
        {"seconds 0.5\nframes 3\nseconds 0.25", 1.0 / 60.0, 30 + 3 + 15},
        {"seconds 0.01", 1.0 / 60.0, 1},   // 0.6 frames rounds to 1
        {"seconds 0.005", 1.0 / 60.0, 0},  // 0.3 frames rounds to 0
        {"seconds 1", 0.02, 50},
        {"seconds 3600", 1.0 / 60.0, 216000},
    };
    for (const Case& c : cases) {
        ConsoleRunOptions options;
        options.step = c.step;
        const RunResult r = RunScript(c.script + "\nstate\n", options);
        ASSERT_EQ(r.err, "") << c.script;
        // The whole output is parsed as one document, which works because frames and seconds print
        // nothing themselves.
        const json state = json::parse(r.out);
        EXPECT_EQ(state["frame"].get<uint64_t>(), c.frames) << c.script;
        const double expected = static_cast<double>(c.frames) * c.step;
        // The tolerance is relative, but never below 1e-9. For 3600 s it is 3.6e-6, finer than the
        // roughly 0.00024 between neighbouring floats at that size, so a clock kept in single
        // precision would fail.
        EXPECT_NEAR(state["time"].get<double>(), expected, 1e-9 * std::max(1.0, expected)) << c.script;
    }
}

TEST_F(ConsoleTest, StateIsOneLineOfJsonWithTheGameState) {
    engine::GameObject* counters = engine::GameObject::Create("Counters");
    auto* moneyText = engine::GameObject::Create("Money", &counters->transform())->AddComponent<engine::Text>();
    auto* researchText = engine::GameObject::Create("Research", &counters->transform())->AddComponent<engine::Text>();
    // No scene is loaded in this test, so the manager and its two counters are built and joined by
    // hand.
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->text_Money = moneyText;
    gm->text_Research = researchText;

    // The list holds a building that is gone (left out) and one that stands at (1, 2, 3) facing 90 degrees.
    engine::GameObject* gone = engine::GameObject::Create("gone");
    // The reference is taken while the component is alive and the object is destroyed straight
    // after, so what goes into the list is an entry that already points at nothing.
    const engine::Ref<PObject_Base> stale(gone->AddComponent<PObject_Base>());
    engine::DestroyImmediate(gone);
    GameManager::GameBuildings.push_back(stale);
    engine::GameObject* house = engine::GameObject::Create("house");
    house->transform().SetPosition({1.0f, 2.0f, 3.0f});
    house->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    auto* building = house->AddComponent<PObject_Base>();
    // A local that the building points to, so it has to stay alive until the run below has printed
    // the state.
    SO_Build record;
    record.SetAssetName("Solar_Small");
    building->build = &record;
    building->builtMapIndex = 2;
    GameManager::GameBuildings.push_back(building);
    // Upgrades only the first technology, so that the loop below can tell an upgraded entry from
    // the untouched ones.
    GameManager::technologies[0].Upgrade();

    // The frame between the set commands and state gives the counters a chance to redraw: their
    // texts are expected to show the new amounts.
    const RunResult r = RunScript("set money 1234.5\nset research 7\nset level 3\nframes 1\nstate\n");
    ASSERT_EQ(r.err, "");
    ASSERT_EQ(Lines(r.out).size(), 1u) << r.out;
    const json s = json::parse(r.out);

    for (const char* key : {"money", "research", "totalResearch", "level", "currentMapIndex", "language",
                            "technologies", "buildings", "moneyText", "researchText", "time", "frame"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["money"], 1234.5);
    EXPECT_EQ(s["research"], 7.0);
    // Setting research changes the current amount only; the running total stays at 0.
    EXPECT_EQ(s["totalResearch"], 0.0);
    EXPECT_EQ(s["level"], 3);
    EXPECT_EQ(s["currentMapIndex"], -1);
    EXPECT_EQ(s["language"], 10);
    // The expected text comes from the game's own formatter, so this checks that the counter shows
    // the right amount and not how amounts are written.
    EXPECT_EQ(s["moneyText"], GameManagerClasses::FormatCurrency(1234.5f));
    EXPECT_EQ(s["researchText"], GameManagerClasses::FormatCurrency(7.0f));
    EXPECT_EQ(s["frame"], 1);
    EXPECT_DOUBLE_EQ(s["time"].get<double>(), 1.0 / 60.0);

    ASSERT_EQ(s["technologies"].size(), GameManager::kTechnologyCount);
    const auto initial = GameManager::InitialTechnologies();
    for (size_t i = 0; i < initial.size(); ++i) {
        const json& t = s["technologies"][i];
        EXPECT_EQ(t["baseProduction"], initial[i].BaseProduction) << i;
        EXPECT_EQ(t["currentPercentage"], initial[i].CurrentPercentage) << i;
        // Only the level differs for the upgraded entry: its base production and percentage are
        // still compared with the initial table.
        EXPECT_EQ(t["upgradeLevel"], i == 0 ? 1 : 0) << i;
    }

    ASSERT_EQ(s["buildings"].size(), 1u) << s["buildings"].dump();
    const json& b = s["buildings"][0];
    // The index is the place in the game's own list, not in the printed array. The dead entry
    // holds place 0 and is left out, so the only building printed carries index 1.
    EXPECT_EQ(b["index"], 1);
    EXPECT_EQ(b["class"], "PObject_Base");
    EXPECT_EQ(b["record"], "Solar_Small");
    EXPECT_EQ(b["map"], 2);
    ASSERT_EQ(b["position"].size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(b["position"][i].get<double>(), 1.0 + i, 1e-5) << i;
    EXPECT_NEAR(b["rotationY"].get<double>(), 90.0, 1e-3);
}

class HeadlessBootTest : public Scenario {};

TEST_F(HeadlessBootTest, BootLoadsTheIslandAndTheGameSceneOnMap1) {
    using engine::SceneManager;
    ASSERT_TRUE(Boot());
    EXPECT_TRUE(SceneManager::IsLoaded(0));  // the loading screen's scene stays, its screen hides itself
    EXPECT_TRUE(SceneManager::IsLoaded(1));
    EXPECT_FALSE(SceneManager::IsLoaded(2));
    EXPECT_TRUE(SceneManager::IsLoaded(3));
    // Three scenes are loaded at once, and the active one has to be the game scene rather than the
    // loading screen or the island.
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 3);
    EXPECT_FALSE(LoadGame::LoadingGame);

    // The current map is checked only after some game time has passed, not straight after the
    // boot.
    Run("seconds 2");
    EXPECT_EQ(State()["currentMapIndex"], 1);
}

// The loading screen has finished before the script's first line: the centrals the scenes hold are listed
// ahead of whatever the script buys, and the counters show the money.
TEST_F(HeadlessBootTest, AScriptsFirstPurchaseIsListedAfterTheCentrals) {
    const std::string script = (Folder() / "buy.txt").string();
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the runner opens the file.
    std::ofstream(script) << "spawn Transformator_Small\nstate\n";
    engine::CommandLine commandLine;
    commandLine.headless = true;
    // Strict turns a failed spawn into a non-zero code, so the check on the code stops the test
    // before the output is read.
    commandLine.strict = true;
    commandLine.script = script;

    // RunHeadless takes no streams and writes to the process's standard output, so that is
    // captured; the capture is ended before any assertion can leave the test.
    testing::internal::CaptureStdout();
    const int code = RunHeadless(commandLine);
    const std::vector<std::string> out = Lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(code, 0);
    ASSERT_EQ(out.size(), 2u);
    // rfind with position 0 is a starts-with test. The two centrals hold places 0 and 1, so the
    // first building bought must be number 2.
    EXPECT_EQ(out[0].rfind("spawned Transformator_Small as building 2 ", 0), 0u) << out[0];
    const json state = json::parse(out[1]);
    EXPECT_EQ(state["loading"], false);
    EXPECT_EQ(state["safeToSave"], true);
    EXPECT_EQ(state["moneyText"], "20.00K");
    ASSERT_EQ(state["buildings"].size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(state["buildings"][i]["index"], i);
        EXPECT_EQ(state["buildings"][i]["class"], i < 2 ? "ElectricCentral" : "GenericEnergyTechnology") << i;
    }
}

TEST_F(ConsoleTest, HelpGivesEveryCommandOneLineOfMeaningAndEchoJoinsItsWords) {
    // echo joins its words with one space: the wide gaps between words shrink, while the two
    // spaces inside the quotes survive, giving "a b  c".
    const RunResult r = RunScript("help\necho  a   \"b  c\"\n");
    std::vector<std::string> out = Lines(r.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "a b  c");
    // Drops the echo's line so that what is left is the help text alone, ready to compare with
    // HelpLines.
    out.pop_back();
    EXPECT_EQ(out, engine::Console::HelpLines());
    const std::vector<std::string> usages = engine::Console::Usages();
    ASSERT_EQ(out.size(), usages.size());
    for (size_t i = 0; i < out.size(); ++i) {
        // "usage — what it does", one line.
        EXPECT_EQ(out[i].rfind(usages[i] + " — ", 0), 0u) << out[i];
        // The separator takes 5 of the extra bytes (two spaces and a three-byte dash), so a
        // description needs at least 16 bytes to pass.
        EXPECT_GT(out[i].size(), usages[i].size() + 20) << out[i];
    }
    for (const char* name : {"help", "frames", "seconds", "quit", "echo", "state", "set", "tap", "press", "spawn", "link"})
        EXPECT_TRUE(engine::Console::Has(name)) << name;

    const RunResult frames = RunScript("help frames\n");
    EXPECT_EQ(Lines(frames.out).front(), "usage: frames N");
    EXPECT_EQ(frames.err, "");
}

TEST_F(ConsoleTest, HeadlessCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::optional<double> step;
        size_t errors;
    };
    // Steps of 0.0001 and 1 are accepted, while 0, negative numbers, 2 and far smaller values are
    // refused. A refused step gives one error and leaves the option empty, so no unusable value is
    // passed on. Both ways of writing it, with a space and with =, are covered.
    const Case cases[] = {
        {{"--headless"}, std::nullopt, 0},
        {{"--step", "0.02"}, 0.02, 0},
        {{"--step=0.5"}, 0.5, 0},
        {{"--step", "0"}, std::nullopt, 1},
        {{"--step", "-1"}, std::nullopt, 1},
        {{"--step", "fast"}, std::nullopt, 1},
        {{"--step", "1"}, 1.0, 0},
        {{"--step", "0.0001"}, 0.0001, 0},
        // A step that would run the loading screen for hours, or overflow the frame count.
        {{"--step", "1e-9"}, std::nullopt, 1},
        {{"--step", "1e-300"}, std::nullopt, 1},
        {{"--step", "2"}, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The parser expects the program's name first, as in main. It has to go in before the
        // pointers are collected, because inserting can move the strings and leave earlier
        // pointers dangling.
        args.insert(args.begin(), "voltisle");
        std::vector<char*> argv;
        // The loop takes references because argv points into the strings themselves; pointers into
        // copies would be dead by the time of the parse.
        for (std::string& a : args) argv.push_back(a.data());
        const engine::CommandLine cl = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(cl.step, c.step) << args.back();
        EXPECT_EQ(cl.errors.size(), c.errors) << args.back();
    }

    engine::CommandLine missing;
    missing.headless = true;
    missing.script = (std::filesystem::temp_directory_path() / "voltisle-no-such-script.txt").string();
    testing::internal::CaptureStderr();
    // A script that cannot be opened gives 1, which a caller can tell from the 2 of a strict run
    // stopped by a bad command.
    EXPECT_EQ(RunHeadless(missing), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    // Looks for a part of the message only, since the system's reason follows the closing quote.
    EXPECT_NE(err.find("cannot open script '" + *missing.script + "'"), std::string::npos) << err;
}

}  // namespace
