// Collects the log lines of a level and above (with `only`, of that level alone) while it lives, then puts
// the log back as it was. A fixture keeps one as a member to collect a whole case's lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

class LogCapture {
public:
    explicit LogCapture(engine::LogLevel level = engine::LogLevel::Info, bool only = false) {
        previous_ = engine::Log::Level();
        engine::Log::SetLevel(level);
        engine::Log::SetSink([this, level, only](engine::LogLevel at, std::string_view line) {
            if (!only || at == level) lines.emplace_back(line);
        });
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
