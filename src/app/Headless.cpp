#include "app/Headless.h"

#include <fmt/format.h>

#include <csignal>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "app/GameBoot.h"
#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/Settings.h"

void HeadlessContext::Print(std::string_view line) {
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.put('\n');
}

void HeadlessContext::RunFrames(long long n) {
    for (long long i = 0; i < n && !engine::Engine::QuitRequested(); ++i) engine::Engine::Frame(step_);
}

bool HeadlessContext::RunUntil(const std::function<bool()>& predicate, long long maxFrames) {
    for (long long i = 0; i < maxFrames; ++i) {
        if (predicate()) return true;
        if (engine::Engine::QuitRequested()) return false;
        engine::Engine::Frame(step_);
    }
    return predicate();
}

bool BootHeadless(std::ostream& err, double step) {
    bool booted = false;
    try {
        booted = BootGame();
        // The loading screen runs as in the window, in game time: the first commands find the game on map 1
        // with the save file applied. Commands typed before would run first: what they buy would be listed
        // ahead of the centrals, and the counters would show nothing yet.
        const long long maxFrames = static_cast<long long>(120.0 / step);
        for (long long i = 0; booted && GameLoading() && i < maxFrames; ++i) engine::Engine::Frame(step);
        if (booted && GameLoading()) {
            err << "error: start-up: the loading screen did not finish\n";
            booted = false;
        }
    } catch (const std::exception& e) {
        booted = false;
        err << "error: start-up: " << e.what() << '\n';
    }
    if (!booted) {
        err << "error: the game did not start\n";
        engine::Engine::Reset();
        return false;
    }
    // From here on the game runs: however the run ends, the game quits (and saves) first.
    engine::Engine::QuitAtProcessExit(true);
    return true;
}

namespace {

extern "C" void OnQuitSignal(int) { engine::Engine::RequestQuit(); }

// SIGINT, SIGTERM and SIGHUP quit the game as the `quit` command does: the command running stops at its next
// frame, a read of standard input waiting for a line gives up (no SA_RESTART), and the run ends cleanly.
class QuitSignals {
public:
    QuitSignals() {
        struct sigaction action {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~QuitSignals() {
        for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    static constexpr size_t kCount = 3;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[kCount] {};
};

}  // namespace

int RunConsole(std::istream& in, std::ostream& out, std::ostream& err, const ConsoleRunOptions& options) {
    RegisterGame();
    HeadlessContext ctx(out, options.step);

    const QuitSignals signals;
    engine::Console::LineReader reader(in);
    std::string line;
    const auto errorLine = [&](std::string_view message) {
        if (!options.source.empty()) err << options.source << ':' << reader.lineNumber() << ": ";
        err << message << '\n';
        err.flush();
    };
    int code = 0;
    while (!engine::Engine::QuitRequested()) {
        const engine::Console::LineReader::Status status = reader.Next(line);
        using Status = engine::Console::LineReader::Status;
        if (status == Status::End) break;
        bool ok = false;
        if (status == Status::Line) {
            ok = engine::Console::Execute(line, ctx, errorLine);
        } else {
            errorLine(reader.Problem(status));
        }
        out.flush();
        if (status == Status::Binary) {
            // The rest of a file that is not text cannot be trusted: the run stops, as a failure.
            code = 1;
            break;
        }
        if (!ok && options.strict) {
            engine::Engine::Reset();
            return 2;
        }
    }
    if (in.bad()) {
        errorLine("error: reading the commands failed");
        code = 1;
    }

    if (const std::optional<std::string> failure = QuitGame()) {
        err << "error: the game could not be saved: " << *failure << '\n';
        if (code == 0) code = 1;
    }
    engine::Engine::Reset();
    return code;
}

int RunHeadless(const engine::CommandLine& commandLine) {
    ConsoleRunOptions options;
    options.step = commandLine.step.value_or(options.step);
    options.strict = commandLine.strict;

    // "--script -" reads standard input, like no script at all.
    const bool fromFile = commandLine.script && *commandLine.script != "-";
    std::ifstream script;
    if (fromFile) {
        std::error_code ec;
        if (std::filesystem::is_directory(*commandLine.script, ec)) {
            std::cerr << fmt::format("error: cannot open script '{}': {}\n", engine::Console::Shown(*commandLine.script),
                                     std::strerror(EISDIR));
            return 1;
        }
        script.open(*commandLine.script);
        if (!script) {
            std::cerr << fmt::format("error: cannot open script '{}': {}\n", engine::Console::Shown(*commandLine.script),
                                     std::strerror(errno));
            return 1;
        }
        options.source = *commandLine.script;
    }

    if (!BootHeadless(std::cerr, options.step)) return 1;

    std::istream& in = fromFile ? static_cast<std::istream&>(script) : std::cin;
    const int code = RunConsole(in, std::cout, std::cerr, options);
    engine::Settings::Flush();
    return code;
}
