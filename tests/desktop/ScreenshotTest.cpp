// Screenshot tests of the desktop renderer: tiny scenes with known colours at known places, drawn in a
// real window (under xvfb-run with Mesa's software renderer in CI) and read back.
#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/GameObject.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/desktop/App.h"
#include "platform/desktop/Gl.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/Display.h"

using namespace engine;
using namespace engine::desktop;

namespace {

struct Rgb {
    int r, g, b;
};

class Screen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HasDisplay()) return;
        app_ = new App();
        AppOptions o;
        o.width = 320;
        o.height = 240;
        o.resizable = false;
        o.sound = false;
        o.vsync = false;
        if (!app_->Init(o)) {
            delete app_;
            app_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        if (app_) {
            Engine::Reset();
            app_->Shutdown();
            delete app_;
            app_ = nullptr;
        }
    }
    void SetUp() override {
        if (!app_) GTEST_SKIP() << kNoDisplay;
        Engine::Reset();
        QualitySettings::antiAliasing = 1;
        RenderSettings::fog = false;
        RenderSettings::ambientLight = {1, 1, 1};
        RenderSettings::ambientIntensity = 1.0f;
        GameObject* camObj = GameObject::Create("Camera");
        camObj->SetTag("MainCamera");
        cam_ = camObj->AddComponent<Camera>();
        cam_->fieldOfView = 60.0f;
        cam_->clearFlags = CameraClearFlags::SolidColor;
        cam_->backgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};  // (51, 102, 153)
        LookFrom({0, 0, -10}, {0, 0, 0});
    }
    void TearDown() override { Engine::Reset(); }

    void LookFrom(glm::vec3 pos, glm::vec3 target) {
        cam_->transform().SetPosition(pos);
        cam_->transform().LookAt(target, std::abs(glm::normalize(target - pos).y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
    }

    // Draws one frame and keeps its pixels.
    void Shoot() {
        app_->CaptureNextFrame();
        app_->Step(1.0 / 60.0);
        ASSERT_TRUE(app_->TakeCapture(pixels_, w_, h_));
        ASSERT_EQ(gl::ErrorCount(), 0) << "GL errors while drawing";
    }
    Rgb At(int x, int y) const {
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * w_ + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // The pixel a world point lands on, as the camera projects it (top row first, like pixels_).
    glm::ivec2 Project(glm::vec3 world) const {
        glm::vec3 p = cam_->WorldToScreenPoint(world);
        return {static_cast<int>(p.x), h_ - 1 - static_cast<int>(p.y)};
    }
    static bool Near(Rgb a, Rgb b, int tol = 6) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    static std::string Str(Rgb c) { return fmt::format("({}, {}, {})", c.r, c.g, c.b); }

    static GameObject* Box(glm::vec3 pos, glm::vec3 size, std::shared_ptr<Material> m, const char* mesh = "Box") {
        GameObject* go = GameObject::Create("Box");
        go->transform().SetLocalPosition(pos);
        go->transform().SetLocalScale(size);
        go->AddComponent<MeshFilter>()->SetMesh(MeshLibrary::Find(mesh));
        go->AddComponent<MeshRenderer>()->SetMaterial(std::move(m));
        return go;
    }
    // A hard-shadowed sun shining down towards +Z over a white floor 14 × 14 at height 0, seen from 12 above
    // against black, in dim ambient light; returns the floor's white material for what stands on it.
    std::shared_ptr<Material> SunOverAFloor() {
        RenderSettings::ambientLight = {0.3f, 0.3f, 0.3f};
        GameObject* sunObj = GameObject::Create("Sun");
        sunObj->transform().SetLocalEulerAngles({60, 0, 0});  // down and towards +Z
        Light* sun = sunObj->AddComponent<Light>();
        sun->type = LightType::Directional;
        sun->intensity = 1.0f;
        sun->shadows = LightShadows::Hard;
        LookFrom({0, 12, -0.01f}, {0, 0, 0});
        cam_->backgroundColor = {0, 0, 0, 1};
        auto white = Material::Make({1, 1, 1, 1});
        Box({0, -0.05f, 0}, {14, 0.1f, 14}, white);
        return white;
    }
    static std::shared_ptr<Material> Unlit(glm::vec4 c) {
        auto m = Material::Make(c);
        m->unlit = true;
        return m;
    }

    // Interface helpers: a canvas in screen pixels, elements placed by their bottom-left corner.
    static Transform* PixelCanvas() {
        GameObject* go = GameObject::Create("Canvas");
        auto* c = go->AddComponent<Canvas>();
        c->scaleMode = CanvasScaleMode::ConstantPixelSize;
        c->constantScaleFactor = 1.0f;
        return &go->transform();
    }
    static GameObject* Element(Transform* parent, glm::vec2 pos, glm::vec2 size) {
        GameObject* go = GameObject::Create("Element", parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        return go;
    }
    static Image* Panel(Transform* parent, glm::vec2 pos, glm::vec2 size, glm::vec4 color) {
        auto* img = Element(parent, pos, size)->AddComponent<Image>();
        img->color = color;
        return img;
    }
    // A pixel given in the interface's coordinates (bottom-left origin).
    Rgb Ui(int x, int y) const { return At(x, h_ - 1 - y); }

    static inline App* app_ = nullptr;
    Camera* cam_ = nullptr;
    std::vector<uint8_t> pixels_;
    int w_ = 0, h_ = 0;
};

TEST_F(Screen, KnownColoursAppearWhereTheScenePutsThem) {
    Box({-3, 0, 0}, {1.5f, 1.5f, 1.5f}, Unlit({1, 0, 0, 1}));
    Box({0, 0, 0}, {1.5f, 1.5f, 1.5f}, Unlit({0, 1, 0, 1}));
    Box({3, 1.5f, 0}, {1.5f, 1.5f, 1.5f}, Unlit({0, 0, 1, 1}));
    Shoot();
    // Not blank: the clear colour is there, and so are the three boxes, each at its projected place.
    EXPECT_TRUE(Near(At(4, 4), {51, 102, 153})) << Str(At(4, 4));
    struct Case {
        glm::vec3 pos;
        Rgb colour;
    } cases[] = {{{-3, 0, 0}, {255, 0, 0}}, {{0, 0, 0}, {0, 255, 0}}, {{3, 1.5f, 0}, {0, 0, 255}}};
    for (const Case& c : cases) {
        glm::ivec2 p = Project(c.pos);
        EXPECT_TRUE(Near(At(p.x, p.y), c.colour)) << "at " << p.x << "," << p.y << ": " << Str(At(p.x, p.y));
    }
    // Left stays left and up stays up: red is left of green, blue above the centre line.
    EXPECT_LT(Project({-3, 0, 0}).x, Project({0, 0, 0}).x);
    EXPECT_LT(Project({3, 1.5f, 0}).y, h_ / 2);
}

TEST_F(Screen, RepeatedMeshesDrawAsOneInstancedBatchEachInItsPlace) {
    auto m = Unlit({1, 1, 0, 1});
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) Box({-4.0f + i * 2.0f, -3.0f + j * 2.0f, 0}, glm::vec3(0.8f), m);
    Shoot();
    EXPECT_EQ(RenderStats::drawCalls, 1);
    EXPECT_EQ(RenderStats::instances, 20);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            glm::ivec2 p = Project({-4.0f + i * 2.0f, -3.0f + j * 2.0f, 0});
            EXPECT_TRUE(Near(At(p.x, p.y), {255, 255, 0})) << i << "," << j << ": " << Str(At(p.x, p.y));
        }
    // Between the boxes the clear colour shows.
    glm::ivec2 gap = Project({-3.0f, -2.0f, 0});
    EXPECT_TRUE(Near(At(gap.x, gap.y), {51, 102, 153})) << Str(At(gap.x, gap.y));
}

TEST_F(Screen, TransparentObjectsBlendBackToFront) {
    // A red half-transparent quad in front of a blue one: the front colour dominates wherever both are.
    auto red = Unlit({1, 0, 0, 0.6f});
    red->SetTransparent(true);
    auto blue = Unlit({0, 0, 1, 0.6f});
    blue->SetTransparent(true);
    Box({0, 0, -2}, {2, 2, 0.1f}, red);  // nearer the camera (at z = −10)
    Box({0, 0, 2}, {2, 2, 0.1f}, blue);
    Shoot();
    glm::ivec2 p = Project({0, 0, 0});
    Rgb c = At(p.x, p.y);
    // Back to front: clear → blue (0.6) → red (0.6), blended in display values: (161, 16, 86). The wrong
    // order would give (61, 6, 168).
    EXPECT_GT(c.r, c.b) << Str(c);
    EXPECT_TRUE(Near(c, {161, 16, 86}, 10)) << Str(c);
}

TEST_F(Screen, TheSunCastsAShadow) {
    // Look down on a floor with a slab floating above it; its shadow falls 2.3 units towards +Z.
    auto white = SunOverAFloor();
    Box({0, 4.0f, 0}, {2, 0.2f, 2}, white);
    Shoot();
    glm::ivec2 lit = Project({0, 0, -3});
    glm::ivec2 shadowed = Project({0, 0, 2.4f});
    // The shadowed floor has only the ambient light; the lit floor has the sun as well.
    Rgb a = At(lit.x, lit.y), b = At(shadowed.x, shadowed.y);
    EXPECT_GT(a.r, 200) << Str(a);
    EXPECT_LT(b.r, 120) << Str(b);
    EXPECT_GT(RenderStats::shadowDrawCalls, 0);
}

// The shadow box is fitted to what is seen and casters are left out when their shadow cannot reach the
// view: a slab above and behind the camera, itself out of sight, still shades the floor in view.
TEST_F(Screen, ACasterOutOfSightStillShadowsTheFloorInView) {
    auto white = SunOverAFloor();
    // 14 up, above the camera: its shadow falls 14 / tan 60° = 8.1 towards +Z, on the middle of the floor.
    Box({0, 14.0f, -8.1f}, {3, 0.2f, 3}, white);
    Shoot();
    const glm::ivec2 lit = Project({0, 0, -4}), shadowed = Project({0, 0, 0});
    const Rgb a = At(lit.x, lit.y), b = At(shadowed.x, shadowed.y);
    EXPECT_GT(a.r, 200) << Str(a);
    EXPECT_LT(b.r, 120) << Str(b);
}

// A large mesh is cut into cells of the ground: only those in view are drawn, and the part in view is
// drawn whole, also where it crosses from one cell into the next.
TEST_F(Screen, ALargeMeshIsDrawnOnlyWhereItIsSeen) {
    auto grid = Meshes::PlaneGrid({400, 400}, 128, 128);  // 32,768 triangles, cells of 100 × 100
    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<MeshFilter>()->SetMesh(grid);
    ground->AddComponent<MeshRenderer>()->SetMaterial(Unlit({1, 0, 0, 1}));
    // Straight down on the corner where four cells meet, close enough to see a few metres around it.
    LookFrom({100, 6, 100.01f}, {100, 0, 100});
    Shoot();
    EXPECT_LT(RenderStats::triangles, static_cast<int>(grid->triangleCount()) / 2);
    for (const glm::vec3 p : {glm::vec3(100, 0, 100), glm::vec3(98, 0, 98), glm::vec3(102, 0, 98), glm::vec3(98, 0, 102),
                              glm::vec3(102, 0, 102)}) {
        const glm::ivec2 px = Project(p);
        EXPECT_TRUE(Near(At(px.x, px.y), {255, 0, 0})) << p.x << " " << p.z << ": " << Str(At(px.x, px.y));
    }
}

TEST_F(Screen, LineRenderersDrawCameraFacingRibbons) {
    GameObject* go = GameObject::Create("Line");
    auto* lr = go->AddComponent<LineRenderer>();
    lr->SetPositions({{-4, -1, 0}, {0, -1, 0}, {4, -1, 0}});
    lr->SetWidth(0.5f);
    lr->SetColor({1, 0, 1, 1});
    Shoot();
    EXPECT_EQ(RenderStats::lines, 1);
    for (float x : {-3.0f, 0.0f, 3.0f}) {
        glm::ivec2 p = Project({x, -1, 0});
        EXPECT_TRUE(Near(At(p.x, p.y), {255, 0, 255})) << x << ": " << Str(At(p.x, p.y));
    }
    glm::ivec2 off = Project({0, 0.5f, 0});
    EXPECT_TRUE(Near(At(off.x, off.y), {51, 102, 153})) << Str(At(off.x, off.y));
}

TEST_F(Screen, AFarCableKeepsItsCurveWithFewerSegments) {
    // A cable of 64 segments sagging 6.4 m over 16 m: a chord skipping most of it misses it by more than its
    // half width.
    std::vector<glm::vec3> points;
    for (int i = 0; i <= 64; ++i) {
        const float x = -8.0f + 16.0f * static_cast<float>(i) / 64.0f;
        points.push_back({x, 0.1f * x * x - 6.4f, 0.0f});
    }
    GameObject* go = GameObject::Create("Cable");
    auto* lr = go->AddComponent<LineRenderer>();
    lr->SetPositions(points);
    lr->SetWidth(2.0f);
    lr->SetColor({1, 0, 1, 1});
    int triangles[2] = {0, 0};
    const float distances[2] = {20.0f, 80.0f};
    for (int k = 0; k < 2; ++k) {
        LookFrom({0, -3.2f, -distances[k]}, {0, -3.2f, 0});
        Shoot();
        triangles[k] = RenderStats::triangles;
        // Wherever it is seen from, the ribbon covers its curve.
        for (float x : {-6.0f, -4.0f, -1.0f, 0.0f, 2.5f, 5.0f}) {
            const glm::ivec2 p = Project({x, 0.1f * x * x - 6.4f, 0.0f});
            EXPECT_TRUE(Near(At(p.x, p.y), {255, 0, 255})) << distances[k] << " m, x " << x << ": " << Str(At(p.x, p.y));
        }
    }
    EXPECT_LT(triangles[0], 2 * 64) << "near: segments a few pixels long are kept, shorter ones merged";
    EXPECT_GE(triangles[0], 2 * 12);
    EXPECT_LE(triangles[1], 2 * 8) << "far: the cable is a few dozen pixels long";
    EXPECT_GE(triangles[1], 2 * 2);
}

TEST_F(Screen, ABandRoundATowerStaysInSightFarOff) {
    // A red band a little wider than the white tower it rings, parts of one turbine as in the game: seen
    // from far enough that the band is a few pixels across, it still shows across the tower's whole width.
    GameObject* turbine = GameObject::Create("Turbine");
    Box({0, 0, 0}, {1.0f, 8.0f, 1.0f}, Unlit({1, 1, 1, 1}), "Cylinder")->transform().SetParent(&turbine->transform(), false);
    Box({0, 0, 0}, {1.02f, 0.6f, 1.02f}, Unlit({1, 0, 0, 1}), "Cylinder")->transform().SetParent(&turbine->transform(), false);
    LookFrom({0, 0, -39}, {0, 0, 0});
    Shoot();
    const glm::ivec2 left = Project({-0.3f, 0, -0.5f}), middle = Project({0, 0, -0.51f}), right = Project({0.3f, 0, -0.5f});
    for (const glm::ivec2 p : {left, middle, right})
        EXPECT_TRUE(Near(At(p.x, p.y), {255, 0, 0}, 40)) << p.x << " " << p.y << ": " << Str(At(p.x, p.y));
}

TEST_F(Screen, ATallThinTowerHasTheSidesItsWidthNeeds) {
    // A 1 m wide, 20 m tall tower with its band, on a foundation disc 8 m across, seen from 70 m: the tower is
    // about 3 px wide (six sides, and the band with it) though 60 px tall, while the disc keeps its full
    // outline and does not pull the tower up to it.
    GameObject* turbine = GameObject::Create("Turbine");
    Box({0, 0, 0}, {1.0f, 10.0f, 1.0f}, Unlit({1, 1, 1, 1}), "Cylinder")->transform().SetParent(&turbine->transform(), false);
    Box({0, 2, 0}, {1.02f, 0.3f, 1.02f}, Unlit({1, 0, 0, 1}), "Cylinder")->transform().SetParent(&turbine->transform(), false);
    Box({0, -10, 0}, {8.0f, 0.1f, 8.0f}, Unlit({0, 1, 0, 1}), "Cylinder")->transform().SetParent(&turbine->transform(), false);
    LookFrom({0, 0, -70}, {0, 0, 0});
    Shoot();
    const auto full = MeshLibrary::Find("Cylinder");
    const int sixSides = static_cast<int>(full->lods[1].mesh->triangleCount());
    EXPECT_EQ(RenderStats::triangles, static_cast<int>(full->triangleCount()) + 2 * sixSides);
    const glm::ivec2 tower = Project({0, 6, -0.5f});
    EXPECT_TRUE(Near(At(tower.x, tower.y), {255, 255, 255}, 40)) << Str(At(tower.x, tower.y));
}

TEST_F(Screen, AHiddenSkyIsLeftOutUntilTheViewTurnsOrTheRetestComes) {
    // The sky behind a wall is left out once it has been seen not to show; looking up brings it back at
    // once, and a sky uncovered without the view moving is back within the periodic retest.
    const glm::vec3 top = RenderSettings::skyTopColor, horizon = RenderSettings::skyHorizonColor;
    RenderSettings::skyTopColor = {0.0f, 0.0f, 1.0f};
    RenderSettings::skyHorizonColor = {0.0f, 0.0f, 1.0f};
    cam_->clearFlags = CameraClearFlags::Skybox;
    GameObject* wall = Box({0, 0, 0}, {200, 200, 1}, Unlit({0, 1, 0, 1}));
    LookFrom({0, 0, -10}, {0, 0, 0});
    for (int i = 0; i < 4; ++i) Shoot();
    EXPECT_TRUE(Near(At(160, 120), {0, 255, 0})) << Str(At(160, 120));
    EXPECT_EQ(RenderStats::drawCalls, 1) << "the wall only: the hidden sky is not drawn";
    // Looking straight up, past the wall's top: the sky in the very next frame.
    LookFrom({0, 0, -10}, {0, 1000, -10.5f});
    Shoot();
    EXPECT_TRUE(Near(At(160, 120), {0, 0, 255})) << Str(At(160, 120));
    // Back at the wall, which then goes: same view, the sky is back by the retest.
    LookFrom({0, 0, -10}, {0, 0, 0});
    for (int i = 0; i < 4; ++i) Shoot();
    Destroy(wall);
    bool back = false;
    for (int i = 0; i < 40 && !back; ++i) {
        Shoot();
        back = Near(At(160, 120), {0, 0, 255});
    }
    EXPECT_TRUE(back) << Str(At(160, 120));
    RenderSettings::skyTopColor = top;
    RenderSettings::skyHorizonColor = horizon;
}

TEST_F(Screen, ParticlesAreDrawnAsBillboards) {
    GameObject* go = GameObject::Create("Particles");
    go->transform().SetLocalPosition({0, 0, 0});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 0.0f;
    ps->startSpeed = 0.0f;
    ps->startSize = 3.0f;
    ps->startLifetime = 100.0f;
    ps->startColor = {1, 1, 1, 1};
    ps->shape.enabled = false;
    ps->material = Material::Make({1, 0.5f, 0, 1});
    ps->material->SetFloat("particleShape", 2.0f);  // square
    ps->material->SetFloat("unlitParticles", 1.0f);
    ps->Emit(1);
    Shoot();
    EXPECT_EQ(RenderStats::particles, 1);
    glm::ivec2 p = Project({0, 0, 0});
    EXPECT_TRUE(Near(At(p.x, p.y), {255, 128, 0}, 8)) << Str(At(p.x, p.y));
}

TEST_F(Screen, RenderTexturesGetTheFrameAtTheirOwnSizeWithAntiAliasing) {
    auto rt = RenderTexture::ForScreen(320, 240, 0.5f, 4);
    EXPECT_EQ(rt->width(), 160);
    EXPECT_EQ(rt->height(), 120);
    rt->readback = true;
    Box({0, 0, 0}, {2, 2, 2}, Unlit({0, 1, 0, 1}))->transform().SetLocalEulerAngles({0, 0, 30});
    // The camera draws into the texture (and hands the pixels back, top row first).
    cam_->targetTexture = rt;
    Shoot();
    EXPECT_EQ(rt->framesRendered, 1u);
    ASSERT_EQ(rt->pixels.size(), static_cast<size_t>(rt->width()) * rt->height() * 4);
    auto at = [&](int x, int y) { return &rt->pixels[(static_cast<size_t>(y) * rt->width() + x) * 4]; };
    EXPECT_EQ(at(80, 60)[1], 255);  // the centre is the green box
    EXPECT_EQ(at(80, 60)[0], 0);
    EXPECT_NEAR(at(2, 2)[2], 153, 6);  // a corner is the clear colour
    // Anti-aliasing: along the box's edge some pixels mix green and the clear colour.
    int mixed = 0;
    for (int x = 0; x < rt->width(); ++x) {
        const uint8_t* p = at(x, 60);
        if (p[1] > 110 && p[1] < 245) ++mixed;
    }
    EXPECT_GT(mixed, 0);
}

TEST_F(Screen, AMultisampledCameraPictureReachesTheWindowFullSizeOrScaled) {
    // The game's view: the camera draws into a 2-sample picture that a raw image shows over the whole
    // window -- blitted straight from the samples at full size, drawn from its resolved texture scaled.
    Box({0, 0, 0}, {2, 2, 2}, Unlit({0, 1, 0, 1}))->transform().SetLocalEulerAngles({0, 0, 30});
    auto* raw = Element(PixelCanvas(), {0, 0}, {320, 240})->AddComponent<RawImage>();
    for (const float scale : {1.0f, 0.5f}) {
        auto rt = RenderTexture::ForScreen(320, 240, scale, 2);
        cam_->targetTexture = rt;
        raw->texture = rt;
        Shoot();
        EXPECT_TRUE(Near(Ui(160, 120), {0, 255, 0})) << scale << ": " << Str(Ui(160, 120));
        EXPECT_TRUE(Near(Ui(5, 5), {51, 102, 153})) << scale << ": " << Str(Ui(5, 5));
        int mixed = 0;  // along the box's edges green and the clear colour mix
        for (int x = 0; x < 320; ++x) {
            const Rgb p = Ui(x, 120);
            if (p.g > 110 && p.g < 245) ++mixed;
        }
        EXPECT_GT(mixed, 0) << scale;
    }
}

TEST_F(Screen, InterfaceImagesMasksAndGroupsDrawWhereTheirRectanglesAre) {
    Transform* canvas = PixelCanvas();
    Panel(canvas, {20, 20}, {100, 60}, {1, 0, 0, 1});
    // A mask 50 × 50 with a green child three times its size: green only inside the mask.
    GameObject* mask = Element(canvas, {150, 20}, {50, 50});
    mask->AddComponent<RectMask2D>();
    Panel(&mask->transform(), {0, 0}, {150, 150}, {0, 1, 0, 1});
    // Half faded white over the clear colour.
    GameObject* group = Element(canvas, {20, 150}, {60, 60});
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Panel(&group->transform(), {0, 0}, {60, 60}, {1, 1, 1, 1});
    Shoot();
    EXPECT_EQ(RenderStats::widgets, 3);
    EXPECT_TRUE(Near(Ui(70, 50), {255, 0, 0})) << Str(Ui(70, 50));
    EXPECT_TRUE(Near(Ui(10, 50), {51, 102, 153})) << Str(Ui(10, 50));
    EXPECT_TRUE(Near(Ui(175, 45), {0, 255, 0})) << Str(Ui(175, 45));
    EXPECT_TRUE(Near(Ui(230, 45), {51, 102, 153})) << "outside the mask: " << Str(Ui(230, 45));
    EXPECT_TRUE(Near(Ui(175, 100), {51, 102, 153})) << "above the mask: " << Str(Ui(175, 100));
    EXPECT_TRUE(Near(Ui(50, 180), {153, 179, 204}, 8)) << Str(Ui(50, 180));
}

TEST_F(Screen, TranslucentPanelsApartAndOverlappingBlendOnceOverTheScene) {
    // The interface picture is put over the scene in a few rectangles around its groups of widgets: panels
    // far apart each get their own, overlapping ones share one, and no pixel is blended twice.
    Transform* canvas = PixelCanvas();
    Panel(canvas, {10, 10}, {60, 60}, {1, 0, 0, 0.5f});
    Panel(canvas, {40, 40}, {60, 60}, {0, 0, 1, 0.5f});
    Panel(canvas, {250, 180}, {50, 50}, {1, 0, 0, 0.5f});
    Panel(canvas, {20, 200}, {20, 20}, {1, 0, 0, 0.5f});
    Shoot();
    const Rgb redOverClear{153, 51, 76}, blueOverThat{76, 25, 166}, clear{51, 102, 153};
    EXPECT_TRUE(Near(Ui(20, 20), redOverClear)) << Str(Ui(20, 20));
    EXPECT_TRUE(Near(Ui(55, 55), blueOverThat)) << "where they overlap: " << Str(Ui(55, 55));
    EXPECT_TRUE(Near(Ui(90, 90), {25, 51, 204})) << "blue alone: " << Str(Ui(90, 90));
    EXPECT_TRUE(Near(Ui(275, 205), redOverClear)) << Str(Ui(275, 205));
    EXPECT_TRUE(Near(Ui(30, 210), redOverClear)) << Str(Ui(30, 210));
    for (const glm::ivec2 p : {glm::ivec2(160, 120), glm::ivec2(20, 90), glm::ivec2(200, 200), glm::ivec2(300, 20)})
        EXPECT_TRUE(Near(Ui(p.x, p.y), clear)) << p.x << " " << p.y << ": " << Str(Ui(p.x, p.y));
}

TEST_F(Screen, InterfaceChangesShowInTheNextFrameAndNothingElseMoves) {
    Transform* canvas = PixelCanvas();
    Image* a = Panel(canvas, {20, 20}, {60, 60}, {1, 0, 0, 1});
    Image* b = Panel(canvas, {200, 20}, {60, 60}, {0, 1, 0, 1});
    Shoot();
    ASSERT_TRUE(Near(Ui(50, 50), {255, 0, 0}));
    // One element changes: it is drawn anew, the other keeps its colour.
    a->color = {0, 0, 1, 1};
    Shoot();
    EXPECT_TRUE(Near(Ui(50, 50), {0, 0, 255})) << Str(Ui(50, 50));
    EXPECT_TRUE(Near(Ui(230, 50), {0, 255, 0})) << Str(Ui(230, 50));
    // Nothing changes: the same picture.
    std::vector<uint8_t> before = pixels_;
    Shoot();
    EXPECT_EQ(before, pixels_);
    // An element moves: it shows at its new place and leaves nothing at the old one.
    b->rectTransform()->SetAnchoredPosition({200, 120});
    Shoot();
    EXPECT_TRUE(Near(Ui(230, 150), {0, 255, 0})) << Str(Ui(230, 150));
    EXPECT_TRUE(Near(Ui(230, 50), {51, 102, 153})) << Str(Ui(230, 50));
    // An element goes away (at the end of the frame it is destroyed in: gone from the next one).
    Destroy(a->gameObject());
    Shoot();
    Shoot();
    EXPECT_TRUE(Near(Ui(50, 50), {51, 102, 153})) << Str(Ui(50, 50));
}

TEST_F(Screen, ChangesFarApartAreRedrawnEachInItsOwnPlaceAndBlendOnce) {
    // Two panels at either end of a translucent bar change in the same frame: each is drawn anew with the
    // part of the bar around it (clipped there), the rest of the bar is kept, and no pixel of the bar is
    // blended over the clear colour twice.
    Transform* canvas = PixelCanvas();
    Panel(canvas, {10, 100}, {300, 40}, {1, 1, 1, 0.5f});
    Image* left = Panel(canvas, {20, 90}, {30, 60}, {1, 0, 0, 1});
    Image* right = Panel(canvas, {270, 90}, {30, 60}, {0, 1, 0, 1});
    Shoot();
    const Rgb barOverClear{153, 178, 204};
    ASSERT_TRUE(Near(Ui(160, 120), barOverClear)) << Str(Ui(160, 120));
    left->color = {0, 0, 1, 1};
    right->color = {1, 0, 1, 1};
    Shoot();
    EXPECT_TRUE(Near(Ui(35, 120), {0, 0, 255})) << Str(Ui(35, 120));
    EXPECT_TRUE(Near(Ui(285, 120), {255, 0, 255})) << Str(Ui(285, 120));
    // Beside each panel (inside what was drawn anew, and outside it), between them, and past the ends.
    for (const int x : {15, 51, 54, 160, 266, 269, 301, 305})
        EXPECT_TRUE(Near(Ui(x, 120), barOverClear)) << x << ": " << Str(Ui(x, 120));
    EXPECT_TRUE(Near(Ui(35, 95), {0, 0, 255})) << "the panel below the bar: " << Str(Ui(35, 95));
    EXPECT_TRUE(Near(Ui(160, 95), {51, 102, 153})) << Str(Ui(160, 95));
}

TEST_F(Screen, TextsDrawTheirGlyphsInsideTheirRectangle) {
    Transform* canvas = PixelCanvas();
    Panel(canvas, {20, 100}, {280, 60}, {1, 1, 1, 1});
    GameObject* label = Element(canvas, {20, 100}, {280, 60});
    auto* text = label->AddComponent<Text>();
    text->SetText("Ação — <color=#FF0000>€</color>");
    text->SetFontSize(40);
    text->color = {0, 0, 0, 1};
    text->alignment = TextAnchor::MiddleCenter;
    Shoot();
    int dark = 0, red = 0, outside = 0;
    for (int y = 100; y < 160; ++y)
        for (int x = 20; x < 300; ++x) {
            Rgb c = Ui(x, y);
            dark += c.r < 80 && c.g < 80;
            red += c.r > 200 && c.g < 60 && c.b < 60;  // the colour tag
        }
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < w_; ++x) outside += Ui(x, y).r < 20;
    EXPECT_GT(dark, 300) << "glyph pixels";
    EXPECT_GT(red, 40) << "pixels of the red euro sign";
    EXPECT_EQ(outside, 0);
}

