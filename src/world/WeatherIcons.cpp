/*
 * Draws the weather icons in code and registers them as sprites under their paths. Register
 * describes a picture as a list of shapes, each a distance function with a colour, and Paint
 * samples them at every pixel and blends them back to front.
 */
#include "world/WeatherIcons.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Sprites.h"

namespace {

// The shapes below use pixel coordinates of this 64 by 64 canvas, so changing the size alone would
// not scale them.
constexpr int kSize = 64;

// Layers of a picture: a signed distance in pixels (negative inside) and its colour, painted in order.
struct Layer {
    std::function<float(glm::vec2)> shape;
    glm::vec4 color;
};

float Circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }

// The point is projected on the segment and clamped to its ends, which rounds them. The ends must
// differ, or the division is by zero.
float Capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// The union of three circles and a flat base: the smallest distance wins. The offset o moves the
// whole cloud.
float Cloud(glm::vec2 p, glm::vec2 o) {
    float d = Circle(p, o + glm::vec2(24, 28), 12.0f);
    d = std::min(d, Circle(p, o + glm::vec2(37, 22), 15.0f));
    d = std::min(d, Circle(p, o + glm::vec2(48, 31), 10.0f));
    d = std::min(d, Capsule(p, o + glm::vec2(16, 35), o + glm::vec2(50, 35), 6.0f));
    return d;
}

void Paint(std::string_view path, const std::vector<Layer>& layers) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            glm::vec4 c(0.0f);  // premultiplied while painting
            for (const Layer& l : layers) {
                // Coverage fades over one pixel at the edge: distance -0.5 gives 1, 0 gives 0.5
                // and 0.5 gives 0.
                const float a = std::clamp(0.5f - l.shape(p), 0.0f, 1.0f) * l.color.w;
                c = glm::vec4(glm::vec3(l.color) * a, a) + c * (1.0f - a);
            }
            const size_t i = (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4;
            // Undoes the premultiplying for the stored bytes; a fully clear pixel skips the
            // division by zero alpha.
            const glm::vec3 straight = c.w > 0.0f ? glm::vec3(c) / c.w : glm::vec3(0.0f);
            for (int k = 0; k < 3; ++k)
                rgba[i + k] = static_cast<uint8_t>(std::lround(255.0f * std::clamp(straight[k], 0.0f, 1.0f)));
            rgba[i + 3] = static_cast<uint8_t>(std::lround(255.0f * std::clamp(c.w, 0.0f, 1.0f)));
        }
    engine::Sprite::Register(engine::Sprite::Create(std::string(path), kSize, kSize, std::move(rgba)));
}

}  // namespace

void WeatherIcons::Register() {
    const glm::vec4 yellow(1.0f, 0.80f, 0.22f, 1.0f), cloud(0.86f, 0.90f, 0.96f, 1.0f), dark(0.55f, 0.60f, 0.70f, 1.0f);
    const glm::vec4 rain(0.45f, 0.72f, 1.0f, 1.0f), bolt(1.0f, 0.88f, 0.30f, 1.0f);
    const glm::vec2 c(32.0f);
    Paint(WeatherIconPaths::Sun, {
        {[=](glm::vec2 p) {
             // Eight rays around the disc.
             float d = 1e9f;
             for (int k = 0; k < 8; ++k) {
                 // Steps of an eighth of a turn, in radians. Rays reach from 19 to 31 pixels off
                 // the centre, leaving a gap of 3 around the disc.
                 const float a = static_cast<float>(k) * 0.785398f;
                 const glm::vec2 dir(std::cos(a), std::sin(a));
                 d = std::min(d, Capsule(p, c + dir * 22.0f, c + dir * 28.0f, 3.0f));
             }
             return d;
         }, yellow},
        {[=](glm::vec2 p) { return Circle(p, c, 16.0f); }, yellow},
    });
    auto drops = [](glm::vec2 p) {
        float d = Capsule(p, {22, 46}, {18, 56}, 2.6f);
        d = std::min(d, Capsule(p, {34, 46}, {30, 56}, 2.6f));
        return std::min(d, Capsule(p, {46, 46}, {42, 56}, 2.6f));
    };
    Paint(WeatherIconPaths::Rain, {
        {drops, rain},
        {[](glm::vec2 p) { return Cloud(p, {0, -2}); }, cloud},
    });
    Paint(WeatherIconPaths::Storm, {
        {[](glm::vec2 p) {
             // Three strokes form the zigzag. Its top reaches y 33 while the cloud extends to 37,
             // so the cloud, painted later, hides the start.
             float d = Capsule(p, {36, 36}, {27, 49}, 3.0f);
             d = std::min(d, Capsule(p, {27, 49}, {37, 49}, 3.0f));
             return std::min(d, Capsule(p, {37, 49}, {28, 61}, 3.0f));
         }, bolt},
        {[](glm::vec2 p) { return Cloud(p, {0, -4}); }, dark},
    });
    Paint(WeatherIconPaths::Drop, {
        {[](glm::vec2 p) {
             const float body = Circle(p, {32, 40}, 15.0f);
             // The radius grows with the sampled y, which makes a cone: 1 at y 10, 6.5 at y 20.
             const float tip = Capsule(p, {32, 10}, {32, 30}, 1.0f + std::max(0.0f, (p.y - 10.0f) * 0.55f));
             return std::min(body, tip);
         }, rain},
    });
}
