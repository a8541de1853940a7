// Placement on a small fixture: land (a slab tagged "Terrain" at height 2, west of x = 20; the seabed east of
// it at -5), the sea (tagged "Ocean", height 0, everywhere), a river where a case needs one, a camera looking
// straight down, and the real small solar panel template. The finger is a touch injected where the building
// shows.
#include <gtest/gtest.h>

#include "catalog/AdjustRedMesh.h"
#include "catalog/PlaceableObject.h"
#include "core/GameManagerClasses.h"
#include "energy/PObject_Base.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "support/GameTest.h"

namespace {

using engine::GameObject;

GameObject* Slab(const char* name, const char* tag, glm::vec3 centre, glm::vec3 size, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    go->SetTag(tag);
    go->transform().SetPosition(centre);
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
    return go;
}

class PlacementTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Slab("Land West", "Terrain", {-40, 1, 0}, {120, 2, 200});        // x < 20, top at 2
        Slab("Seabed", "Terrain", {120, -6, 0}, {200, 2, 200});          // x > 20, top at -5
        Slab("Sea", "Ocean", {0, -0.05f, 0}, {400, 0.1f, 400});
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<engine::Camera>();
        camera->fieldOfView = 60.0f;
        cam->transform().SetPosition({0, 80, 0});
        cam->transform().SetEulerAngles({90, 0, 0});  // looking down, +Z up the screen
        Step();
    }

    // A new small solar panel in placement at (x, z), its building component off, as the build menu makes it.
    PlaceableObject* NewBuilding(glm::vec2 at) {
        const GameObject* model = engine::Resources::LoadTemplate("Templates/Solar_Small");
        GameObject* go = engine::Instantiate(model, glm::vec3(at.x, 2.0f, at.y), glm::quat(1, 0, 0, 0));
        go->GetComponent<PObject_Base>()->SetEnabled(false);
        auto* p = go->GetComponent<PlaceableObject>();
        p->Placed = false;
        Step();
        return p;
    }
    glm::vec2 OnScreen(glm::vec3 world) const {
        const glm::vec3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // A finger from a to b (world points on the ground), held at the end; Release() lifts it.
    void DragFinger(glm::vec3 a, glm::vec3 b, int steps = 8) {
        engine::Input::InjectTouch(1, engine::TouchPhase::Began, OnScreen(a));
        Step();
        for (int i = 1; i <= steps; ++i) {
            engine::Input::InjectTouch(1, engine::TouchPhase::Moved, OnScreen(a + (b - a) * (static_cast<float>(i) / steps)));
            Step();
        }
        engine::Input::InjectTouch(1, engine::TouchPhase::Stationary, OnScreen(b));
        Step(2);
    }
    void Release(glm::vec3 at) {
        engine::Input::InjectTouch(1, engine::TouchPhase::Ended, OnScreen(at));
        Step(2);
    }
    static glm::vec3 Where(const PlaceableObject* p) { return p->transform().position(); }

    engine::Camera* camera = nullptr;
};

TEST_F(PlacementTest, TheBuildingFollowsAFingerThatGrabbedItAndJudgesEachSpot) {
    PlaceableObject* p = NewBuilding({0, 0});
    EXPECT_TRUE(GameManagerClasses::IsPlacingObject());
    const glm::vec3 start = Where(p);

    // A drag that starts off the building moves the camera, not the building.
    DragFinger({-15, 2, -15}, {-10, 2, -12});
    EXPECT_EQ(Where(p), start);
    EXPECT_FALSE(p->MousePressed);
    EXPECT_FALSE(PlaceableObject::IsDragging());
    Release({-10, 2, -12});

    // Grabbed, it follows the finger; the camera stands still while it is held.
    DragFinger(start + glm::vec3(0, 0, 0.2f), {-12, 2, 8});
    EXPECT_TRUE(p->MousePressed);
    EXPECT_TRUE(PlaceableObject::IsDragging());
    EXPECT_NEAR(Where(p).x, -12.0f, 0.3f);
    EXPECT_NEAR(Where(p).z, 8.0f, 0.3f);
    EXPECT_FLOAT_EQ(Where(p).y, 2.0f) << "on the ground";
    EXPECT_TRUE(p->IsAtValidPosition());
    EXPECT_EQ(p->currentMaterial, PlaceableObject::ValidLook);
    Release({-12, 2, 8});
    EXPECT_FALSE(PlaceableObject::IsDragging());

    // Place ends the placement with the building's own look.
    const auto* panel = p->gameObject()->transform().Find("Model/Panel0_0")->gameObject()->GetComponent<engine::MeshRenderer>();
    EXPECT_TRUE(panel->materials[0]->IsTransparent());
    EXPECT_TRUE(p->Place());
    EXPECT_EQ(p->currentMaterial, PlaceableObject::OwnLook);
    EXPECT_FALSE(panel->materials[0]->IsTransparent());
    Step(2);
    EXPECT_FALSE(p->enabled());
    EXPECT_FALSE(GameManagerClasses::IsPlacingObject());
}

