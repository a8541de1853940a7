// The camera rig of the real game scene, driven through the console's input commands as a player drives it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "core/GameState.h"
#include "energy/PObject_Base.h"
#include "input/CameraTouchControl.h"
#include "input/CameraWallPass.h"
#include "input/TapOnObject.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "platform/Sprites.h"
#include "platform/ui/Image.h"
#include "support/LogCapture.h"
#include "support/Scenario.h"
#include "ui/WindowManager.h"

using engine::Input::InjectTouch;
using engine::TouchPhase;

namespace {

// The highest terrain, river or sea surface straight below (x, z).
float SurfaceBelow(glm::vec3 p) {
    // Starting value for no hit. It stays -1e9 where no tagged surface lies below, so a check that
    // something is above the surface passes there.
    float top = -1e9f;
    // The ray starts at height 600 and points straight down, so p.y plays no part: the camera's
    // own position can be passed in and the answer is the same above or below the ground.
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(engine::Ray({p.x, 600.0f, p.z}, {0, -1, 0}))) {
        const engine::GameObject* go = hit.gameObject();
        // The tags filter out buildings and other colliders on the way down. With water over a sea
        // bed both are hit, and the maximum keeps the upper one.
        if (go && (go->CompareTag("Terrain") || go->CompareTag("Ocean") || go->CompareTag("River"))) top = std::max(top, hit.point.y);
    }
    return top;
}

class CameraTest : public Scenario {
protected:
    void SetUp() override {
        Scenario::SetUp();
        engine::Screen::SetSize(1280, 720);
    }
    void TearDown() override {
        GameManagerClasses::SetIsPlacingObject(false);
        Scenario::TearDown();
    }

    // Hides Scenario::Boot and adds the lookup of the rig and its camera. A fatal assertion only
    // leaves the function it stands in, so tests call this through ASSERT_NO_FATAL_FAILURE;
    // otherwise they would carry on with null pointers.
    void Boot() {
        ASSERT_TRUE(Scenario::Boot());
        Step();
        rig = engine::FindObjectOfType<CameraTouchControl>();
        ASSERT_NE(rig, nullptr);
        ASSERT_NE(rig->camWallPass.Get(), nullptr);
        camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(camera->gameObject(), rig->cam.Get()) << "the main camera is the rig's";
    }
    // A fresh snapshot on each call. Tests keep one from before an action and compare it with one
    // from after.
    nlohmann::json Cam() { return State()["camera"]; }
    glm::vec3 Rig() const { return rig->RigPosition(); }
    glm::vec3 CameraPos() const { return camera->transform().position(); }
    // Where a world point shows on the screen.
    glm::vec2 OnScreen(glm::vec3 p) const { return glm::vec2(camera->WorldToScreenPoint(p)); }
    // Lets coasting and easing end.
    void Settle() { Step(150); }
    // Travels to the valley as map travel does: the island goes, the valley comes, the rig takes its spot.
    void GoToValley() {
        // Scene 1 is unloaded before scene 2 is added. Additive loading leaves the other loaded
        // scenes in place, so rig and camera stay usable, and PlaceForMap comes last because the
        // valley has to be there first.
        engine::SceneManager::UnloadSceneAsync(1);
        Step();
        GameManager::CurrentMapIndex = 2;
        ASSERT_TRUE(engine::SceneManager::LoadScene(2, engine::LoadSceneMode::Additive).IsValid());
        Step(2);
        rig->PlaceForMap(2);
        Step();
    }

    // Both are null until Boot has run, and are looked up anew for each test.
    CameraTouchControl* rig = nullptr;
    engine::Camera* camera = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// Start view

TEST_F(CameraTest, TheGameStartsCloseToTheCentralWithTheWholeIslandOneZoomAway) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    const nlohmann::json c = Cam();
    EXPECT_EQ(c["mode"], "move");
    EXPECT_EQ(c["frozen"], false);
    // The central (building 0) in the middle part of the screen.
    const PObject_Base* central = GameManager::GameBuildings.at(0).Get();
    ASSERT_NE(central, nullptr);
    const glm::vec3 onScreen = camera->WorldToScreenPoint(central->transform().position());
    // z is the depth in front of the camera. It has to be positive, since a point behind the
    // camera can also project to x and y values inside the screen.
    EXPECT_GT(onScreen.z, 0.0f);
    // The middle half of the width (320 to 960 of 1280) and the middle two thirds of the height
    // (120 to 600 of 720).
    EXPECT_TRUE(onScreen.x > 320 && onScreen.x < 960 && onScreen.y > 120 && onScreen.y < 600) << onScreen.x << " " << onScreen.y;

