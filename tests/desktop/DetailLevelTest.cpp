// How large things look to the renderer: which level of detail a mesh is drawn with, and which objects
// are too small to draw, by distance and by the view's field and height. No display needed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/desktop/SceneRendererInternal.h"

using namespace engine;
using namespace engine::desktop;

namespace {

class DetailLevels : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

RenderView Perspective(float fov) {
    RenderView v;
    v.fieldOfView = fov;
    return v;
}

// A one-metre-wide cylinder (the library's, with its three simpler levels by girth) from a 60° view:
// nearer than the first threshold it is drawn whole, then level by level as it recedes.
TEST_F(DetailLevels, CylinderLevelsFollowTheDistance) {
    const std::shared_ptr<Mesh> cylinder = MeshLibrary::Find("Cylinder");
    ASSERT_TRUE(cylinder);
    ASSERT_EQ(cylinder->lods.size(), 3u);
    const ScreenScale scale(Perspective(60.0f), 720);
    struct Case {
        float distance;
        int level;  // -1: the mesh itself
    } cases[] = {{2.0f, -1}, {15.0f, -1}, {20.0f, 0}, {50.0f, 0}, {60.0f, 1}, {200.0f, 1}, {250.0f, 2}, {5000.0f, 2}};
    for (const Case& c : cases) {
        const std::shared_ptr<Mesh>* chosen = DetailLevel(cylinder, scale.Fraction(1.0f, c.distance));
        const std::string want = c.level < 0 ? cylinder->name : cylinder->lods[static_cast<size_t>(c.level)].mesh->name;
        EXPECT_EQ((*chosen)->name, want) << "at " << c.distance << " m";
    }
    // A level without triangles is passed over: the one before it stays.
    cylinder->lods[2].mesh = std::make_shared<Mesh>();
    EXPECT_EQ((*DetailLevel(cylinder, scale.Fraction(1.0f, 5000.0f)))->name, cylinder->lods[1].mesh->name);
}

// An object is drawn while its box's diagonal spans a pixel or more of the target's height.
TEST_F(DetailLevels, ObjectsBelowAPixelAreNotDrawn) {
    RenderView ortho;
    ortho.orthographic = true;
    ortho.orthographicSize = 100.0f;  // 200 m over the target's height
    struct Case {
        const char* what;
        RenderView view;
        int height;
        float diagonal, distance;
        bool drawn;
    } cases[] = {
        // 60°: the view spans 1.155 × the distance; at 720 pixels 1.73 m is one pixel at about 1,080 m.
        {"a metre box near", Perspective(60.0f), 720, 1.73f, 100.0f, true},
        {"a metre box just inside a pixel", Perspective(60.0f), 720, 1.73f, 1000.0f, true},
        {"a metre box past a pixel", Perspective(60.0f), 720, 1.73f, 1200.0f, false},
        {"the same on a taller target", Perspective(60.0f), 1080, 1.73f, 1200.0f, true},
        {"a narrow field magnifies", Perspective(20.0f), 720, 1.73f, 3000.0f, true},
        {"a post far off", Perspective(60.0f), 720, 0.3f, 300.0f, false},
        {"nothing at the camera", Perspective(60.0f), 720, 0.001f, 0.0f, true},
        // Orthographic: the distance does not count, 200 m over 720 pixels is 0.28 m a pixel.
        {"orthographic, a third of a metre", ortho, 720, 0.3f, 5000.0f, true},
        {"orthographic, a fifth of a metre", ortho, 720, 0.2f, 1.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!TooSmallToDraw(ScreenScale(c.view, c.height), c.diagonal, c.distance), c.drawn) << c.what;
}

}  // namespace
