// However input arrives and however the process ends, a run ends cleanly: a script's lines are text of a
// bounded length, SIGINT/SIGTERM quit the game as `quit` does, a run that must end at once quits the game
// first and then ends without touching freed memory, and a final save that fails fails the run.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Headless.h"
#include "platform/CommandLine.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "support/GameTest.h"
#include "support/Scenario.h"

namespace {

// Says on standard error that the application's quit event reached it; raises a signal at a chosen frame.
class ExitProbe : public engine::Component {
    VI_COMPONENT(ExitProbe)
public:
    int* quits = nullptr;
    int* updates = nullptr;
    int raiseAt = -1;
    int signal = SIGINT;
    void Update() override {
        if (updates && ++*updates == raiseAt) std::raise(signal);
    }
    void OnApplicationQuit() override {
        if (quits) ++*quits;
        std::fputs("the game quit\n", stderr);
    }
};

struct Outcome {
    int code = -1;
    std::string out, err;
};

Outcome RunText(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out, err;
    ConsoleRunOptions options;
    options.source = "s.txt";
    Outcome r;
    r.code = RunConsole(in, out, err, options);
    r.out = out.str();
    r.err = err.str();
    return r;
}

class ScriptInput : public GameTest {};

TEST_F(ScriptInput, LinesAreTextOfBoundedLength) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string script;
        std::string out, err;
        int code;
    };
    const Case cases[] = {
        {"a byte-order mark before the first line", "\xEF\xBB\xBF" "echo a\necho b\n", "a\nb\n", "", 0},
        {"Windows line ends", "echo a\r\necho b\r\n", "a\nb\n", "", 0},
        {"a line past the cap is skipped and the run goes on",
         "echo a\n" + std::string(100000, 'x') + "\necho b\n", "a\nb\n",
         "s.txt:2: error: the line is longer than 65536 bytes: skipped\n", 0},
        {"a NUL byte ends input that is not text", "echo a\n\0\0\0echo b\n"s, "a\n",
         "s.txt:2: error: the line holds a NUL byte: this is not text, the rest is not read\n", 1},
    };
    for (const Case& c : cases) {
        const Outcome r = RunText(c.script);
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.code, c.code) << c.what;
    }
}

class ScriptFiles : public Scenario {};

TEST_F(ScriptFiles, AScriptThatIsNotAReadableTextFileFailsWithTheReason) {
    struct Case {
        std::string script;
        std::string error;  // part of standard error
    };
    const Case cases[] = {
        {Folder().string(), "error: cannot open script '" + Folder().string() + "': Is a directory"},
        {(Folder() / "missing.txt").string(), "error: cannot open script '" + (Folder() / "missing.txt").string() +
                                                  "': No such file or directory"},
        // Endless zeros: refused at the first byte instead of read into memory without end.
        {"/dev/zero", "/dev/zero:1: error: the line holds a NUL byte"},
    };
    for (const Case& c : cases) {
        engine::CommandLine commandLine;
        commandLine.headless = true;
        commandLine.script = c.script;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int code = RunHeadless(commandLine);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1) << c.script;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
}

class RunEnds : public Scenario {};

TEST_F(RunEnds, SigintAndSigtermQuitTheGameAsQuitDoes) {
    for (const int signal : {SIGINT, SIGTERM}) {
        int quits = 0, updates = 0;
        auto* probe = engine::GameObject::Create("probe")->AddComponent<ExitProbe>();
        probe->quits = &quits;
        probe->updates = &updates;
        probe->raiseAt = 10;
        probe->signal = signal;
        testing::internal::CaptureStderr();
        const Outcome r = RunText("frames 1000000\necho not reached\n");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.code, 0) << signal;
        EXPECT_EQ(r.out, "") << "the run stopped at the signal";
        EXPECT_EQ(updates, 10) << "no frame ran after it";
        EXPECT_EQ(quits, 1) << "the game quit (and so saved) once";
        EXPECT_EQ(engine::LiveObjectCount(), 0u);
        EXPECT_FALSE(engine::Engine::QuitRequested());
    }
    // The handlers are the process's own again.
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_TRUE(now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN);
}

// A quit whose save fails (a full disk, a read-only folder) fails the run, with the system's reason.
TEST_F(RunEnds, AQuitWhoseSaveFailsFailsTheRun) {
    ASSERT_TRUE(Boot());
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 16;  // no file beyond 16 bytes: the disk is full
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStderr();
    const Outcome full = RunText("quit\n");
    testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.err, "error: the game could not be saved: File too large\n");

    ASSERT_TRUE(Boot());
    const Outcome fine = RunText("quit\n");
    EXPECT_EQ(fine.code, 0);
    EXPECT_EQ(fine.err, "");
}

// A run that cannot go on (the window run's display went away) ends the process at once: the game quits
// (and so saves) first, while everything it reads is alive, and no exit handler or static destructor runs
// after it. The display itself is killed in tests/desktop/window_ends_test.sh.
TEST_F(RunEnds, EndingTheProcessQuitsTheGameFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!Boot()) std::_Exit(90);
            engine::GameObject::Create("probe")->AddComponent<ExitProbe>();
            console.Run("spawn Transformator_Small");
            console.Run("spawn Solar_Small");
            console.Run("link 3 2");
            console.Run("frames 30");
            engine::Engine::EndProcess(3);
        },
        testing::ExitedWithCode(3), "the game quit");
}

}  // namespace