// The window's events reach the engine's input as a player on a desktop expects.
TEST_F(Screen, MouseAndKeysBecomeTouchesButtonsAndKeys) {
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 40;  // from the top
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 40;
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    e.key.keysym.sym = SDLK_F3;  // the game's frame-rate key is the game's
    push(e);
    app_->Step(1.0 / 60.0, false);
    EXPECT_TRUE(Input::GetKeyDown("f3"));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::touchCount(), 1);  // the left button is the first touch
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // Bottom-left origin: row 40 from the top of 240 is y = 199.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 199));
    EXPECT_TRUE(Input::GetKeyDown("escape"));

    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 130;
    e.motion.y = 40;
    e.motion.state = SDL_BUTTON_LMASK;
    push(e);
    app_->Step(1.0 / 60.0, false);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(30, 0));
    EXPECT_FALSE(Input::GetKeyDown("escape"));
    EXPECT_TRUE(Input::GetKey("escape"));

    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 130;
    e.button.y = 40;
    push(e);
    app_->Step(1.0 / 60.0, false);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    app_->Step(1.0 / 60.0, false);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Screen, TheWheelAndTheRightButtonStayTheMouseAndMakeNoTouches) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 160;
    e.motion.y = 120;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    e.wheel.preciseY = 1.0f;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 160;
    e.button.y = 120;
    SDL_PushEvent(&e);
    app_->Step(1.0 / 60.0, false);
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 1)) << "the wheel turned away from the player";
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::touchCount(), 0) << "neither the wheel nor the right button is a finger";

    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 190;
    e.motion.y = 120;
    e.motion.state = SDL_BUTTON_RMASK;
    SDL_PushEvent(&e);
    app_->Step(1.0 / 60.0, false);
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 0)) << "a wheel step lasts one frame";
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::mouseDelta(), glm::vec2(30, 0)) << "a right drag moves the mouse";
    EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
