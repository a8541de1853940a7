// Helpers of the interface tests: copies of the shipped interface templates, time in seconds, log capture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameTest.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace uitest {

// A live copy of a template under assets/Templates/UI (null when it does not load: the test fails).
inline engine::GameObject* Spawn(std::string_view name) {
    engine::GameObject* original = engine::Resources::LoadTemplate("Templates/UI/" + std::string(name));
    EXPECT_NE(original, nullptr) << name;
    return original ? engine::Instantiate(original) : nullptr;
}

// Frames of the tests' 1/60 s step in a number of seconds.
inline int Frames(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

// Collects log lines of a level and above while it lives.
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

}  // namespace uitest
