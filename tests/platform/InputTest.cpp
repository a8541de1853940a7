// Input: touch phases per frame, mouse buttons, the console's gestures, and camera projections.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "support/ConsoleCapture.h"

using namespace engine;

namespace {

// Records the touches every Update sees.
class TouchProbe : public Component {
    VI_COMPONENT(TouchProbe)
public:
    // Update adds one entry per frame, so size() counts the frames since the last clear and back()
    // is the latest. Each entry is a vector of its own, so later frames cannot change what an
    // earlier one recorded.
    std::vector<std::vector<Touch>> frames;
    void Update() override { frames.push_back(Input::touches()); }
};

// Records the keys, wheel and mouse every Update sees.
class MouseProbe : public Component {
    VI_COMPONENT(MouseProbe)
public:
    // Sampled inside Update because the wheel, the mouse delta and the button-down flag last a
    // single frame: read after a console command that runs many frames, they would show only the
    // last one.
    struct Seen {
        bool w, right, rightDown;
        glm::vec2 scroll, delta, position;
        int touches;
    };
    std::vector<Seen> frames;
    void Update() override {
        // The values fill Seen by position, so their order must match its declaration. The first
        // three are all bool, so swapping two of them would still compile.
        frames.push_back({Input::GetKey("w"), Input::GetMouseButton(1), Input::GetMouseButtonDown(1), Input::mouseScrollDelta(),
                          Input::mouseDelta(), Input::mousePosition(), Input::touchCount()});
    }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        probe = GameObject::Create("Probe")->AddComponent<TouchProbe>();
    }
    void TearDown() override { Engine::Reset(); }
    // One step of 1/60 s. The frame counts expected of the console commands rest on the same rate:
    // 0.3 s is 18 frames.
    static void Frame() { Engine::Frame(1.0 / 60.0); }

    // Set by SetUp after the engine is reset and never deleted by the tests; the component belongs
    // to the "Probe" object.
    TouchProbe* probe = nullptr;
    ConsoleCapture console;
};

// The rows run as one session: fingers that are down, and changes still waiting, carry over from
// row to row. Moving or removing a row therefore changes what the later rows must expect.
TEST_F(InputTest, EachFingerShowsOneChangePerFrame) {
    struct Event {
        int finger;
        TouchPhase phase;
        glm::vec2 at;
    };
    struct Seen {
        int finger;
        TouchPhase phase;
        glm::vec2 at, delta;
    };
    struct Step {
        std::vector<Event> inject;  // before the frame
        std::vector<Seen> seen;     // in the frame
    };
    using P = TouchPhase;
    // Finger 1 shows the merging in numbers: it rests at (100, 100), moves to (110, 100) and then
    // (130, 90) before one frame, and that frame reports a single delta of (30, -10), measured
    // from the position in the previous frame. Finger 5 keeps its first place in the frame that
    // cancels it and is gone in the next row.
    const Step steps[] = {
        // Down and up between two frames: Began, then Ended, then gone.
        {{{0, P::Began, {10, 10}}, {0, P::Ended, {10, 10}}}, {{0, P::Began, {10, 10}, {0, 0}}}},
        {{}, {{0, P::Ended, {10, 10}, {0, 0}}}},
        {{}, {}},
        // Moves between frames merge; the lift waits for the frame after the move.
        {{{1, P::Began, {100, 100}}}, {{1, P::Began, {100, 100}, {0, 0}}}},
        {{}, {{1, P::Stationary, {100, 100}, {0, 0}}}},
        {{{1, P::Moved, {110, 100}}, {1, P::Moved, {130, 90}}, {1, P::Ended, {130, 90}}}, {{1, P::Moved, {130, 90}, {30, -10}}}},
        {{}, {{1, P::Ended, {130, 90}, {0, 0}}}},
        // Two fingers keep the order they went down in; a second finger can start while one lifts.
        {{{5, P::Began, {1, 1}}, {2, P::Began, {2, 2}}}, {{5, P::Began, {1, 1}, {0, 0}}, {2, P::Began, {2, 2}, {0, 0}}}},
        {{{5, P::Canceled, {1, 1}}, {7, P::Began, {3, 3}}},
         {{5, P::Canceled, {1, 1}, {0, 0}}, {2, P::Stationary, {2, 2}, {0, 0}}, {7, P::Began, {3, 3}, {0, 0}}}},
        {{{9, P::Ended, {0, 0}}}, {{2, P::Stationary, {2, 2}, {0, 0}}, {7, P::Stationary, {3, 3}, {0, 0}}}},  // unknown finger
    };
    for (size_t s = 0; s < std::size(steps); ++s) {
        // All events of a row go in before its single frame, so several changes of one finger have
        // to share it or wait for the next.
        for (const Event& e : steps[s].inject) Input::InjectTouch(e.finger, e.phase, e.at);
        Frame();
        // This refers to an element of the probe's vector, so it holds only until the next Frame,
        // whose push_back may move the storage.
        const std::vector<Touch>& got = probe->frames.back();
        // An assert, not an expect: the loop below indexes the expected list with got's index and
        // would read past its end if the sizes differed.
        ASSERT_EQ(got.size(), steps[s].seen.size()) << "step " << s;
        EXPECT_EQ(Input::touchCount(), static_cast<int>(got.size()));
        for (size_t i = 0; i < got.size(); ++i) {
            const Seen& w = steps[s].seen[i];
            EXPECT_EQ(got[i].fingerId, w.finger) << "step " << s;
            EXPECT_EQ(got[i].phase, w.phase) << "step " << s << " finger " << w.finger;
            // Exact comparison works because all coordinates are small whole numbers, which floats
            // hold without rounding.
            EXPECT_EQ(got[i].position, w.at) << "step " << s;
            EXPECT_EQ(got[i].deltaPosition, w.delta) << "step " << s;
        }
    }
}