    // A small solar panel beside the central is clearly recognisable: its box at least 40 pixels tall.
    ASSERT_NO_FATAL_FAILURE(Run("spawn Solar_Small"));
    Step();
    // The newest building is the last in the list, so back() is the panel just spawned.
    const PObject_Base* panel = GameManager::GameBuildings.back().Get();
    ASSERT_NE(panel, nullptr);
    const engine::Bounds box = panel->GetComponent<engine::BoxCollider>()->bounds();
    float lo = 1e9f, hi = -1e9f;
    // The three low bits of i choose the minimum or maximum on x, y and z. With i = 5 (binary 101)
    // the corner is max x, min y, max z. All eight are projected because, seen at an angle, the
    // highest and lowest points on screen can be any of them.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z);
        const glm::vec2 s = OnScreen(corner);
        lo = std::min(lo, s.y);
        hi = std::max(hi, s.y);
    }
    EXPECT_GE(hi - lo, 40.0f) << "the panel's height on a 1280 × 720 screen";

    // One pinch (fingers together to a tenth) reaches the farthest zoom, and from there the whole island
    // (its land, the terrain higher than the sea) is on the screen.
    ASSERT_NO_FATAL_FAILURE(Run("pinch 640 360 0.1"));
    // The zoom eases toward its target over several frames, so the limit is compared only once
    // that has ended.
    Settle();
    EXPECT_FLOAT_EQ(rig->Zoom(), rig->maxCameraDistance);
    // Four points at sea height, each 156 from the map's centre (256, 256), one on each side.
    for (const glm::vec2 coast : {glm::vec2(256, 100), glm::vec2(256, 412), glm::vec2(100, 256), glm::vec2(412, 256)}) {
        const glm::vec2 s = OnScreen({coast.x, 0.0f, coast.y});
        EXPECT_TRUE(s.x >= 0 && s.x < 1280 && s.y >= 0 && s.y < 720) << coast.x << " " << coast.y << " shows at " << s.x << " " << s.y;
    }
}

// ---------------------------------------------------------------------------------------------------
// Pan

TEST_F(CameraTest, APanMovesTheRigAlongTheGroundByTheFingersMotionThenCoastsToAStop) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    struct Case {
        const char* what;
        float yaw;
        glm::vec2 from, to;
    };
    // Screen y counts from the bottom, so 300 to 450 is a finger moving up. The turned view shows
    // that the pan follows the view's heading and not the world axes.
    const Case cases[] = {
        {"up the screen", 28.0f, {640, 300}, {640, 450}},
        {"sideways", 28.0f, {500, 360}, {800, 360}},
        {"diagonal, turned view", 200.0f, {800, 500}, {600, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments are x, z, zoom and heading, with an optional pitch after them. Each case
        // gets the same spot and zoom, and the Settle that follows ends what the last case left
        // running.
        ASSERT_NO_FATAL_FAILURE(Run(fmt::format("camera 232 222 40 {}", c.yaw)));
        Settle();
        const glm::vec3 start = Rig();
        // The world point under the finger before it touches. Projecting it again after the drag
        // shows whether the ground followed the finger.
        const glm::vec3 grabbed = rig->GroundPoint(c.from);
        // A finger down, moved over 20 frames, held there.
        InjectTouch(7, TouchPhase::Began, c.from);
        Step();
        // At i = 20 the fraction is exactly 1, so the finger ends on c.to. The first case moves
        // 150 / 20 = 7.5 pixels a frame.
        for (int i = 1; i <= 20; ++i) {
            InjectTouch(7, TouchPhase::Moved, c.from + (c.to - c.from) * (static_cast<float>(i) / 20.0f));
            Step();
        }
        // The ground grabbed stays under the finger (within two pixels), the rig moved only sideways.
        const glm::vec2 now = OnScreen(grabbed);
        EXPECT_LT(glm::distance(now, c.to), 2.0f) << now.x << " " << now.y;
        EXPECT_FLOAT_EQ(Rig().y, start.y);
        const glm::vec3 moved = Rig() - start;
        // Without a least distance, a rig that stayed put would give a zero vector here, and the
        // coast checks below would compare against nothing.
        EXPECT_GT(glm::length(moved), 5.0f);
        // Released while moving: the rig coasts on in the same direction, then stops.
        InjectTouch(7, TouchPhase::Moved, c.to + (c.to - c.from) * 0.05f);
        // The extra move is a twentieth of the path, the same as one frame of the drag, so the
        // finger still has its full speed when it lifts. The Ended touch then repeats that
        // position and adds no motion of its own.
        Step();
        InjectTouch(7, TouchPhase::Ended, c.to + (c.to - c.from) * 0.05f);
        Step();
        const glm::vec3 released = Rig();
        Step(20);
        const glm::vec3 coast = Rig() - released;
        // A positive dot product means the coast runs the same general way as the drag, without
        // asking for the exact direction.
        EXPECT_GT(glm::dot(coast, moved), 0.0f) << "coasts on";
        Settle();
        const glm::vec3 stopped = Rig();
        Step(10);
        // Exact equality on purpose: a coast that only fades and keeps creeping by tiny amounts
        // would fail.
        EXPECT_EQ(Rig(), stopped) << "and stops";
        EXPECT_LT(glm::length(stopped - released), glm::length(moved)) << "a short coast";
    }
}

TEST_F(CameraTest, ADragNearTheHorizonOfALowViewDoesNotFlingTheView) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    // At pitch -80 the view is almost level. Rays through pixels near the horizon meet the ground
    // very far away, so following the grabbed ground exactly would turn a few pixels into a huge
    // pan.
    ASSERT_NO_FATAL_FAILURE(Run("camera 232 222 60 28 -80"));
    const glm::vec3 start = Rig();
    ASSERT_NO_FATAL_FAILURE(Run("drag 640 505 640 485 0.1"));  // 20 pixels just below the horizon (y 513)
    // The limit scales with the zoom and the share of the screen height dragged: 3 × 60 × 20 / 720
    // = 5, plus 0.5 to spare.
    EXPECT_LT(glm::distance(Rig(), start), 3.0f * 60.0f * 20.0f / 720.0f + 0.5f);
    EXPECT_GT(glm::distance(Rig(), start), 0.5f) << "it still pans";
}

