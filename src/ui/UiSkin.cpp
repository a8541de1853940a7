/*
 * Draws the interface's panels and glyphs in code and registers them as sprites under fixed paths.
 * Each picture is a function from a point to a signed distance, put together from a few basic
 * shapes by union and subtraction. Make samples that function at each pixel, turns the distance
 * into alpha and registers the white result. UiSkin::Register does this for the whole set once,
 * until ResetStatics clears the flag that guards it. UiSkin::Paths lists the same set by hand, so
 * a new picture needs an entry in both.
 */
#include "ui/UiSkin.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Sprites.h"

namespace {

bool g_registered = false;

// Shapes are signed distances in pixels (negative inside), on a y-down grid with the origin at the
// picture's top-left corner.
using Shape = std::function<float(glm::vec2)>;

float Circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }

// `half` is the full half-size with the corners included, so r must not exceed its smaller side.
// The box is shrunk by r, measured, and grown again by r, which rounds the corners.
float RoundBox(glm::vec2 p, glm::vec2 c, glm::vec2 half, float r) {
    const glm::vec2 q = glm::abs(p - c) - half + glm::vec2(r);
    // The first term measures points outside the shrunk box, the second those inside it. For the
    // 48-pixel panel (half 24, r 14) the centre gives q = (-10, -10), so 0 - 10 - 14 = -24, the
    // true distance to the edge.
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A stroke from a to b with round ends, half-width r.
float Capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    const glm::vec2 pa = p - a, ba = b - a;
    // h is the place of the nearest point along the stroke, 0 at a and 1 at b; the clamp is what
    // makes the ends round. The points a and b must differ, or this divides by zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// A convex polygon (points in either winding order).
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    // d holds the squared distance to the nearest edge until the root at the end, and s the sign,
    // which starts as outside. The list must not be empty, and neighbouring points must differ.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const glm::vec2 e = v[j] - v[i], w = p - v[i];
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        // Flips the sign for each edge that a horizontal ray from p crosses, so an odd count means
        // inside. One end of the edge's height range is counted and the other is not, so a corner
        // shared by two edges is not counted twice.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// The smaller distance wins, so a point is inside when it is inside either shape. Deep in an
// overlap the result is only a bound on the distance, but the outline, which Make needs, stays
// right.
float Union(float a, float b) { return std::min(a, b); }
// Negating b turns it inside out, so what remains is the part of a that lies outside b. The order
// of the arguments matters.
float Subtract(float a, float b) { return std::max(a, -b); }

// White picture whose alpha is the shape's coverage, from the distance at each pixel's centre (the
// shapes are distances in pixels, so this gives a one-pixel soft edge).
void Make(std::string_view path, int size, const Shape& shape, float border = 0.0f) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = shape(glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            // A distance of -0.5 or less gives full alpha, 0 gives one half (stored as 128), and
            // 0.5 or more gives none.
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
            // Colour stays white even where alpha is 0, so blending between neighbouring pixels
            // does not darken the edges.
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
            rgba[i + 3] = static_cast<uint8_t>(std::lround(255.0f * coverage));
        }
    auto sprite = engine::Sprite::Create(std::string(path), size, size, std::move(rgba));
    // One value fills all four sides. Only the two panels pass one; the glyphs keep 0.
    sprite->border = glm::vec4(border);
    engine::Sprite::Register(sprite);
}

}  // namespace

std::vector<std::string_view> UiSkin::Paths() {
    namespace P = UiSkinPaths;
    // The order here is not the order of drawing in Register.
    return {P::Panel, P::Outline, P::Circle, P::Hint, P::Alert, P::Error, P::Close,
            P::Menu, P::Build, P::Upgrades, P::Research, P::Overview, P::Options, P::Rotate, P::Move, P::Lock,
            P::Coin, P::KindSolar, P::KindEolic, P::KindTransformator, P::KindElectricCentral, P::KindResearchCenter,
            P::KindWaterWheel, P::KindSteam, P::KindNuclear, P::KindDam, P::KindHarbor, P::KindHeliport,
            P::KindClock, P::In, P::Out, P::Bolt, P::Repair, P::Destroy, P::Plane, P::Wind,
            P::Wheel, P::Plus, P::Land, P::Container};
}