// Press and release both arrive before the first frame. The press must still be seen: the first
// frame shows the button down and the second shows it released, as with a quick tap of a finger.
TEST_F(InputTest, MouseButtonsAndWheelLastOneFrame) {
    Input::InjectMousePosition({50, 60});
    Input::InjectMouseButton(0, true);
    Input::InjectMouseButton(0, false);
    Input::InjectScroll({0, 2});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Still held in this frame although the release is already injected; it takes effect in the
    // next one.
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 2));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(50, 60));
    Input::InjectMousePosition({70, 60});
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // Nothing was scrolled since the last frame, so the wheel returns to zero instead of keeping
    // its 2.
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 0));
    // The delta is measured between frames: x went from 50 to 70 and y stayed at 60.
    EXPECT_EQ(Input::mouseDelta(), glm::vec2(20, 0));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(7));  // no such button
}

// Keys are named in any case, a short name or a long one.
TEST_F(InputTest, KeysAreFoundByNameInAnyCase) {
    // At 48 characters, this name would expose a lookup that cuts or refuses names past
    // thirty-two.
    const std::string longName = "a key with a name longer than thirty-two letters";
    EXPECT_FALSE(Input::GetKey("Left Shift"));  // nothing pressed yet
    Input::InjectKey("Left Shift", true);
    Input::InjectKey(longName, true);
    Frame();
    for (const char* name : {"left shift", "LEFT SHIFT", "Left Shift"}) {
        EXPECT_TRUE(Input::GetKey(name)) << name;
        EXPECT_TRUE(Input::GetKeyDown(name)) << name;
    }
    EXPECT_TRUE(Input::GetKey("A KEY WITH A NAME LONGER THAN THIRTY-TWO LETTERS"));
    // Only the whole name counts: neither a beginning of a pressed name nor a pressed name with
    // more text after it matches.
    EXPECT_FALSE(Input::GetKey("left"));
    EXPECT_FALSE(Input::GetKey("left shift and more"));
    EXPECT_FALSE(Input::GetKey(""));
    // The release is spelled differently from the press and must still reach the same key, or it
    // would stay down.
    Input::InjectKey("left SHIFT", false);
    Frame();
    EXPECT_FALSE(Input::GetKey("Left Shift"));
    EXPECT_TRUE(Input::GetKeyUp("left shift"));
    // Held state lasts until the key's own release; letting go of another key does not touch it.
    EXPECT_TRUE(Input::GetKey(longName));
}