TEST_F(CameraTest, KeysPanAlongTheViewAndTurnIt) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    struct Case {
        const char* key;
        glm::vec2 direction;  // in the view's frame: x right, y forward
        float turn;           // sign of the heading change
    };
    const Case cases[] = {{"w", {0, 1}, 0}, {"up", {0, 1}, 0}, {"s", {0, -1}, 0}, {"down", {0, -1}, 0}, {"a", {-1, 0}, 0},
                          {"left", {-1, 0}, 0}, {"d", {1, 0}, 0}, {"right", {1, 0}, 0}, {"q", {0, 0}, -1}, {"e", {0, 0}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Heading 90 lines the view up with the world axes but not with the default heading, so
        // keys that moved along fixed world directions would be caught.
        ASSERT_NO_FATAL_FAILURE(Run("camera 232 222 60 90"));
        const glm::vec3 start = Rig();
        const float yaw = rig->yaw;
        ASSERT_NO_FATAL_FAILURE(Run(fmt::format("key {} 0.5", c.key)));
        Settle();
        const glm::vec3 move = Rig() - start;
        // Heading 90: forward is +x, right is -z.
        const glm::vec3 wanted = glm::vec3(1, 0, 0) * c.direction.y + glm::vec3(0, 0, -1) * c.direction.x;
        if (c.turn == 0.0f) {
            // For the key d the wanted direction is (0, 0, -1), so the dot product is the distance
            // travelled toward -z.
            EXPECT_GT(glm::dot(move, wanted), 10.0f);
            // The same direction turned by a quarter: for w, wanted (1, 0, 0) becomes (0, 0, -1).
            // The dot product is then the sideways drift.
            EXPECT_LT(std::fabs(glm::dot(move, glm::vec3(wanted.z, 0, -wanted.x))), 0.5f) << "straight";
            EXPECT_FLOAT_EQ(rig->yaw, yaw);
        } else {
            // 90 degrees a second for half a second is 45, to the left for q and to the right for
            // e. The 3 degrees allow for a frame more or less and for easing.
            EXPECT_NEAR(rig->yaw - yaw, c.turn * 90.0f * 0.5f, 3.0f);
            EXPECT_EQ(move, glm::vec3(0.0f));
        }
    }
}

TEST_F(CameraTest, BoundsKeepThePivotOverTheMap) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    for (const char* key : {"w", "a", "s", "d"}) {
        SCOPED_TRACE(key);
        // Each key starts from the map's centre at zoom 300, and is then held for 6 seconds, long
        // enough to run into the edge.
        ASSERT_NO_FATAL_FAILURE(Run("camera 256 256 300 0"));
        ASSERT_NO_FATAL_FAILURE(Run(fmt::format("key {} 6", key)));
        const glm::vec3 p = Rig();
        EXPECT_TRUE(p.x >= 40 && p.x <= 472 && p.z >= 40 && p.z <= 472) << p.x << " " << p.z;
        // The range check above would also pass if the key did nothing. Being within 1 of a limit
        // shows the rig really travelled there and was held.
        EXPECT_TRUE(p.x <= 41 || p.x >= 471 || p.z <= 41 || p.z >= 471) << "held at an edge";
    }
}

TEST_F(CameraTest, TheBoundsFollowTheMapSceneAsSoonAsItIsSwapped) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    const auto far = [this] {
        Run("camera 5000 5000 300 0");
        return Rig();
    };
    // The island goes: its terrain is let go at once, and without a map the rig is unbounded.
    engine::SceneManager::UnloadSceneAsync(1);
    Step();
    EXPECT_GT(far().x, 1000.0f);
    // The valley comes (the rig not placed again): its terrain bounds the rig from the next move on.
    ASSERT_TRUE(engine::SceneManager::LoadScene(2, engine::LoadSceneMode::Additive).IsValid());
    Step();
    const glm::vec3 p = far();
    EXPECT_TRUE(p.x >= 40 && p.x <= 472 && p.z >= 40 && p.z <= 472) << p.x << " " << p.z;
}

