// Fixture of the game tests: every case starts from a fresh engine and the game's first values.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Console.h"
#include "platform/Engine.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Frame(1.0 / 60.0);
    }
    // Steps until done() holds, at most maxFrames frames; false when it never did.
    static bool StepUntil(const std::function<bool()>& done, int maxFrames = 10000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
};

// A console that prints into a list and advances frames at the fixed step, for tests that drive commands.
class Capture final : public engine::ConsoleContext {
public:
    std::vector<std::string> lines;
    void Print(std::string_view line) override { lines.emplace_back(line); }
    void RunFrames(long long n) override {
        for (long long i = 0; i < n; ++i) engine::Engine::Frame(1.0 / 60.0);
    }
    bool RunUntil(const std::function<bool()>& p, long long maxFrames) override {
        for (long long i = 0; i < maxFrames && !p(); ++i) engine::Engine::Frame(1.0 / 60.0);
        return p();
    }
};
