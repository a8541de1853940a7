// The state colours must stay apart for the common colour-vision deficiencies: every pair of states
// shown side by side differs clearly after a simulation of protanopia, deuteranopia and tritanopia.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "settings/Palette.h"

namespace {

glm::vec3 Linear(glm::vec3 c) {
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = c[i] <= 0.04045f ? c[i] / 12.92f : std::pow((c[i] + 0.055f) / 1.055f, 2.4f);
    return out;
}

// CIELAB (D65) of a linear RGB colour.
glm::vec3 Lab(glm::vec3 l) {
    const float x = (0.4124f * l.x + 0.3576f * l.y + 0.1805f * l.z) / 0.95047f;
    const float y = 0.2126f * l.x + 0.7152f * l.y + 0.0722f * l.z;
    const float z = (0.0193f * l.x + 0.1192f * l.y + 0.9505f * l.z) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116.0f * f(y) - 16.0f, 500.0f * (f(x) - f(y)), 200.0f * (f(y) - f(z))};
}

// Full-severity dichromacy simulations (Machado, Oliveira and Fernandes 2009), in linear RGB; rows of
// the matrix as written in the paper.
struct Vision {
    const char* name;
    float m[3][3];
};
constexpr Vision kVisions[] = {
    {"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"protanopia", {{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}}},
    {"deuteranopia", {{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}}},
    {"tritanopia", {{1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f}, {0.004733f, 0.691367f, 0.303900f}}},
};

glm::vec3 Seen(const Vision& v, glm::vec4 colour) {
    const glm::vec3 l = Linear(glm::vec3(colour));
    glm::vec3 s;
    for (int i = 0; i < 3; ++i) s[i] = std::clamp(v.m[i][0] * l.x + v.m[i][1] * l.y + v.m[i][2] * l.z, 0.0f, 1.0f);
    return Lab(s);
}

TEST(PaletteTest, StatesShownTogetherStayApartForEveryColourVision) {
    using S = PaletteState;
    const std::vector<std::vector<S>> groups = {
        {S::PlacementValid, S::PlacementInvalid},
        {S::Hint, S::Alert, S::Error},
        {S::FlowFull, S::FlowPartial, S::Overload},
        {S::FlowFull, S::FlowPartial, S::FlowNone},
    };
    constexpr float kMinDifference = 30.0f;  // CIE76 ΔE; about 2.3 is "just noticeable"
    for (const Vision& v : kVisions)
        for (const auto& group : groups)
            for (size_t a = 0; a < group.size(); ++a)
                for (size_t b = a + 1; b < group.size(); ++b) {
                    const float d = glm::length(Seen(v, Palette::Color(group[a])) - Seen(v, Palette::Color(group[b])));
                    EXPECT_GE(d, kMinDifference) << v.name << ": " << Palette::Name(group[a]) << " against "
                                                 << Palette::Name(group[b]);
                }
}

TEST(PaletteTest, EveryStateHasItsOwnShapeWithinAGroup) {
    using S = PaletteState;
    EXPECT_NE(Palette::Shape(S::PlacementValid), Palette::Shape(S::PlacementInvalid));
    EXPECT_NE(Palette::Shape(S::Hint), Palette::Shape(S::Alert));
    EXPECT_NE(Palette::Shape(S::Alert), Palette::Shape(S::Error));
    EXPECT_NE(Palette::Shape(S::FlowFull), Palette::Shape(S::FlowPartial));
    EXPECT_NE(Palette::Shape(S::FlowPartial), Palette::Shape(S::FlowNone));
}

}  // namespace