TEST_F(CameraTest, AFingerThatStartsOnTheInterfaceNeitherPansNorTurns) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    // The Build button of the left menu sits at (54, 564) on a 1280 × 720 screen; the mode button bottom right.
    for (const char* mode : {"move", "rotate"}) {
        // The mode name only labels the pass. The game starts in move mode, and the press at the
        // end of each pass switches it, so the order of the list has to match.
        SCOPED_TRACE(mode);
        const nlohmann::json before = Cam();
        // Starts on the button and ends over the world, so what counts is where the finger went
        // down, not where it is now.
        ASSERT_NO_FATAL_FAILURE(Run("drag 54 564 640 300"));
        Settle();
        const nlohmann::json after = Cam();
        EXPECT_EQ(after["position"], before["position"]);
        EXPECT_EQ(after["rotationY"], before["rotationY"]);
        EXPECT_EQ(after["pitch"], before["pitch"]);
        ASSERT_NO_FATAL_FAILURE(Run("press MenuFrame/SafeArea/CameraMode"));
    }
}

// ---------------------------------------------------------------------------------------------------
// Turn

TEST_F(CameraTest, RotateModeTurnsWithOneFingerAndThePitchStaysBetweenLevelAndSteep) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_NO_FATAL_FAILURE(Run("press MenuFrame/SafeArea/CameraMode"));
    EXPECT_EQ(Cam()["mode"], "rotate");
    // Straight after the press (the button still selected), a right drag turns.
    const float yaw0 = rig->yaw;
    ASSERT_NO_FATAL_FAILURE(Run("mousedrag right 600 360 700 360"));
    EXPECT_NEAR(rig->yaw - yaw0, 100 * rig->rotationSpeed, 0.5f);
    const engine::Image* icon = rig->buttonImage.Get();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->sprite()->path, rig->moveSprite) << "the icon of the mode the next press selects";

    struct Case {
        const char* what;
        std::string line;
        float dyaw, pitch;  // heading change; the pitch after (from -48)
    };
    const float s = rig->rotationSpeed;
    const Case cases[] = {
        {"a finger right", "drag 400 360 800 360", 400 * s, -48},
        {"a finger far up: level, not past it", "drag 640 50 640 700 1", 0, -90},
        {"a finger far down: eighty degrees down, not past it", "drag 640 700 640 50 1", 0, -10},
        {"right button left", "mousedrag right 800 360 400 360", -400 * s, -48},
        {"middle button down", "mousedrag middle 640 400 640 360", 0, -48 + 40 * s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Run("camera 232 222 60 100 -48"));
        const glm::vec3 start = Rig();
        ASSERT_NO_FATAL_FAILURE(Run(c.line));
        Settle();
        EXPECT_NEAR(std::remainder(rig->yaw - 100.0f, 360.0f), std::remainder(c.dyaw, 360.0f), 0.5f);
        EXPECT_NEAR(rig->pitch, c.pitch, 0.5f);
        EXPECT_EQ(Rig(), start) << "turning does not pan";
        EXPECT_GE(rig->pitch, CameraTouchControl::kMinPitch);
        EXPECT_LE(rig->pitch, CameraTouchControl::kMaxPitch);
        // What the player sees: the view's angle below the horizon, from level to 80 degrees down.
        const float below = glm::degrees(std::asin(-camera->transform().forward().y));
        EXPECT_NEAR(below, 90.0f + c.pitch, 0.5f);
    }

    // A right press in the frame the pointer jumped across the screen (a pointer that just came into the
    // window): only the drag after it turns the view.
    ASSERT_NO_FATAL_FAILURE(Run("camera 232 222 60 100 -48"));
    engine::Input::InjectMousePosition({100, 100});
    Step();
    engine::Input::InjectMousePosition({900, 650});
    engine::Input::InjectMouseButton(1, true);
    Step();
    engine::Input::InjectMousePosition({900, 630});
    Step();
    engine::Input::InjectMouseButton(1, false);
    Step();
    EXPECT_NEAR(rig->pitch, -48 + 20 * s, 0.5f) << "the jump is no drag";
    EXPECT_NEAR(rig->yaw, 100.0f, 0.5f);
    // Back to move mode: the same finger pans again.
    ASSERT_NO_FATAL_FAILURE(Run("press MenuFrame/SafeArea/CameraMode"));
    EXPECT_EQ(Cam()["mode"], "move");
    EXPECT_EQ(icon->sprite()->path, rig->rotateSprite);
    const glm::vec3 start = Rig();
    ASSERT_NO_FATAL_FAILURE(Run("drag 400 360 800 360"));
    EXPECT_GT(glm::distance(Rig(), start), 5.0f);
}

// ---------------------------------------------------------------------------------------------------
// Zoom

