#include "app/Headless.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <exception>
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
        // The first frame starts what the scenes hold. Commands typed before it would run first: what they
        // buy would be listed ahead of the centrals, and the counters would show nothing yet.
        if (booted) engine::Engine::Frame(step);
    } catch (const std::exception& e) {
        booted = false;
        err << "error: start-up: " << e.what() << '\n';
    }
    if (!booted) {
        err << "error: the game did not start\n";
        engine::Engine::Reset();
        return false;
    }
    return true;
}

int RunConsole(std::istream& in, std::ostream& out, std::ostream& err, const ConsoleRunOptions& options) {
    RegisterGame();
    HeadlessContext ctx(out, options.step);

    std::string line;
    long long lineNumber = 0;
    while (!engine::Engine::QuitRequested() && std::getline(in, line)) {
        ++lineNumber;
        const bool ok = engine::Console::Execute(line, ctx, [&](std::string_view message) {
            if (!options.source.empty()) err << options.source << ':' << lineNumber << ": ";
            err << message << '\n';
            err.flush();
        });
        out.flush();
        if (!ok && options.strict) {
            engine::Engine::Reset();
            return 2;
        }
    }

    engine::Engine::SendApplicationQuit();
    engine::Engine::Reset();
    return 0;
}

int RunHeadless(const engine::CommandLine& commandLine) {
    ConsoleRunOptions options;
    options.step = commandLine.step.value_or(options.step);
    options.strict = commandLine.strict;

    // "--script -" reads standard input, like no script at all.
    const bool fromFile = commandLine.script && *commandLine.script != "-";
    std::ifstream script;
    if (fromFile) {
        script.open(*commandLine.script);
        if (!script) {
            std::cerr << fmt::format("error: cannot open script '{}': {}\n", *commandLine.script,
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
