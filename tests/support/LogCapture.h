// Collects the log lines of a level and above while it lives, then puts the log back as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

class LogCapture {
public:
    explicit LogCapture(engine::LogLevel level = engine::LogLevel::Info) {
        previous_ = engine::Log::Level();
        engine::Log::SetLevel(level);
        engine::Log::SetSink([this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() {
        engine::Log::SetSink(nullptr);
        engine::Log::SetLevel(previous_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(std::string_view part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    engine::LogLevel previous_;
};