TEST_F(CameraTest, PinchesAndTheWheelKeepTheZoomInRangeAndZoomTowardThePointer) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    const float lo = rig->minCameraDistance, hi = rig->maxCameraDistance;
    struct Case {
        const char* line;
        int closer;  // +1 the camera comes closer, -1 it goes away
    };
    // The cases run on from one another without a reset. The repeated pinches therefore start at
    // or near the limit the first one reached and push against it.
    const Case cases[] = {
        {"pinch 640 360 1.5", 1},      {"pinch 640 360 0.6", -1},     {"pinch 640 360 20", 1},  {"pinch 640 360 20", 1},
        {"pinch 640 360 0.05", -1},   {"pinch 640 360 0.05", -1},    {"scroll 640 360 3", 1},  {"scroll 640 360 -3", -1},
        {"scroll 640 360 200", 1},    {"scroll 900 200 -500", -1},   {"scroll 300 500 500", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const float before = rig->Zoom();
        ASSERT_NO_FATAL_FAILURE(Run(c.line));
        // Every frame of the easing stays in range.
        for (int i = 0; i < 60; ++i) {
            // Checked after each frame and not just at the end, since easing could overshoot the
            // limit and come back.
            Step();
            ASSERT_GE(rig->Zoom(), lo);
            ASSERT_LE(rig->Zoom(), hi);
        }
        const float after = rig->Zoom();
        // A zoom already at the limit in the wanted direction cannot change, as with the second
        // pinch by 20, so the direction is only checked when there was room to move.
        if (before != (c.closer > 0 ? lo : hi)) {
            EXPECT_EQ(after < before, c.closer > 0) << before << " -> " << after;
        }
        // The state reports the zoom rounded to two decimals, so the exact value is rounded the
        // same way before comparing.
        EXPECT_FLOAT_EQ(static_cast<float>(Cam()["zoom"]), std::round(after * 100.0f) / 100.0f);
    }
    // The wheel zooms toward the point under the pointer: that ground stays under the pointer.
    ASSERT_NO_FATAL_FAILURE(Run("camera 232 222 200 28 -48"));
    Settle();
    for (const glm::vec2 pointer : {glm::vec2(900, 500), glm::vec2(300, 200)}) {
        // Taken before the scroll, while the pointer still marks this ground. The second pointer
        // starts from the view the first one left.
        const glm::vec3 ground = rig->GroundPoint(pointer);
        ASSERT_NO_FATAL_FAILURE(Run(fmt::format("scroll {} {} 4", pointer.x, pointer.y)));
        Settle();
        // Guards the check below: with no zoom at all the ground would trivially stay under the
        // pointer.
        EXPECT_LT(rig->Zoom(), 200.0f);
        EXPECT_LT(glm::distance(OnScreen(ground), pointer), 12.0f) << OnScreen(ground).x << " " << OnScreen(ground).y;
    }
}

// ---------------------------------------------------------------------------------------------------
// The pivot and the wall pass

TEST_F(CameraTest, TheCameraNeverEndsBelowTheTerrainOrTheWaterAlongASweepThroughTheHills) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    struct View {
        float zoom, yaw, pitch;
    };
    // Mostly low views from far back, where the line from the pivot to the camera is most likely
    // to run into a hill. The short and steeper ones bring the pivot itself close to the slopes.
    const View views[] = {{300, 0, -80}, {300, 135, -70}, {120, 270, -80}, {60, 45, -60}, {24, 300, -80}};
    // Counts the frames in which the wall pass reported a hit, over both maps.
    int blocked = 0;
    for (const int map : {1, 2}) {
        if (map == 2) {
            ASSERT_NO_FATAL_FAILURE(GoToValley());
        }
        // The map's hills: the highest ground, at least 60 apart.
        std::vector<glm::vec3> hills;
        // A grid of 50 × 50 points, 8 apart, kept 60 away from the sides of the map.
        for (float x = 60; x <= 452; x += 8)
            for (float z = 60; z <= 452; z += 8) {
                const glm::vec3 p(x, SurfaceBelow({x, 0, z}), z);
                // Low ground is skipped, and so are points with nothing below them, whose height
                // is -1e9.
                if (p.y < 18.0f) continue;
                bool near = false;
                for (glm::vec3& h : hills)
                    if (glm::distance(glm::vec2(h.x, h.z), glm::vec2(x, z)) < 60.0f) {
                        // A higher point near a known hill moves that hill up to it. With a hill
                        // at (100, 100) of height 20, the point (108, 100) of height 25 takes its
                        // place and adds no second entry.
                        if (p.y > h.y) h = p;
                        near = true;
                    }
                if (!near) hills.push_back(p);
            }
        // With an empty list the loops below would run no checks and the test would pass.
        ASSERT_GE(hills.size(), 2u) << "map " << map << " has hills";
        for (const glm::vec3& hill : hills)
            for (const View& v : views) {
                SCOPED_TRACE(fmt::format("map {} hill ({:.0f}, {:.0f}) zoom {} yaw {} pitch {}", map, hill.x, hill.z, v.zoom, v.yaw, v.pitch));
                // From 150 before the hill (along the heading) to 150 past it, a step every frame.
                const glm::vec2 heading(std::sin(glm::radians(v.yaw)), std::cos(glm::radians(v.yaw)));
                const glm::vec2 a = glm::vec2(hill.x, hill.z) - heading * 150.0f, b = glm::vec2(hill.x, hill.z) + heading * 150.0f;
                ASSERT_NO_FATAL_FAILURE(Run(fmt::format("camera {} {} {} {} {}", a.x, a.y, v.zoom, v.yaw, v.pitch)));
                for (int i = 0; i <= 120; ++i) {
                    const glm::vec2 p = a + (b - a) * (static_cast<float>(i) / 120.0f);
                    // The path is 300 long in 120 steps, so the rig moves 2.5 a frame. It is set
                    // directly, without input, to get the same path each time; y stays 0 because
                    // the pivot, rig->rot, carries the height.
                    rig->transform().SetPosition({p.x, 0.0f, p.y});
                    Step();
                    const glm::vec3 eye = CameraPos();
                    // Checked after a single frame with no settling, so the camera has to be clear
                    // of the ground in the very frame a hill comes in the way.
                    ASSERT_GT(eye.y, SurfaceBelow(eye) + 0.5f) << "frame " << i << " camera at " << eye.x << " " << eye.y << " " << eye.z;
                    ASSERT_GT(rig->rot->transform().position().y, SurfaceBelow(rig->rot->transform().position())) << "pivot above ground";
                    if (rig->camWallPass->hit00) ++blocked;
                }
            }
    }
    // Without this the sweep could pass on views that no hill ever blocked, and would say nothing
    // about the wall pass.
    EXPECT_GT(blocked, 0) << "some views had a hill in the way";
}