TEST_F(PlacementTest, AnAnchorNextToAnotherBuildingIsRedAndRefused) {
    // The panel's red area reaches 1.85 from its centre along x: a post 0.05 past that corner line is
    // touched by the 0.1 sphere of the anchor test; one 0.2 past it is not.
    struct Case {
        float gap;
        bool valid;
    };
    for (const Case c : {Case{0.05f, false}, Case{0.25f, true}}) {
        SCOPED_TRACE(c.gap);
        GameObject* post = Slab("Other", "PlaceableObject", {-10 + 1.85f + c.gap + 0.05f, 3, -1.8f}, {0.1f, 2, 0.1f});
        PlaceableObject* p = NewBuilding({-10, 0});
        p->Judge();
        EXPECT_EQ(p->IsAtValidPosition(), c.valid);
        EXPECT_EQ(p->currentMaterial, c.valid ? PlaceableObject::ValidLook : PlaceableObject::InvalidLook);
        EXPECT_EQ(p->Place(), c.valid);
        EXPECT_EQ(p->Placed, c.valid);
        engine::DestroyImmediate(p->gameObject());
        engine::DestroyImmediate(post);
    }
}

TEST_F(PlacementTest, OverTheSeaALandBuildingFloatsRedAndTheConfirmRefusesIt) {
    PlaceableObject* p = NewBuilding({0, 0});
    DragFinger(Where(p) + glm::vec3(0, 0, 0.2f), {40, 0, 0});
    EXPECT_NEAR(Where(p).x, 40.0f, 0.3f);
    EXPECT_NEAR(Where(p).y, 0.0f, 0.01f) << "on the water surface";
    EXPECT_FALSE(p->IsAtValidPosition());
    EXPECT_EQ(p->currentMaterial, PlaceableObject::InvalidLook);
    EXPECT_EQ(p->RefusalReason(), "On water");
    Release({40, 0, 0});
    // The confirm judges where the building stands, wherever the pointer is (on the confirm button, over
    // land, by then).
    engine::Input::InjectTouch(2, engine::TouchPhase::Began, OnScreen({-10, 2, 0}));
    EXPECT_FALSE(p->Place());
    EXPECT_FALSE(p->Placed);
    EXPECT_EQ(p->currentMaterial, PlaceableObject::InvalidLook);
    engine::Input::InjectTouch(2, engine::TouchPhase::Ended, OnScreen({-10, 2, 0}));
    Step(2);
    // Back on land it is taken.
    DragFinger(Where(p) + glm::vec3(0, 0, 0.2f), {-10, 2, 0});
    Release({-10, 2, 0});
    EXPECT_EQ(p->RefusalReason(), "");
    EXPECT_TRUE(p->Place());
}

TEST_F(PlacementTest, ARiverBuildingNeedsWaterUnderEveryAnchor) {
    // Out east, over the seabed: a bank, and the river beside it.
    Slab("Bank", "Terrain", {50, 1, 40}, {30, 2, 10});
    Slab("River", "River", {50, 1.5f, 52}, {30, 0.2f, 10});
    PlaceableObject* p = NewBuilding({50, 40});
    p->placeOnTerrain = false;
    EXPECT_FALSE(p->Check().Free()) << "over the bank";
    p->transform().SetPosition({50, 1.5f, 52});
    EXPECT_TRUE(p->Check().Free()) << "every anchor over the river";
    p->transform().SetPosition({50, 1.5f, 45.5f});
    EXPECT_FALSE(p->Check().Free()) << "half over the bank";
}

TEST_F(PlacementTest, TurningReJudgesWithoutMoving) {
    // A post on the x axis where a corner of the red area (1.85 × 1.8 from the middle) comes when the panel
    // turns by 45°: clear when square, touched when turned.
    GameObject* post = Slab("Other", "PlaceableObject", {-10 + 2.58f, 3, 0}, {0.1f, 2, 0.1f});
    (void)post;
    PlaceableObject* p = NewBuilding({-10, 0});
    p->Judge();
    ASSERT_TRUE(p->IsAtValidPosition());
    const glm::vec3 at = Where(p);
    p->Rotation = 45.0f;
    Step(2);
    EXPECT_EQ(Where(p), at);
    EXPECT_NEAR(p->transform().eulerAngles().y, 45.0f, 0.01f);
    EXPECT_FALSE(p->IsAtValidPosition()) << "a corner swings over the post";
}

TEST_F(PlacementTest, AStaticBuildingIsRedOverAnUnboughtPlot) {
    GameObject* plots = GameObject::Create("Terrenos");
    GameObject* plot = Slab("Plot", "PlaceableObject", {-30, 2.5f, -30}, {10, 1, 10}, plots);
    PlaceableObject* p = NewBuilding({-30, -30});
    p->staticObject = true;
    p->Judge();
    EXPECT_FALSE(p->IsAtValidPosition());
    engine::DestroyImmediate(plot);
    engine::Physics::SyncTransforms();
    p->Judge();
    EXPECT_TRUE(p->IsAtValidPosition());
}

TEST_F(PlacementTest, RedAreasLieOnTheGroundAndGiveTheAnchors) {
    PlaceableObject* p = NewBuilding({-10, 0});
    ASSERT_FALSE(p->RedMesh.empty());
    AdjustRedMesh* area = p->RedMesh[0].Get();
    for (const glm::vec3& v : area->GetVerticesWorldPosition()) EXPECT_NEAR(v.y, 2.0f + area->groundDistance, 1e-4f);
    EXPECT_EQ(p->Ancoras.size(), area->GetVerticesWorldPosition().size());
    // The template's shared mesh is untouched: each copy deforms its own.
    const auto* filter = engine::Resources::LoadTemplate("Templates/Solar_Small")->transform().Find("RedArea")->gameObject()
                             ->GetComponent<engine::MeshFilter>();
    EXPECT_NE(filter->mesh.get(), area->mesh.get());
}

}  // namespace