// The console commands run the frames themselves, so the probe's record is the evidence.
// ASSERT_NO_FATAL_FAILURE ends the test when a command fails, since a fatal failure inside a
// called function would otherwise only leave that function.
TEST_F(InputTest, ConsoleGesturesRunThroughTheInputStep) {
    // drag: Began at the start, Moved every frame, Ended at the end; 0.3 s by default.
    ASSERT_NO_FATAL_FAILURE(console.Run("drag 100 100 400 250"));
    // A reference to the probe's own vector, so clearing it between gestures makes the next counts
    // start from zero.
    auto& f = probe->frames;
    // One frame for Began, 0.3 s * 60 = 18 for the moves, one for Ended.
    ASSERT_EQ(f.size(), 1u + 18u + 1u);
    EXPECT_EQ(f.front().at(0).phase, TouchPhase::Began);
    glm::vec2 travelled(0.0f);
    // The first and last frames are left out: the Moved frames alone must cover the whole way, 400
    // - 100 = 300 across and 250 - 100 = 150 up. Adding 18 float steps may round, hence the
    // tolerance.
    for (size_t i = 1; i + 1 < f.size(); ++i) {
        EXPECT_EQ(f[i].at(0).phase, TouchPhase::Moved) << i;
        travelled += f[i].at(0).deltaPosition;
    }
    EXPECT_NEAR(travelled.x, 300.0f, 1e-3f);
    EXPECT_NEAR(travelled.y, 150.0f, 1e-3f);
    EXPECT_EQ(f.back().at(0).phase, TouchPhase::Ended);
    EXPECT_EQ(f.back().at(0).position, glm::vec2(400, 250));

    // pinch: two fingers around the point, their distance scaled.
    f.clear();
    ASSERT_NO_FATAL_FAILURE(console.Run("pinch 960 540 2 0.1"));
    ASSERT_EQ(f.front().size(), 2u);
    // Only the ratio of last to first distance is checked, so the test does not depend on how far
    // apart the fingers start.
    const float d0 = glm::distance(f.front()[0].position, f.front()[1].position);
    const float d1 = glm::distance(f.back()[0].position, f.back()[1].position);
    EXPECT_NEAR(d1 / d0, 2.0f, 1e-3f);
    EXPECT_EQ((f.front()[0].position + f.front()[1].position) * 0.5f, glm::vec2(960, 540));
    EXPECT_EQ(f.back()[1].phase, TouchPhase::Ended);

    // hold keeps a finger down over frames until release.
    f.clear();
    ASSERT_NO_FATAL_FAILURE(console.Run("hold 10 20"));
    ASSERT_NO_FATAL_FAILURE(console.Run("frames 3"));
    EXPECT_EQ(f.back().at(0).phase, TouchPhase::Stationary);
    // The refused hold must leave the first finger down, since the release below still has to end
    // it.
    EXPECT_NE(console.Error("hold 30 30").find("held already"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(console.Run("release"));
    EXPECT_EQ(f.back().at(0).phase, TouchPhase::Ended);
    // The release already ran the frame that shows Ended; the finger leaves the list one frame
    // later.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    struct Bad {
        const char* line;
        const char* says;
    };
    // The screen is 1920 wide, so x = 1920 is the first column outside it. The last row relies on
    // the release above: no finger may be held when it runs.
    const Bad bad[] = {
        {"tap 1920 10", "outside the screen"},
        {"tap -1 10", "outside the screen"},
        {"tap 10", "usage"},
        {"drag 0 0 10 10 -1", "seconds"},
        {"pinch 10 10 0", "SCALE"},
        {"release", "no finger is held"},
    };
    for (const Bad& b : bad) {
        const std::string error = console.Error(b.line);
        EXPECT_NE(error.find(b.says), std::string::npos) << b.line << ": " << error;
    }
}

TEST_F(InputTest, ConsoleKeysWheelAndMouseDragsRunThroughTheInputStep) {
    auto* mouse = GameObject::Create("Mouse")->AddComponent<MouseProbe>();
    auto& f = mouse->frames;
    // key: held for the seconds given (at least a frame), then up in the next frame.
    ASSERT_NO_FATAL_FAILURE(console.Run("key W 0.25"));
    // 0.25 s * 60 = 15 frames with the key down, then one with it up.
    ASSERT_EQ(f.size(), 15u + 1u);
    for (size_t i = 0; i < 15; ++i) EXPECT_TRUE(f[i].w) << i;
    EXPECT_FALSE(f.back().w);
    // scroll: the wheel for one frame, with the mouse at the point.
    f.clear();
    ASSERT_NO_FATAL_FAILURE(console.Run("scroll 300 200 -2.5"));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].scroll, glm::vec2(0, -2.5f));
    EXPECT_EQ(f[0].position, glm::vec2(300, 200));
    // mousedrag: to the start, the button down, moved every frame, up; never a finger.
    f.clear();
    ASSERT_NO_FATAL_FAILURE(console.Run("mousedrag right 100 100 160 130 0.1"));
    // Frame 0 puts the mouse at the start, frame 1 presses, frames 2 to 7 move (0.1 s * 60 = 6)
    // and frame 8 lets go.
    ASSERT_EQ(f.size(), 1u + 1u + 6u + 1u);
    EXPECT_TRUE(f[1].rightDown);
    glm::vec2 travelled(0.0f);
    // Only the six moving frames are summed, so the jump to the start point does not count: 160 -
    // 100 = 60 and 130 - 100 = 30.
    for (size_t i = 2; i < 8; ++i) {
        EXPECT_TRUE(f[i].right) << i;
        travelled += f[i].delta;
    }
    EXPECT_EQ(travelled, glm::vec2(60, 30));
    EXPECT_FALSE(f.back().right);
    for (const MouseProbe::Seen& s : f) EXPECT_EQ(s.touches, 0);

    // Missing values, a negative time, a value that is not a number, a point off the screen and an
    // unknown button. The wording of the errors is not compared here.
    for (const char* bad : {"key", "key w -1", "scroll 10 10", "scroll 10 10 nan", "scroll 5000 10 1", "mousedrag up 1 1 2 2",
                            "mousedrag left 1 1 2"}) {
        SCOPED_TRACE(bad);
        console.Error(bad);
    }
}