TEST_F(CameraTest, ThePivotFloatsTwentyAboveGroundOrSeaAndAHillPullsTheCameraInAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    struct Case {
        const char* where;
        glm::vec2 at;
    };
    for (const Case& c : {Case{"the central's flat", {232, 222}}, Case{"the sea", {60, 60}}}) {
        SCOPED_TRACE(c.where);
        ASSERT_NO_FATAL_FAILURE(Run(fmt::format("camera {} {} 60", c.at.x, c.at.y)));
        Settle();
        const glm::vec3 pivot = rig->rot->transform().position();
        EXPECT_NEAR(pivot.y, std::max(SurfaceBelow(pivot), 0.0f) + CameraTouchControl::kPivotHeight, 0.05f);
        EXPECT_NEAR(rig->CameraDistance(), rig->Zoom() - rig->camWallPass->distanceFromWall, 0.05f);
    }
    // Flying from the sea onto the flat, the pivot rises smoothly (no jump between frames).
    ASSERT_NO_FATAL_FAILURE(Run("camera 60 222 60"));
    Settle();
    float last = rig->rot->transform().position().y;
    for (int i = 0; i < 90; ++i) {
        rig->transform().SetPosition({60.0f + 172.0f * std::min(1.0f, i / 30.0f), 0.0f, 222.0f});
        Step();
        const float y = rig->rot->transform().position().y;
        EXPECT_LT(std::fabs(y - last), 1.0f) << "frame " << i;
        last = y;
    }
    EXPECT_NEAR(last, 4.0f + CameraTouchControl::kPivotHeight, 0.1f);

    // In the valley, low over the floor with a ridge behind, the ridge pulls the camera in at once; turned
    // to look down, it eases back out to the zoom distance.
    ASSERT_NO_FATAL_FAILURE(GoToValley());
    ASSERT_NO_FATAL_FAILURE(Run("camera 300 256 300 270 -80"));
    EXPECT_TRUE(rig->camWallPass->hit00);
    const float pulled = rig->CameraDistance();
    EXPECT_LT(pulled, 300.0f - 10.0f);
    EXPECT_GT(CameraPos().y, SurfaceBelow(CameraPos()));
    rig->pitch = CameraTouchControl::kMaxPitch;  // as a turning drag down leaves it
    rig->ApplyPose();
    Step(5);
    EXPECT_FALSE(rig->camWallPass->hit00);
    const float easing = rig->CameraDistance();
    EXPECT_GT(easing, pulled);
    EXPECT_LT(easing, 299.0f - 1.0f) << "eases, no jump";
    Settle();
    EXPECT_NEAR(rig->CameraDistance(), 299.0f, 0.1f);
}

// ---------------------------------------------------------------------------------------------------
// Other parts

