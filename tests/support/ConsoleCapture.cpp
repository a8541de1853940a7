/*
 * Runs one console line and keeps its printed text apart from its error message, so that a test
 * can expect either success or failure. The caller's source location goes into the report, which
 * then points at the test and not here.
 */
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/Console.h"

ConsoleCapture::Outcome ConsoleCapture::Execute(std::string_view line) {
    // Emptying the text leaves the stream's error flags alone, so clear() resets those too.
    out_.str("");
    out_.clear();
    Outcome outcome;
    outcome.ok = engine::Console::Execute(line, context_, [&](std::string_view e) { outcome.error = std::string(e); });
    outcome.printed = out_.str();
    // Only one newline is dropped: "a\n\n" becomes "a\n".
    if (!outcome.printed.empty() && outcome.printed.back() == '\n') outcome.printed.pop_back();
    return outcome;
}

std::string ConsoleCapture::Run(std::string_view line, std::source_location where) {
    Outcome outcome = Execute(line);
    if (!outcome.ok)
        GTEST_FAIL_AT(where.file_name(), static_cast<int>(where.line())) << "`" << line << "` failed: " << outcome.error;
    return std::move(outcome.printed);
}

std::string ConsoleCapture::Error(std::string_view line, std::source_location where) {
    Outcome outcome = Execute(line);
    if (outcome.ok)
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "`" << line << "` was expected to fail, but printed: " << outcome.printed;
    return std::move(outcome.error);
}
