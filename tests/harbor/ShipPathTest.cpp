// Ship paths: the path files the game ships with, the reader's refusals, and the movement along a path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "harbor/EditorPathMaker.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "support/GameTest.h"

namespace {

// Lays out a path file by hand: a 4-byte count, one flag byte set to 1, then the raw floats. The
// count is written as given, not taken from the floats, so a test can make the two disagree; cut
// then drops bytes from the end. Six floats give 5 + 4 * 6 = 29 bytes, and a cut of 4 leaves 25.
std::vector<uint8_t> Bytes(int32_t n, std::vector<float> floats, size_t cut = 0) {
    std::vector<uint8_t> out(5 + 4 * floats.size());
    std::memcpy(out.data(), &n, 4);
    out[4] = 1;
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!floats.empty()) std::memcpy(out.data() + 5, floats.data(), 4 * floats.size());
    out.resize(out.size() - cut);
    return out;
}

// Returns an empty string when Parse accepts the bytes, so the caller's searches for a text in the
// message then fail.
std::string Refusal(const std::vector<uint8_t>& bytes) {
    try {
        EditorPathMaker::Parse(bytes, "assets/Paths/Test.bytes");
    } catch (const engine::ContentError& e) {
        return e.what();
    }
    return {};
}

TEST(ShipPathFileTest, ReadsPointsAndTheFlag) {
    const EditorPathMaker::PathData two = EditorPathMaker::Parse(Bytes(6, {1, 2, 3, 4, 5, 6}), "x");
    ASSERT_EQ(two.data.size(), 2u);
    // The last index, not the number of points: the count of 6 in the header means six floats, so
    // two points.
    EXPECT_EQ(two.GetMaxPos(), 1);
    EXPECT_TRUE(two.loop);
    EXPECT_EQ(two.data[1], glm::vec3(4, 5, 6));
    EXPECT_TRUE(EditorPathMaker::Parse(Bytes(0, {}), "x").data.empty());
    EXPECT_EQ(EditorPathMaker::Parse(EditorPathMaker::Write(two), "x").data, two.data);
}

TEST(ShipPathFileTest, RefusesBrokenFilesNamingThem) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"negative count", Bytes(-3, {}), "multiple of 3"},
        {"odd count", Bytes(4, {1, 2, 3, 4}), "multiple of 3"},
        {"shorter than it says", Bytes(6, {1, 2, 3, 4, 5, 6}, 4), "need 29 bytes"},
        {"no header", std::vector<uint8_t>{6, 0, 0}, "at least"},
        {"not a number", Bytes(3, {1, std::nanf(""), 3}), "finite"},
    };
    for (const Case& c : cases) {
        const std::string error = Refusal(c.bytes);
        EXPECT_NE(error.find("assets/Paths/Test.bytes"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ShipPathFileTest, TheShippedPathsLoadAndLevelThreeTripsAreShorter) {
    float longestL3 = 0.0f, shortestSmall = 1e9f;
    for (const char* name : {"ToHarbor_1", "ToHarbor_2", "FromHarbor_1", "ToHarbor_L3_1", "ToHarbor_L3_2", "FromHarbor_L3_1"}) {
        const EditorPathMaker::PathData p = EditorPathMaker::LoadPathFile(name);
        EXPECT_GT(p.data.size(), 50u) << name;
        // The longer prefix has to be tested first, since the L3 names also start with "ToHarbor".
        // The FromHarbor paths match neither branch and only have their points counted.
        if (std::string(name).starts_with("ToHarbor_L3")) longestL3 = std::max(longestL3, p.Length());
        else if (std::string(name).starts_with("ToHarbor")) shortestSmall = std::min(shortestSmall, p.Length());
    }
    // Longest against shortest, so each L3 trip to the harbor is shorter than each of the others.
    EXPECT_LT(longestL3, shortestSmall);
    try {
        EditorPathMaker::LoadPathFile("NoSuchPath");
        ADD_FAILURE() << "a missing path file loaded";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("Paths/NoSuchPath"), std::string::npos) << e.what();
    }
}

struct PathHost : engine::Component {
    VI_COMPONENT(PathHost)
};

class PathMoveTest : public GameTest {};

TEST_F(PathMoveTest, MovesAtConstantSpeedAndStopsAtTheLastPoint) {
    engine::GameObject* hostObject = engine::GameObject::Create("Host");
    auto* host = hostObject->AddComponent<PathHost>();
    engine::GameObject* mover = engine::GameObject::Create("Mover");
    EditorPathMaker::PathData path;
    // The middle segment is 0.05 long, less than one frame's step of one unit, so a single step
    // has to carry across a point. The whole path is about 20.05 units.
    path.data = {{0, 0, 0}, {0, 0, 10}, {0, 0, 10.05f}, {10, 0, 10}};
    const engine::RoutineHandle h = path.StartMoving(*host, engine::Ref<engine::GameObject>(mover), 60.0f, 2.6f);
    // 60 units a second at 1/60 s a frame: one unit a frame.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_NEAR(mover->transform().position().z, 5.0f, 1.01f);
    EXPECT_EQ(path.GetCurrentPos(), 0);
    // About 21 frames are enough; the cap of 40 ends the loop even if the routine never finishes.
    for (int i = 0; i < 40 && h.IsRunning(); ++i) Step();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(path.GetCurrentPos(), 3);
    EXPECT_NEAR(glm::distance(mover->transform().position(), glm::vec3(10, 0, 10)), 0.0f, 0.11f);

    // Started at the last point: placed there at once, done a frame later.
    const engine::RoutineHandle last = path.StartMoving(*host, engine::Ref<engine::GameObject>(mover), 60.0f, 2.6f, 3);
    // No frame has run since StartMoving, so the call itself must have set the exact position.
    EXPECT_EQ(mover->transform().position(), glm::vec3(10, 0, 10));
    Step();
    Step();
    EXPECT_FALSE(last.IsRunning());
}

}  // namespace