TEST_F(CameraTest, NothingMovesTheCameraWhileForcedStill) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    const char* lines[] = {"drag 400 360 800 360", "pinch 640 360 3", "scroll 640 360 5", "key w 0.5", "key e 0.5",
                           "mousedrag right 400 360 800 360"};
    ASSERT_NO_FATAL_FAILURE(Run("drag 400 360 800 360"));  // coasting when the freeze comes
    CameraTouchControl::forceNoMovement = true;
    EXPECT_EQ(Cam()["frozen"], true);
    const nlohmann::json coasting = Cam();
    Step(30);
    EXPECT_EQ(Cam()["position"], coasting["position"]) << "the coast stops";
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const nlohmann::json before = Cam();
        ASSERT_NO_FATAL_FAILURE(Run(line));
        Step(30);
        const nlohmann::json after = Cam();
        EXPECT_EQ(after["position"], before["position"]);
        EXPECT_EQ(after["rotationY"], before["rotationY"]);
        EXPECT_EQ(after["pitch"], before["pitch"]);
        EXPECT_EQ(after["zoom"], before["zoom"]);
    }
    CameraTouchControl::forceNoMovement = false;
    const glm::vec3 start = Rig();
    ASSERT_NO_FATAL_FAILURE(Run("drag 400 360 800 360"));
    EXPECT_GT(glm::distance(Rig(), start), 5.0f) << "moves again once released";
}

// Through a purchase the player pans, zooms and turns to find a spot (a building that lands under the build
// window can be reached); only while the finger holds the building does the view stand still.
TEST_F(CameraTest, ThroughAPlacementTheViewMovesExceptWhileTheBuildingIsHeld) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_NO_FATAL_FAILURE(Run("press MenuFrame/SafeArea/LeftMenu/Mask/BuildButton"));
    ASSERT_NO_FATAL_FAILURE(Run("seconds 1.1"));
    ASSERT_NO_FATAL_FAILURE(Run("press WindowManager/BuildMenuWindow/Panel/Scroll/Viewport/Content/Item_Solar_Small"));
    ASSERT_NO_FATAL_FAILURE(Run("seconds 1.1"));
    ASSERT_FALSE(State()["placement"].is_null());
    EXPECT_EQ(Cam()["frozen"], false) << "placing alone does not freeze the view";

    struct Case {
        const char* what;
        std::string line;
        const char* changes;  // the camera state that moves
    };
    const Case cases[] = {
        {"a drag beside the building", "drag 150 500 350 420", "position"},
        {"a pinch", "pinch 300 360 0.5", "zoom"},
        {"a key", "key e 0.3", "rotationY"},
        {"a right drag", "mousedrag right 200 500 200 440", "pitch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nlohmann::json before = Cam();
        ASSERT_NO_FATAL_FAILURE(Run(c.line));
        Settle();
        EXPECT_NE(Cam()[c.changes], before[c.changes]);
        ASSERT_FALSE(State()["placement"].is_null()) << "still placing";
    }

    // The finger on the building drags it; the view holds still under it.
    const nlohmann::json placement = State()["placement"];
    const float x = placement["screen"][0].get<float>(), y = placement["screen"][1].get<float>();
    const nlohmann::json before = Cam();
    ASSERT_NO_FATAL_FAILURE(Run(fmt::format("drag {:.0f} {:.0f} {:.0f} {:.0f} 0.5", x, y, x - 120, y + 60)));
    Settle();
    EXPECT_NE(State()["placement"]["position"], placement["position"]) << "the building follows the finger";
    EXPECT_EQ(Cam()["position"], before["position"]);
    EXPECT_EQ(Cam()["frozen"], false) << "let go once the finger lifts";
}

TEST_F(CameraTest, APressOnTheWorldClosesTheOpenWindowAndTheBuildingPanelButNotAPressOnTheMenu) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    auto* tap = engine::GameObject::Create("Tap")->AddComponent<TapOnObject>();
    // The rig reaches the building panel through tapWindow, so the test hands it a component whose
    // panel it controls.
    rig->tapWindow = tap;
    WindowManager* manager = rig->windowManager.Get();
    ASSERT_NE(manager, nullptr);
    // Run once per case, since an earlier case may have closed the panel.
    auto openPanel = [&] {
        engine::GameObject* panel = engine::GameObject::Create("Panel");
        tap->currentWindow_Open = panel;
    };
    struct Case {
        const char* what;
        std::string line;
        bool blocked;  // the window blocks switching (as while placing)
        bool windowCloses, panelCloses;
    };
    // The build window and the building panel are checked separately: blocked switching keeps the
    // window open, yet the panel still closes.
    const Case cases[] = {
        {"a tap on the world", "tap 500 400", false, true, true},
        {"a drag on the world", "drag 500 400 600 500", false, true, true},
        {"a press on the menu", "press MenuFrame/SafeArea/CameraMode", false, false, false},
        {"a press on the open window", "tap 1080 300", false, false, false},
        {"a tap on the world while the window blocks switching", "tap 500 400", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Switching has to be free while the window opens. The case's own value is set only after
        // the window is confirmed open.
        manager->BlockSwitch = false;
        // The build window: a panel at the right, the world beside it.
        manager->Display(WindowManager::BuildWindowIndex);
        // Gives the window time to finish opening, so that the press at 1080 300 lands on it.
        ASSERT_NO_FATAL_FAILURE(Run("seconds 1.2"));
        ASSERT_EQ(manager->currentOpenWindow, WindowManager::BuildWindowIndex);
        openPanel();
        manager->BlockSwitch = c.blocked;
        ASSERT_NO_FATAL_FAILURE(Run(c.line));
        // An index of -1 means that no window is open.
        EXPECT_EQ(manager->currentOpenWindow == -1, c.windowCloses);
        EXPECT_EQ(!tap->currentWindow_Open, c.panelCloses);
        manager->BlockSwitch = false;
        // Unblocked first, then closed and given time to go, so the next case starts with no
        // window.
        manager->CloseAll();
        ASSERT_NO_FATAL_FAILURE(Run("seconds 1.2"));
    }
}

