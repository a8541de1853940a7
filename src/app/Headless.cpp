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

namespace {

class HeadlessContext final : public engine::ConsoleContext {
public:
    HeadlessContext(std::ostream& out, double step) : out_(out), step_(step) {}

    void Print(std::string_view line) override {
        out_.write(line.data(), static_cast<std::streamsize>(line.size()));
        out_.put('\n');
    }

    // A quit requested by a frame (or before) stops the run: no frame runs after it.
    void RunFrames(long long n) override {
        for (long long i = 0; i < n && !engine::Engine::QuitRequested(); ++i) engine::Engine::Frame(step_);
    }

    bool RunUntil(const std::function<bool()>& predicate, long long maxFrames) override {
        for (long long i = 0; i < maxFrames; ++i) {
            if (predicate()) return true;
            if (engine::Engine::QuitRequested()) return false;
            engine::Engine::Frame(step_);
        }
        return predicate();
    }

    double StepSeconds() const override { return step_; }

private:
    std::ostream& out_;
    double step_;
};

}  // namespace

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

    bool booted = false;
    try {
        booted = BootGame();
    } catch (const std::exception& e) {
        std::cerr << "error: start-up: " << e.what() << '\n';
    }
    if (!booted) {
        std::cerr << "error: the game did not start\n";
        engine::Engine::Reset();
        return 1;
    }

    std::istream& in = fromFile ? static_cast<std::istream&>(script) : std::cin;
    const int code = RunConsole(in, std::cout, std::cerr, options);
    engine::Settings::Flush();
    return code;
}