// Clears only the flag. Sprites already registered are not touched here; the next Register makes
// each one anew under the same path.
void UiSkin::ResetStatics() { g_registered = false; }

void UiSkin::Register() {
    if (g_registered) return;
    g_registered = true;
    namespace P = UiSkinPaths;

    // Panels: 48 × 48 with a corner radius of 14 and 16-pixel slices.
    constexpr int kPanel = 48;
    // The slice is wider than the corner radius, so the whole arc lies in the corner slice and the
    // middle 48 - 2 * 16 = 16 pixels hold only straight edge. A larger radius needs a larger
    // border.
    constexpr float kRadius = 14.0f, kBorder = 16.0f;
    const glm::vec2 mid(kPanel / 2.0f), half(kPanel / 2.0f);
    Make(P::Panel, kPanel, [=](glm::vec2 p) { return RoundBox(p, mid, half, kRadius); }, kBorder);
    Make(P::Outline, kPanel, [=](glm::vec2 p) {
        // At d = -1 the maximum below is max(-1, -2) = -1, inside the ring; at d = -10 it is
        // max(-10, 7) = 7, in the hollow.
        const float d = RoundBox(p, mid, half, kRadius);
        return std::max(d, -(d + 3.0f));  // a ring 3 pixels wide along the edge
    }, kBorder);

    constexpr int kIcon = 64;
    const glm::vec2 c(32.0f);
    // The radius stops half a pixel short of the picture's edge, which leaves room for the soft
    // rim.
    Make(P::Circle, kIcon, [=](glm::vec2 p) { return Circle(p, c, 31.5f); });
    Make(P::Hint, kIcon, [=](glm::vec2 p) {
        return Union(Circle(p, {32, 14}, 6.0f), Capsule(p, {32, 29}, {32, 52}, 5.5f));
    });
    Make(P::Alert, kIcon, [=](glm::vec2 p) {
        return Union(Capsule(p, {32, 10}, {32, 38}, 6.0f), Circle(p, {32, 52}, 6.0f));
    });
    Make(P::Error, kIcon, [=](glm::vec2 p) {
        return Union(Capsule(p, {16, 16}, {48, 48}, 6.0f), Capsule(p, {48, 16}, {16, 48}, 6.0f));
    });
    Make(P::Close, kIcon, [=](glm::vec2 p) {
        return Union(Capsule(p, {18, 18}, {46, 46}, 3.5f), Capsule(p, {46, 18}, {18, 46}, 3.5f));
    });
    Make(P::Menu, kIcon, [=](glm::vec2 p) {
        return Union(Capsule(p, {14, 18}, {50, 18}, 4.0f),
                     Union(Capsule(p, {14, 32}, {50, 32}, 4.0f), Capsule(p, {14, 46}, {50, 46}, 4.0f)));
    });
    Make(P::Build, kIcon, [=](glm::vec2 p) {
        const float roof = Polygon(p, {{32, 6}, {60, 30}, {4, 30}});
        const float body = RoundBox(p, {32, 43}, {19, 15}, 2.0f);
        const float door = RoundBox(p, {32, 50}, {5, 9}, 1.0f);
        // The door reaches down to y = 59 and the body only to 58, so the opening cuts through the
        // bottom edge.
        return Subtract(Union(roof, body), door);
    });
    Make(P::Upgrades, kIcon, [=](glm::vec2 p) {
        return Union(Polygon(p, {{32, 4}, {58, 32}, {6, 32}}), RoundBox(p, {32, 45}, {9, 15}, 2.0f));
    });
    Make(P::Research, kIcon, [=](glm::vec2 p) {
        const float bulb = Circle(p, {32, 24}, 18.0f);
        const float neck = RoundBox(p, {32, 44}, {9, 6}, 2.0f);
        const float base = RoundBox(p, {32, 55}, {7, 3}, 2.0f);
        return Union(Union(bulb, neck), base);
    });
    Make(P::Overview, kIcon, [=](glm::vec2 p) {
        const float a = RoundBox(p, {14, 44}, {6, 14}, 2.0f);
        const float b = RoundBox(p, {32, 34}, {6, 24}, 2.0f);
        const float d = RoundBox(p, {50, 40}, {6, 18}, 2.0f);
        return Union(Union(a, b), d);
    });
    Make(P::Options, kIcon, [=](glm::vec2 p) {
        const glm::vec2 v = p - c;
        // The angle times eight makes the cosine repeat eight times a turn. It exceeds 0.2 for
        // about 157 of each 360 degrees, so a tooth takes about 20 of its 45 degrees and the gap
        // about 25.
        const float angle = std::atan2(v.y, v.x);
        // Eight teeth: the outer radius steps between 22 and 29.
        const float tooth = std::cos(angle * 8.0f) > 0.2f ? 29.0f : 22.0f;
        const float gear = glm::length(v) - tooth;
        return Subtract(gear, Circle(p, c, 9.0f));
    });

    Make(P::Lock, kIcon, [=](glm::vec2 p) {
        const float shackle = std::max(Circle(p, {32, 24}, 15.0f), -Circle(p, {32, 24}, 8.5f));
        // Keeps only the part of the ring above y = 30. The body starts at y = 26, so the two
        // overlap and no seam shows.
        const float shackleTop = std::max(shackle, p.y - 30.0f);
        const float body = RoundBox(p, {32, 42}, {20, 16}, 4.0f);
        const float keyhole = Union(Circle(p, {32, 39}, 4.0f), RoundBox(p, {32, 46}, {1.8f, 6}, 1.0f));
        return Subtract(Union(shackleTop, body), keyhole);
    });
    Make(P::Coin, kIcon, [=](glm::vec2 p) {
        const float coin = Circle(p, c, 29.0f);
        const float groove = std::max(Circle(p, c, 22.0f), -Circle(p, c, 19.0f));
        return Subtract(coin, groove);
    });

    // Kinds: 128-pixel glyphs, white on transparent, drawn centred with room around them.
    constexpr int kKind = 128;
    const glm::vec2 k(64.0f);
    Make(P::KindSolar, kKind, [=](glm::vec2 p) {
        float d = Circle(p, k, 22.0f);
        for (int i = 0; i < 8; ++i) {
            // The step is 45 degrees in radians. With their round ends the rays run from 28 to 53
            // pixels off the centre, clear of the disc of radius 22.
            const float a = static_cast<float>(i) * 0.785398f;
            const glm::vec2 dir(std::cos(a), std::sin(a));
            d = Union(d, Capsule(p, k + dir * 33.0f, k + dir * 48.0f, 5.0f));
        }
        return d;
    });
    Make(P::KindEolic, kKind, [=](glm::vec2 p) {
        const glm::vec2 hub(64, 44);
        float d = Union(Circle(p, hub, 8.0f), Polygon(p, {{60, 48}, {68, 48}, {72, 118}, {56, 118}}));
        for (int i = 0; i < 3; ++i) {
            // Starts at minus 90 degrees, which is straight up because y points down, and steps by
            // 120 degrees. The first blade's tip lies at y = 44 - 42 = 2, just inside the picture.
            const float a = -1.5708f + static_cast<float>(i) * 2.0944f;
            const glm::vec2 dir(std::cos(a), std::sin(a)), side(-dir.y, dir.x);
            d = Union(d, Polygon(p, {hub + side * 5.0f, hub + dir * 40.0f + side * 3.0f, hub + dir * 42.0f - side * 4.0f,
                                     hub - side * 5.0f}));
        }
        return d;
    });
    Make(P::KindTransformator, kKind, [=](glm::vec2 p) {
        // Two triangles pointing opposite ways overlap between y = 58 and 70, which joins them
        // into one zigzag.
        return Union(Polygon(p, {{74, 8}, {36, 70}, {62, 70}}), Polygon(p, {{54, 120}, {92, 58}, {66, 58}}));
    });
    Make(P::KindElectricCentral, kKind, [=](glm::vec2 p) {
        const float base = RoundBox(p, {64, 90}, {46, 24}, 3.0f);
        const float saw = Union(Polygon(p, {{18, 68}, {48, 46}, {48, 68}}), Polygon(p, {{48, 68}, {78, 46}, {78, 68}}));
        const float chimney = RoundBox(p, {96, 44}, {8, 30}, 2.0f);
        const float windows = Union(RoundBox(p, {42, 92}, {8, 8}, 1.5f), RoundBox(p, {74, 92}, {8, 8}, 1.5f));
        return Subtract(Union(Union(base, saw), chimney), windows);
    });
    Make(P::KindResearchCenter, kKind, [=](glm::vec2 p) {
        const float neck = RoundBox(p, {64, 34}, {10, 22}, 2.0f);
        const float body = Polygon(p, {{54, 50}, {74, 50}, {106, 112}, {22, 112}});
        const float rim = RoundBox(p, {64, 14}, {17, 4}, 2.0f);
        const float bubble = Circle(p, {58, 88}, 7.0f);
        return Subtract(Union(Union(neck, body), rim), bubble);
    });
    Make(P::KindWaterWheel, kKind, [=](glm::vec2 p) {
        float d = std::max(Circle(p, k, 48.0f), -Circle(p, k, 39.0f));
        d = Union(d, Circle(p, k, 9.0f));
        for (int i = 0; i < 4; ++i) {
            // Each stroke is a full diameter, so four of them at 45-degree steps make eight
            // spokes.
            const float a = static_cast<float>(i) * 0.785398f;
            const glm::vec2 dir(std::cos(a), std::sin(a));
            d = Union(d, Capsule(p, k - dir * 42.0f, k + dir * 42.0f, 3.5f));
        }
        for (int i = 0; i < 8; ++i) {
            // The extra 0.3927 is half a step, 22.5 degrees, which sets the discs between the
            // spokes. They reach 52 + 7 = 59 pixels out, within the 64 available.
            const float a = static_cast<float>(i) * 0.785398f + 0.3927f;
            const glm::vec2 dir(std::cos(a), std::sin(a));
            d = Union(d, Circle(p, k + dir * 52.0f, 7.0f));
        }
        return d;
    });
    Make(P::KindSteam, kKind, [=](glm::vec2 p) {
        const float outer = Union(Circle(p, {64, 82}, 34.0f), Polygon(p, {{64, 6}, {96, 74}, {32, 74}}));
        const float inner = Union(Circle(p, {64, 94}, 15.0f), Polygon(p, {{64, 52}, {78, 92}, {50, 92}}));
        return Subtract(outer, inner);
    });
    Make(P::KindNuclear, kKind, [=](glm::vec2 p) {
        float d = Circle(p, k, 10.0f);
        for (int i = 0; i < 3; ++i) {
            // Steps of 60 degrees over half a turn are enough, since an ellipse turned by 180
            // degrees is the same ellipse.
            const float a = static_cast<float>(i) * 1.0472f;
            const glm::vec2 q = p - k;
            // Turns the point back by the angle instead of turning the ellipse, so the ellipse can
            // be measured along its own axes.
            const glm::vec2 r(q.x * std::cos(a) + q.y * std::sin(a), -q.x * std::sin(a) + q.y * std::cos(a));
            // Scaling by the short half-axis gives pixels only near the short ends. At the long
            // ends the value grows more slowly, so the 3.5 stroke swells to about 3.5 * 52 / 19 =
            // 9.6 and reaches 61.6 of the 64 pixels available; larger axes could be cut off.
            const float ellipse = (glm::length(r / glm::vec2(52.0f, 19.0f)) - 1.0f) * 19.0f;
            d = Union(d, std::abs(ellipse) - 3.5f);
        }
        return d;
    });
    Make(P::KindDam, kKind, [=](glm::vec2 p) {
        const float wall = Polygon(p, {{70, 20}, {96, 20}, {112, 112}, {54, 112}});
        // The strokes end at x = 44, 48 and 50, growing longer downwards as the wall's left face
        // slopes outwards.
        float waves = Capsule(p, {14, 50}, {44, 50}, 4.5f);
        waves = Union(waves, Capsule(p, {14, 72}, {48, 72}, 4.5f));
        waves = Union(waves, Capsule(p, {14, 94}, {50, 94}, 4.5f));
        return Union(wall, waves);
    });
    Make(P::KindHarbor, kKind, [=](glm::vec2 p) {
        const float ring = std::max(Circle(p, {64, 22}, 11.0f), -Circle(p, {64, 22}, 5.5f));
        const float shaft = Capsule(p, {64, 34}, {64, 110}, 5.0f);
        const float bar = Capsule(p, {44, 46}, {84, 46}, 4.5f);
        // The absolute value turns the circle into a stroke 10 pixels wide, and the second term
        // drops what lies above y = 74, leaving the lower bow.
        const float arc = std::max(std::abs(Circle(p, {64, 70}, 42.0f)) - 5.0f, 74.0f - p.y);
        return Union(Union(ring, shaft), Union(bar, arc));
    });
    Make(P::KindHeliport, kKind, [=](glm::vec2 p) {
        const float ring = std::abs(Circle(p, k, 48.0f)) - 5.0f;
        // The crossbar spans x = 44 to 84, the centres of the two posts, so it runs into both.
        const float h = Union(Union(RoundBox(p, {44, 64}, {6, 28}, 1.5f), RoundBox(p, {84, 64}, {6, 28}, 1.5f)),
                              RoundBox(p, {64, 64}, {20, 5}, 1.5f));
        return Union(ring, h);
    });
    Make(P::KindClock, kKind, [=](glm::vec2 p) {
        const float ring = std::abs(Circle(p, k, 46.0f)) - 6.0f;
        const float hands = Union(Capsule(p, k, {64, 30}, 5.0f), Capsule(p, k, {90, 64}, 5.0f));
        return Union(ring, hands);
    });
    Make(P::Rotate, kIcon, [=](glm::vec2 p) {
        // Three quarters of a ring, open at the top right, with an arrow head at its upper end.
        const glm::vec2 v = p - c;
        const float ring = std::fabs(glm::length(v) - 20.0f) - 4.5f;
        const bool gap = v.x > 0.0f && v.y < 0.0f;  // y points down: the top-right quarter
        // A large distance takes the quarter out of the union, since the minimum then picks the
        // other shapes.
        const float arc = gap ? 1e3f : ring;
        // Rounds off the cut at the right: the centre lies 20 pixels from the middle, on the
        // ring's centre line, with the ring's half-width of 4.5.
        const float capEnd = Circle(p, {52, 32}, 4.5f);
        // The base stands on the other cut, centred on the ring at (32, 12), and the tip points
        // right into the gap.
        const float head = Polygon(p, {{32, 1}, {46, 12}, {32, 23}});
        return Union(Union(arc, capEnd), head);
    });
    Make(P::Move, kIcon, [=](glm::vec2 p) {
        const float bars = Union(Capsule(p, {32, 14}, {32, 50}, 3.5f), Capsule(p, {14, 32}, {50, 32}, 3.5f));
        const float up = Polygon(p, {{32, 2}, {43, 14}, {21, 14}});
        const float down = Polygon(p, {{32, 62}, {21, 50}, {43, 50}});
        const float left = Polygon(p, {{2, 32}, {14, 21}, {14, 43}});
        const float right = Polygon(p, {{62, 32}, {50, 43}, {50, 21}});
        return Union(bars, Union(Union(up, down), Union(left, right)));
    });
    Make(P::In, kIcon, [=](glm::vec2 p) {
        const float shaft = Capsule(p, {32, 6}, {32, 30}, 5.0f);
        // The tip is at y = 46 and the line below starts at 52, so a gap keeps the arrow apart
        // from it. Out turns the arrow upwards over a similar line.
        const float head = Polygon(p, {{14, 26}, {50, 26}, {32, 46}});
        return Union(Union(shaft, head), Capsule(p, {10, 56}, {54, 56}, 4.0f));
    });
    Make(P::Out, kIcon, [=](glm::vec2 p) {
        const float shaft = Capsule(p, {32, 24}, {32, 50}, 5.0f);
        const float head = Polygon(p, {{14, 28}, {50, 28}, {32, 6}});
        return Union(Union(shaft, head), Capsule(p, {10, 58}, {54, 58}, 4.0f));
    });
    Make(P::Bolt, kIcon, [=](glm::vec2 p) {
        return Union(Polygon(p, {{38, 2}, {14, 36}, {30, 36}}), Polygon(p, {{26, 62}, {50, 28}, {34, 28}}));
    });
    Make(P::Repair, kIcon, [=](glm::vec2 p) {
        const float handle = Capsule(p, {18, 48}, {40, 26}, 6.0f);
        // The cut runs on from (52, 12) to (60, 4), past the rim of the head, so the jaw opens to
        // the top right instead of leaving a hole.
        const float head = Subtract(Circle(p, {44, 20}, 14.0f), Union(Circle(p, {52, 12}, 8.0f), Capsule(p, {52, 12}, {60, 4}, 8.0f)));
        return Union(handle, head);
    });
    Make(P::Destroy, kIcon, [=](glm::vec2 p) {
        const float lid = Capsule(p, {12, 14}, {52, 14}, 3.5f);
        const float knob = RoundBox(p, {32, 8}, {7, 4}, 2.0f);
        const float body = Subtract(RoundBox(p, {32, 38}, {16, 20}, 3.0f),
                                    Union(Capsule(p, {26, 28}, {26, 50}, 2.0f), Capsule(p, {38, 28}, {38, 50}, 2.0f)));
        return Union(Union(lid, knob), body);
    });
    Make(P::Plane, kIcon, [=](glm::vec2 p) {
        const float rotor = Capsule(p, {6, 12}, {58, 12}, 3.0f);
        const float mast = Capsule(p, {32, 12}, {32, 24}, 3.0f);
        // The corner radius of 10 is just under the half-height of 11, which makes the body nearly
        // a capsule.
        const float body = RoundBox(p, {28, 36}, {16, 11}, 10.0f);
        const float tail = Capsule(p, {40, 34}, {58, 30}, 3.5f);
        const float skid = Capsule(p, {12, 54}, {44, 54}, 3.0f);
        return Union(Union(Union(rotor, mast), Union(body, tail)), Union(skid, Capsule(p, {28, 46}, {28, 54}, 2.5f)));
    });
    Make(P::Wind, kIcon, [=](glm::vec2 p) {
        return Union(Union(Capsule(p, {6, 18}, {44, 18}, 4.0f), Capsule(p, {14, 32}, {58, 32}, 4.0f)),
                     Capsule(p, {6, 46}, {40, 46}, 4.0f));
    });
    Make(P::Wheel, kIcon, [=](glm::vec2 p) {
        const float rim = std::max(Circle(p, c, 28.0f), -Circle(p, c, 22.0f));
        float spokes = Union(Capsule(p, {32, 8}, {32, 56}, 3.0f), Capsule(p, {8, 32}, {56, 32}, 3.0f));
        // The diagonals reach 17 pixels along each axis, about 24 in length, the same as the
        // upright spokes.
        spokes = Union(spokes, Union(Capsule(p, {15, 15}, {49, 49}, 3.0f), Capsule(p, {49, 15}, {15, 49}, 3.0f)));
        return Union(rim, Union(spokes, Circle(p, c, 7.0f)));
    });
    Make(P::Plus, kIcon, [=](glm::vec2 p) {
        return Union(Capsule(p, {32, 10}, {32, 54}, 6.0f), Capsule(p, {10, 32}, {54, 32}, 6.0f));
    });
    Make(P::Land, kIcon, [=](glm::vec2 p) {
        const float posts = Union(Union(RoundBox(p, {10, 36}, {4, 22}, 2.0f), RoundBox(p, {32, 36}, {4, 22}, 2.0f)),
                                  RoundBox(p, {54, 36}, {4, 22}, 2.0f));
        const float rails = Union(Capsule(p, {6, 26}, {58, 26}, 3.0f), Capsule(p, {6, 44}, {58, 44}, 3.0f));
        return Union(posts, rails);
    });
    Make(P::Container, kIcon, [=](glm::vec2 p) {
        // Two containers, the upper one set back, each a box with three ribbed doors cut into it.
        float boxes = Union(RoundBox(p, {32, 44}, {27, 11}, 2.0f), RoundBox(p, {26, 20}, {21, 10}, 2.0f));
        // Each cut is 3 pixels wide and 14 high in a box 22 high, so it stays a slot with solid
        // box above and below.
        for (const float x : {17.0f, 32.0f, 47.0f}) boxes = Subtract(boxes, RoundBox(p, {x, 44}, {1.5f, 7}, 0.5f));
        // The upper box has its own positions because it is narrower and its centre is at x = 26.
        for (const float x : {16.0f, 26.0f, 36.0f}) boxes = Subtract(boxes, RoundBox(p, {x, 20}, {1.5f, 6}, 0.5f));
        return boxes;
    });
}