TEST_F(InputTest, CameraProjectionsRoundTrip) {
    auto* go = GameObject::Create("Camera");
    go->SetTag("MainCamera");
    auto* cam = go->AddComponent<Camera>();
    // The camera is found through the tag on its object, so the tag has to be set first.
    EXPECT_EQ(Camera::main(), cam);

    // Looking along +Z from the origin: the centre is straight ahead, +X is to the right, +Y up.
    const glm::vec3 ahead = cam->WorldToScreenPoint({0, 0, 10});
    // The middle of a 1920 x 1080 screen. The z checked below is the distance ahead in world
    // units, here 10, not a value scaled to 0..1.
    EXPECT_NEAR(ahead.x, 960.0f, 1e-3f);
    EXPECT_NEAR(ahead.y, 540.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, 960.0f);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 10}).y, 540.0f);

    struct Case {
        bool ortho;
        glm::vec3 position, euler;
    };
    const Case cases[] = {
        {false, {0, 0, 0}, {0, 0, 0}},
        {false, {10, 40, -30}, {45, 30, 0}},
        {false, {-5, 2, 7}, {-20, 200, 10}},
        {true, {3, 50, 3}, {90, 0, 0}},
        {true, {0, 5, -10}, {20, -45, 0}},
    };
    const glm::vec2 points[] = {{960, 540}, {0, 0}, {1919, 1079}, {300, 800}};
    const float distances[] = {1.0f, 17.5f, 250.0f};
    for (const Case& c : cases) {
        // One camera serves all cases, so each sets projection, position and rotation anew and
        // inherits nothing from the case before.
        cam->orthographic = c.ortho;
        go->transform().SetPosition(c.position);
        go->transform().SetEulerAngles(c.euler);
        for (glm::vec2 p : points)
            for (float d : distances) {
                // The round trip: a pixel becomes a ray, a point d along the ray is projected
                // back, and it must land on the same pixel whatever d is.
                const Ray ray = cam->ScreenPointToRay(p);
                EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
                const glm::vec3 s = cam->WorldToScreenPoint(ray.origin + ray.direction * d);
                EXPECT_NEAR(s.x, p.x, 0.02f) << c.ortho << " " << p.x << "," << p.y << " d " << d;
                EXPECT_NEAR(s.y, p.y, 0.02f) << c.ortho << " " << p.x << "," << p.y << " d " << d;
                EXPECT_GT(s.z, 0.0f);
                // Here s.z picks the point along the pixel's ray; x and y alone would fit a whole
                // line of points.
                const glm::vec3 back = cam->ScreenToWorldPoint(s);
                EXPECT_NEAR(glm::distance(back, ray.origin + ray.direction * d), 0.0f, 1e-2f);
            }
    }

    // The tag is still in place, so this shows that a disabled camera does not count as the main
    // one.
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
