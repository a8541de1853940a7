// Helpers of the interface tests: copies of the shipped interface templates, time in seconds.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "platform/GameObject.h"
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

}  // namespace uitest
