// Console lines run in-process the way a headless run runs them (the runner's own context, at its fixed
// step), with what each line prints handed back to the test. It boots nothing: the interface and input
// tests use it on their own objects, the game's scenarios through Scenario.
#pragma once

#include <source_location>
#include <sstream>
#include <string>
#include <string_view>

#include "app/Headless.h"

class ConsoleCapture {
public:
    static constexpr double kStep = 1.0 / 60.0;

    explicit ConsoleCapture(double step = kStep) : context_(out_, step) {}
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Runs one line and returns what it printed (its lines joined by '\n'). A line that fails fails the test
    // where it was called, with the line and its error; the failure is fatal, so ASSERT_NO_FATAL_FAILURE
    // around the call stops the test there.
    std::string Run(std::string_view line, std::source_location where = std::source_location::current());
    // Runs a line that must fail and returns its error line ("error: ..."); a line that succeeds fails the
    // test instead.
    std::string Error(std::string_view line, std::source_location where = std::source_location::current());

    // Runs a line that may fail either way (a case that tries several spots): "" when it succeeded, else
    // its error line.
    std::string Try(std::string_view line) { return Execute(line).error; }

    engine::ConsoleContext& context() { return context_; }
    double StepSeconds() const { return context_.StepSeconds(); }

private:
    struct Outcome {
        bool ok = false;
        std::string printed;
        std::string error;
    };
    Outcome Execute(std::string_view line);

    std::ostringstream out_;
    HeadlessContext context_;
};
