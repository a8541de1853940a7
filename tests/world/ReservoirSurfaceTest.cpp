// The reservoir's strip: its downstream edge lies along the dam's wall whatever way the wall is turned,
// nothing of it lies downstream of the wall, it keeps to the river's course and sinks at its upstream end.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <vector>

#include "world/ReservoirSurface.h"

namespace {

struct Case {
    const char* what;
    float yaw;  // the wall's heading (its +z upstream)
    std::vector<glm::vec2> course;
};

TEST(ReservoirSurfaceTest, TheStripStartsAlongTheWallAndKeepsUpstreamOfItAlongTheCourse) {
    const glm::vec2 dam{291.4f, 352.0f};
    const std::vector<Case> cases{
        // The valley's course around its dam site, the wall turned 20 degrees off the map's axes.
        {"the valley", 200.0f, {{262.5f, 288}, {275.3f, 320}, {291.4f, 352}, {303.0f, 384}}},
        {"a straight river", 180.0f, {{291.4f, 200}, {291.4f, 300}, {291.4f, 352}, {291.4f, 420}}},
        {"no markers upstream", 200.0f, {{291.4f, 420}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReservoirSurface::Shape shape;
        shape.damPosition = dam;
        shape.damYaw = c.yaw;
        shape.course = c.course;
        const std::vector<glm::vec3> points = ReservoirSurface::Points(shape);
        const size_t row = static_cast<size_t>(shape.across) + 1;
        ASSERT_EQ(points.size() % row, 0u);
        ASSERT_GT(points.size() / row, 10u);
        const float a = glm::radians(c.yaw);
        const glm::vec2 upstream{std::sin(a), std::cos(a)};
        for (size_t i = 0; i < points.size(); ++i) {
            const glm::vec2 p{points[i].x, points[i].z};
            const float ahead = glm::dot(p - dam, upstream);
            if (i < row) {
                // The first row: along the wall, end to end.
                EXPECT_NEAR(ahead, 0.0f, 1e-3f) << i;
                EXPECT_LE(glm::distance(p, dam), shape.halfWidth + 1e-3f) << i;
                EXPECT_EQ(points[i].y, -ReservoirSurface::kUnderRiver) << "level at the wall, just under the lake's level";
            } else {
                EXPECT_GT(ahead, -1e-3f) << "point " << i << " lies in front of the wall";
            }
        }
        EXPECT_NEAR(glm::distance(glm::vec2(points[0].x, points[0].z), glm::vec2(points[row - 1].x, points[row - 1].z)),
                    2.0f * shape.halfWidth, 1e-3f);
        // The upstream end lies under the river's surface.
        EXPECT_NEAR(points.back().y, -ReservoirSurface::kUnderRiver - shape.sink, 1e-3f);
    }
}

TEST(ReservoirSurfaceTest, TheStripFollowsTheRiversBend) {
    // A course that turns 90 degrees 40 units above the wall: the strip's middle keeps near the course.
    ReservoirSurface::Shape shape;
    shape.damPosition = {0.0f, 0.0f};
    shape.damYaw = 180.0f;  // upstream is -z
    shape.course = {{-80.0f, -40.0f}, {0.0f, -40.0f}, {0.0f, 0.0f}};
    const std::vector<glm::vec3> points = ReservoirSurface::Points(shape);
    const size_t row = static_cast<size_t>(shape.across) + 1;
    const glm::vec3 end = points[points.size() - row / 2 - 1];  // the middle of the last row
    EXPECT_NEAR(end.z, -40.0f, 1.0f);
    EXPECT_NEAR(end.x, -(shape.length - 40.0f), 1.0f);
}

}  // namespace
