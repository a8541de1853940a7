// The reservoir's water: a strip that fills the river's bed from the dam's wall upstream along the river's
// course, as wide as the wall. Its downstream edge lies along the wall (no water in front of the dam,
// whatever way the dam is turned), its sides follow the river's bends, and its upstream end sinks under
// the river's surface, where the lake meets the river.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Mesh;
}

class ReservoirSurface : public engine::Component {
    VI_COMPONENT(ReservoirSurface)
public:
    engine::Ref<engine::GameObject> course;   // the river's course markers, upstream first
    engine::Ref<engine::GameObject> damSite;  // where the dam's wall stands, turned as the wall
    float halfWidth = 14.0f;                  // half the wall's length
    float length = 110.0f;                    // how far up the river the lake reaches
    float step = 2.0f;                        // rows along the course this far apart
    int across = 8;                           // cells across the strip
    float sinkLength = 30.0f;                 // the upstream stretch that sinks…
    float sink = 10.0f;                       // …this far under the lake's surface at its end
    // The strip lies this far under the lake's level: an empty lake, at the river's level, hides under the
    // river's surface instead of flickering through it.
    static constexpr float kUnderRiver = 0.08f;

    struct Shape {
        glm::vec2 damPosition{0.0f};  // world x, z of the wall's middle
        float damYaw = 0.0f;          // the wall's heading in degrees (its +z faces upstream)
        std::vector<glm::vec2> course;  // the markers' world x, z, upstream first
        float halfWidth = 14.0f, length = 110.0f, step = 2.0f, sinkLength = 30.0f, sink = 10.0f;
        int across = 8;
    };
    // The strip's points in world x, z (y: its height against the lake's level), row by row from the wall
    // upstream, each row across + 1 points from the wall's left end to its right end.
    static std::vector<glm::vec3> Points(const Shape& shape);
    // The strip as a mesh in the local frame of `frame` (its y as the lake's surface).
    static std::shared_ptr<engine::Mesh> Build(const Shape& shape, const engine::Transform& frame);

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
};
