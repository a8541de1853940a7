// Fixture of the game tests: every case starts from a fresh engine and the game's first values (every
// class-wide reset has run), and leaves one behind.
#pragma once

#include <gtest/gtest.h>

#include <functional>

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