TEST_F(CameraTest, ADragThatMovesTheViewIsNoTap) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    auto* tap = engine::GameObject::Create("Tap")->AddComponent<TapOnObject>();
    rig->tapWindow = tap;
    struct Case {
        const char* line;
        bool moves;
    };
    for (const Case& c : {Case{"tap 640 300", false}, Case{"drag 640 300 700 400", true}, Case{"pinch 640 360 2", true}}) {
        SCOPED_TRACE(c.line);
        // Cleared for each case, as a flag left set by the drag would make the next case pass by
        // itself.
        tap->movedCamera = false;
        ASSERT_NO_FATAL_FAILURE(Run(c.line));
        EXPECT_EQ(tap->movedCamera, c.moves);
    }
}

TEST_F(CameraTest, StoredSettingsApplyAndBadOnesKeepTheScenesValuesWithAWarning) {
    LogCapture log(engine::LogLevel::Warning, true);
    const std::vector<std::string>& warnings = log.lines;
    engine::Settings::SetFloat(CameraSettings::kMoveSpeed, 2.0f);
    engine::Settings::SetFloat(CameraSettings::kRotateSpeed, -3.0f);   // not a speed
    engine::Settings::SetInt(CameraSettings::kZoomSpeed, 2);           // an int where a float belongs
    engine::Settings::SetFloat(CameraSettings::kZoomMin, 50.0f);
    engine::Settings::SetFloat(CameraSettings::kZoomMax, 400.0f);
    engine::Settings::SetInt(CameraSettings::kInvertPan, 1);
    engine::Settings::SetInt(CameraSettings::kInvertZoom, 7);          // not a flag
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_FLOAT_EQ(rig->moveSpeed, 2.0f);
    EXPECT_FLOAT_EQ(rig->rotationSpeed, 0.25f) << "the scene's value";
    EXPECT_FLOAT_EQ(rig->zoomSpeed, 1.0f);
    EXPECT_FLOAT_EQ(rig->minCameraDistance, 50.0f);
    EXPECT_FLOAT_EQ(rig->maxCameraDistance, 400.0f);
    EXPECT_TRUE(rig->invertPan);
    EXPECT_FALSE(rig->invertZoom);
    EXPECT_FLOAT_EQ(rig->Zoom(), 50.0f) << "the start zoom, brought into the stored range";
    for (std::string_view key : {CameraSettings::kRotateSpeed, CameraSettings::kZoomSpeed, CameraSettings::kInvertZoom})
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(), [&](const std::string& w) { return w.find(key) != std::string::npos; }), 1)
            << key;

    // An empty range keeps the scene's range; saved settings read back the same.
    engine::Settings::SetFloat(CameraSettings::kZoomMin, 500.0f);
    engine::Settings::SetFloat(CameraSettings::kZoomMax, 100.0f);
    rig->ApplySettings();
    EXPECT_FLOAT_EQ(rig->minCameraDistance, 24.0f);
    EXPECT_FLOAT_EQ(rig->maxCameraDistance, 300.0f);
    CameraSettings s = rig->CurrentSettings();
    s.keySpeed = 3.0f;
    s.invertRotate = true;
    s.Save();
    rig->ApplySettings();
    EXPECT_FLOAT_EQ(rig->keySpeed, 3.0f);
    EXPECT_TRUE(rig->invertRotate);
}

TEST_F(CameraTest, TheCameraCommandRefusesBadInputAndChangesNothing) {
    Error("camera 1 2");  // no rig yet
    ASSERT_NO_FATAL_FAILURE(Boot());
    const nlohmann::json before = Cam();
    // Too few arguments, text for a number, a zoom of zero or less, and one argument too many. In
    // the last line only the final value is bad, so the command has to check them all before it
    // applies the first.
    for (const char* bad : {"camera", "camera 1", "camera x 2", "camera 1 2 0", "camera 1 2 -5", "camera 1 2 3 4 5 6", "camera 1 2 30 4 x"}) {
        SCOPED_TRACE(bad);
        Error(bad);
        EXPECT_EQ(Cam(), before) << "nothing changed";
    }
}

}  // namespace
