// A large mesh's squares in view are drawn as few runs as their places in the index buffer allow: the
// squares that follow one another there become one draw, a square out of view (or a gap in the indices)
// starts a new one, and each run's box holds its squares' world boxes. No display needed.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/SceneRendererInternal.h"

using namespace engine;
using namespace engine::desktop;

namespace {

Bounds Box(glm::vec3 lo, glm::vec3 hi) {
    Bounds b;
    b.Encapsulate(lo);
    b.Encapsulate(hi);
    return b;
}

// Six squares of 10 m in a row along X, 30 indices each; the fifth's indices start after a gap (another
// sub-mesh's lie between), so it never joins the fourth.
std::vector<MeshCell> Row() {
    std::vector<MeshCell> cells;
    const uint32_t starts[6] = {0, 30, 60, 90, 150, 180};
    for (int i = 0; i < 6; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        cells.push_back({starts[i], 30, Box({x, 0.0f, 0.0f}, {x + 10.0f, 2.0f, 10.0f})});
    }
    return cells;
}

TEST(CellRuns, SquaresThatFollowInTheIndicesJoin) {
    struct Case {
        const char* what;
        std::string seen;  // one letter a square: y in view, n not
        std::vector<std::pair<uint32_t, uint32_t>> runs;  // (first index, index count)
    } cases[] = {
        {"all in view: the gap in the indices splits them", "yyyyyy", {{0, 120}, {150, 60}}},
        {"none in view", "nnnnnn", {}},
        {"one hidden in the middle", "yynyyy", {{0, 60}, {90, 30}, {150, 60}}},
        {"alternate squares", "ynynyn", {{0, 30}, {60, 30}, {150, 30}}},
        {"only the last", "nnnnny", {{180, 30}}},
        {"either side of the gap", "nnnyyn", {{90, 30}, {150, 30}}},
    };
    const std::vector<MeshCell> cells = Row();
    std::vector<MeshCell> runs;
    for (const Case& c : cases) {
        size_t asked = 0;
        VisibleCellRuns(cells, glm::mat4(1.0f), [&](const Bounds&) { return c.seen[asked++] == 'y'; }, runs);
        EXPECT_EQ(asked, cells.size()) << c.what << ": every square is asked about once";
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (const MeshCell& r : runs) got.emplace_back(r.indexStart, r.indexCount);
        EXPECT_EQ(got, c.runs) << c.what;
    }
}

// The squares are judged, and the runs boxed, where the mesh's matrix puts them.
TEST(CellRuns, RunsAreBoxedInTheWorld) {
    const std::vector<MeshCell> cells = Row();
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(100.0f, -5.0f, 0.0f));
    std::vector<MeshCell> runs;
    // In view: what lies at X ≥ 110 in the world (the second square on).
    VisibleCellRuns(cells, model, [](const Bounds& b) { return b.min.x >= 110.0f - 1e-3f; }, runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].indexStart, 30u);
    EXPECT_EQ(runs[0].indexCount, 90u);
    EXPECT_NEAR(runs[0].bounds.min.x, 110.0f, 1e-3f);
    EXPECT_NEAR(runs[0].bounds.max.x, 140.0f, 1e-3f);
    EXPECT_NEAR(runs[0].bounds.min.y, -5.0f, 1e-3f);
    EXPECT_NEAR(runs[0].bounds.max.y, -3.0f, 1e-3f);
    EXPECT_NEAR(runs[1].bounds.min.x, 140.0f, 1e-3f);
    EXPECT_NEAR(runs[1].bounds.max.x, 160.0f, 1e-3f);
}

}  // namespace
