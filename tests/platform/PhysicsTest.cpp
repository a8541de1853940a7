/*
 * Checks collision queries and body simulation by building small scenes whose answers can be
 * worked out by hand. Many tests place colliders, cast rays or spheres and compare the distance,
 * point, normal and object of the hit; the body tests run fixed frames of 0.02 s and compare
 * resting heights, travel and joint gaps. Several are tables of cases in which a callback builds
 * or changes the scene, with the global engine reset before each case. A moved transform reaches
 * its collider through a frame or through Physics::SyncTransforms, so where a live collider moves,
 * the tests do one of the two before asking again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"

using namespace engine;

namespace {

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
    // One physics step a frame.
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Frame(0.02);
    }
};

// Edge length 1 by default, so a box at height y has its top at y + 0.5. It gets no Rigidbody
// here; tests that want it to move add one.
GameObject* Box(const char* name, glm::vec3 pos, glm::vec3 size = glm::vec3(1.0f)) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(pos);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
}

// Starts at height 10 by default, so the distance of a hit is 10 minus the height of the surface:
// a top at 0.5 gives 9.5.
Ray Down(float x, float z, float y = 10.0f) { return Ray({x, y, z}, {0, -1, 0}); }

void ExpectVec(glm::vec3 a, glm::vec3 b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

std::vector<glm::vec3> CubeVertices() {
    std::vector<glm::vec3> v;
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: i = 5 gives (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i) v.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    return v;
}

}  // namespace

TEST_F(PhysicsTest, RayHitsTheNearestBoxAndRaycastAllReturnsEveryBoxSorted) {
    GameObject* parent = GameObject::Create("Stack");
    GameObject* lower = Box("lower", {0, 0, 0});
    GameObject* upper = Box("upper", {0, 2, 0});
    upper->transform().SetParent(&parent->transform());
    upper->SetTag("PlaceableObject");

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Down(0.2f, -0.1f), hit));
    EXPECT_EQ(hit.gameObject(), upper);
    EXPECT_EQ(hit.collider->tag(), "PlaceableObject");
    EXPECT_EQ(hit.transform()->parent()->gameObject()->name(), "Stack");
    // The upper top is at 2.5, so 10 − 2.5 = 7.5; the lower one at 0.5 gives the 9.5 further down.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
    ExpectVec(hit.point, {0.2f, 2.5f, -0.1f}, 1e-4f, "point");
    ExpectVec(hit.normal, {0, 1, 0}, 1e-5f, "normal");

    auto all = Physics::RaycastAll(Down(0.2f, -0.1f));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject(), upper);
    EXPECT_EQ(all[1].gameObject(), lower);
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-4f);
    EXPECT_EQ(Physics::RaycastAll(Down(0.2f, -0.1f), 8.0f).size(), 1u);  // the lower box is beyond 8
    EXPECT_FALSE(Physics::Raycast(Down(0.6f, 0.0f), hit));               // beside both

    Bounds b = upper->GetComponent<Collider>()->bounds();
    EXPECT_FALSE(b.empty);
    ExpectVec(b.min, {-0.5f, 1.5f, -0.5f}, 1e-5f, "bounds min");
    ExpectVec(b.max, {0.5f, 2.5f, 0.5f}, 1e-5f, "bounds max");
}

TEST_F(PhysicsTest, RaysMeetEachKindOfColliderWhereItsSurfaceIs) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> make;
        Ray ray;
        bool hits;
        float distance;
        glm::vec3 normal;
    };
    auto box = [](GameObject* go) {
        go->transform().SetPosition({10, 0, 0});
        go->transform().SetLocalScale({2, 1, 1});
        auto* b = go->AddComponent<BoxCollider>();
        b->SetSize({1, 2, 3});
        b->SetCenter({0, 1, 0});  // world box x 9..11, y 0..2, z -1.5..1.5
    };
    auto sphere = [](GameObject* go) {
        go->transform().SetPosition({0, 0, 10});
        // A sphere stays round under uneven scale by taking the largest factor, here 3, so its
        // near side is at z = 10 − 1.5 = 8.5.
        go->transform().SetLocalScale({2, 3, 1});  // radius 0.5 × 3
        go->AddComponent<SphereCollider>();
    };
    auto capsule = [](GameObject* go) {
        auto* c = go->AddComponent<CapsuleCollider>();
        c->SetDirection(0);  // along x, from -1.5 to 1.5
        // The height includes the round caps, so the end is at 1.5 and a ray from x = 5 travels
        // 3.5; the side is one radius of 0.5 from the axis.
        c->SetHeight(3.0f);
    };
    auto hull = [](GameObject* go) {
        go->transform().SetEulerAngles({0, 30, 0});
        auto* m = go->AddComponent<MeshCollider>();
        m->SetConvex(true);
        m->SetMesh(CubeVertices(), {});
    };
    auto quad = [](GameObject* go) {  // faces +Y at y = 1
        // The order of the corners decides the front: the first two edges, (0, 0, 2) × (2, 0, 2),
        // point to +Y. The ray from below meets the back and goes through.
        go->AddComponent<MeshCollider>()->SetMesh({{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, {0, 1, 2, 0, 2, 3});
    };
    // Turned by 30° about Y, the +X face looks along (c30, 0, -s30). The ray starts 3 out along
    // that direction and flies back, so it covers 3 − 0.5 = 2.5. Its height of 0.3 keeps it below
    // the top edge at 0.5.
    const float c30 = std::cos(glm::radians(30.0f)), s30 = std::sin(glm::radians(30.0f));
    const Case cases[] = {
        {"box from above", box, Ray({10.5f, 5, 1}, {0, -1, 0}), true, 3.0f, {0, 1, 0}},
        {"box from the side", box, Ray({0, 1, 0}, {1, 0, 0}), true, 9.0f, {-1, 0, 0}},
        {"box missed beside", box, Ray({8.9f, 5, 0}, {0, -1, 0}), false, 0, {}},
        {"ray from inside a box", box, Ray({10, 1, 0}, {0, -1, 0}), false, 0, {}},
        {"scaled sphere", sphere, Ray({0, 0, 0}, {0, 0, 1}), true, 8.5f, {0, 0, -1}},
        {"capsule side", capsule, Ray({1.0f, 5, 0}, {0, -1, 0}), true, 4.5f, {0, 1, 0}},
        {"capsule cap", capsule, Ray({5, 0, 0}, {-1, 0, 0}), true, 3.5f, {1, 0, 0}},
        {"convex hull top", hull, Ray({0.1f, 3, 0.1f}, {0, -1, 0}), true, 2.5f, {0, 1, 0}},
        {"convex hull turned face", hull, Ray(glm::vec3(c30, 0.1f, -s30) * 3.0f, glm::vec3(-c30, 0, s30)), true, 2.5f,
         {c30, 0, -s30}},
        {"mesh front", quad, Ray({0.3f, 4, 0.2f}, {0, -1, 0}), true, 3.0f, {0, 1, 0}},
        {"mesh back", quad, Ray({0.3f, -4, 0.2f}, {0, 1, 0}), false, 0, {}},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        c.make(GameObject::Create(c.name));
        RaycastHit hit;
        bool hits = Physics::Raycast(c.ray, hit);
        ASSERT_EQ(hits, c.hits) << c.name;
        if (!hits) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        ExpectVec(hit.point, c.ray.GetPoint(c.distance), 1e-4f, c.name);
        ExpectVec(hit.normal, c.normal, 1e-4f, c.name);
    }
}

TEST_F(PhysicsTest, QueriesFilterTriggersAndLayers) {
    Box("solid", {0, 0, 0});
    Box("trigger", {0, 2, 0})->GetComponent<BoxCollider>()->SetIsTrigger(true);
    Box("layer5", {0, 4, 0})->GetComponent<BoxCollider>()->SetLayer(5);
    // Joins the names in the order of the hits, so a single comparison checks which objects were
    // found and that they are sorted by distance.
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::string s;
        for (auto& h : hits) s += h.gameObject()->name() + " ";
        return s;
    };
    EXPECT_EQ(names(Physics::RaycastAll(Down(0, 0))), "layer5 trigger solid ");
    EXPECT_EQ(names(Physics::RaycastAll(Down(0, 0), Physics::Infinity, Physics::AllLayers, false)), "layer5 solid ");
    // Bit n of the mask stands for layer n; the complement of bit 5 lets through every layer
    // except 5.
    EXPECT_EQ(names(Physics::RaycastAll(Down(0, 0), Physics::Infinity, ~(1u << 5))), "trigger solid ");
    EXPECT_EQ(names(Physics::SphereCastAll(Down(0, 0), 0.2f, Physics::Infinity, 1u << 5)), "layer5 ");

    // From y = 1 the top of solid at 0.5 and the bottom of trigger at 1.5 are both 0.5 away,
    // within the radius of 0.6.
    EXPECT_EQ(Physics::OverlapSphere({0, 1, 0}, 0.6f).size(), 2u);  // solid and trigger
    // The extents are half sizes: y runs from 2.4 to 3.6 and reaches both trigger (top 2.5) and
    // layer5 (bottom 3.5), but the last argument leaves triggers out.
    EXPECT_EQ(Physics::OverlapBox({0, 3, 0}, {0.1f, 0.6f, 0.1f}, glm::quat(1, 0, 0, 0), Physics::AllLayers, false).size(),
              1u);  // layer5
    // The box ends at x = 0.5. A sphere at 0.9 reaches in to 0.45 and touches; one at 1.0 stops at
    // 0.55.
    EXPECT_TRUE(Physics::CheckSphere({0.9f, 0, 0}, 0.45f));
    EXPECT_FALSE(Physics::CheckSphere({1.0f, 0, 0}, 0.45f));
}

TEST_F(PhysicsTest, SphereSweepFindsABoxWithinItsRadiusAndMissesOneJustOutside) {
    struct Case {
        const char* name;
        Ray ray;
        bool hits;
        // Distance travelled by the centre of the sphere, not by its surface. Straight onto the
        // top at 0.5 the centre stops at 1.0, hence 9. Beside an edge it gets lower: at x = 0.9 it
        // is 0.4 past the edge, so it stops sqrt(0.25 − 0.16) = 0.3 above it, at 0.8, hence 9.2.
        float distance;
    };
    // Box 1 × 1 × 1 at the origin, sphere radius 0.5.
    const Case cases[] = {
        {"straight onto the top", Down(0.0f, 0.0f), true, 9.0f},
        {"touching the edge", Down(0.9f, 0.0f), true, 10.0f - (0.5f + std::sqrt(0.25f - 0.16f))},
        {"just outside", Down(1.02f, 0.0f), false, 0.0f},
        {"past the side edge", Ray({-5, 0.0f, 0.8f}, {1, 0, 0}), true, 5.0f - 0.5f - std::sqrt(0.25f - 0.09f)},
        {"onto the corner", Ray({-5, 0.8f, 0.8f}, {1, 0, 0}), true, 5.0f - 0.5f - std::sqrt(0.25f - 0.18f)},
        {"starting inside", Ray({0.8f, 0, 0}, {1, 0, 0}), false, 0.0f},
        {"too short", Down(0.0f, 0.0f), false, 0.0f},
    };
    Box("box", {0, 0, 0});
    // A sphere that already overlaps the box at the start reports no hit: centred at x = 0.8 it
    // reaches in to 0.3.
    for (const Case& c : cases) {
        float maxDistance = std::string(c.name) == "too short" ? 8.9f : Physics::Infinity;
        RaycastHit hit;
        bool hits = Physics::SphereCast(c.ray, 0.5f, hit, maxDistance);
        ASSERT_EQ(hits, c.hits) << c.name;
        EXPECT_EQ(Physics::SphereCastAll(c.ray, 0.5f, maxDistance).size(), c.hits ? 1u : 0u) << c.name;
        if (!hits) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        // The contact point lies on the surface of the sphere, one radius from its centre at the
        // moment of contact.
        EXPECT_NEAR(glm::length(hit.point - c.ray.GetPoint(hit.distance)), 0.5f, 1e-4f) << c.name;
    }
    Box("higher", {0, 3, 0});
    auto all = Physics::SphereCastAll(Down(0.0f, 0.0f), 0.5f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject()->name(), "higher");
    EXPECT_NEAR(all[0].distance, 6.0f, 0.01f);
}

TEST_F(PhysicsTest, InactiveObjectsAndDisabledCollidersAreNotHitUntilEnabledAgain) {
    struct Case {
        const char* name;
        // Each callback turns the box off or on by another route; with on = true it must undo
        // exactly what it did with false.
        std::function<void(GameObject*, GameObject*, bool)> set;  // (parent, box, on)
    };
    const Case cases[] = {
        {"collider disabled", [](GameObject*, GameObject* b, bool on) { b->GetComponent<Collider>()->SetEnabled(on); }},
        {"object inactive", [](GameObject*, GameObject* b, bool on) { b->SetActive(on); }},
        {"parent inactive", [](GameObject* p, GameObject*, bool on) { p->SetActive(on); }},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        GameObject* parent = GameObject::Create("parent");
        GameObject* box = Box("box", {0, 0, 0});
        box->transform().SetParent(&parent->transform());
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit)) << c.name;
        c.set(parent, box, false);
        // Asked at once, before a frame: switching off must work without waiting for the next
        // step.
        EXPECT_FALSE(Physics::Raycast(Down(0, 0), hit)) << c.name;
        EXPECT_TRUE(Physics::RaycastAll(Down(0, 0)).empty()) << c.name;
        EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 0.1f)) << c.name;
        Step();
        EXPECT_FALSE(Physics::Raycast(Down(0, 0), hit)) << c.name;
        c.set(parent, box, true);
        ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit)) << c.name;
        EXPECT_EQ(hit.gameObject(), box) << c.name;
    }
}

// A collider switched off and on again (a building hidden and shown with its map) keeps its built shape,
// unless its size, its mesh or its scale changed meanwhile; then it is hit as it is now.
TEST_F(PhysicsTest, AReEnabledColliderKeepsItsShapeUnlessItChanged) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> change;  // while disabled
        bool rebuilt;
        float top;  // height of the top face after the change
    };
    const Case cases[] = {
        {"unchanged", [](GameObject*) {}, false, 0.5f},
        {"moved", [](GameObject* b) { b->transform().SetPosition({0, 1, 0}); }, false, 1.5f},
        {"resized", [](GameObject* b) { b->GetComponent<BoxCollider>()->SetSize({1, 3, 1}); }, true, 1.5f},
        {"rescaled", [](GameObject* b) { b->transform().SetLocalScale({1, 2, 1}); }, true, 1.0f},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        GameObject* box = Box("box", {0, 0, 0});
        auto* collider = box->GetComponent<Collider>();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit)) << c.name;
        // ShapesBuilt is a running total, so each case compares the increase.
        const uint64_t built = Physics::ShapesBuilt();
        collider->SetEnabled(false);
        Step();
        // The change happens while the collider is off and after its frame, so enabling it is the
        // moment at which it must be noticed. A move is no reason to rebuild, because the shape
        // does not depend on the position; size and scale do enter it.
        c.change(box);
        collider->SetEnabled(true);
        ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit)) << c.name;
        EXPECT_NEAR(hit.point.y, c.top, 1e-3) << c.name;
        EXPECT_EQ(Physics::ShapesBuilt() - built, c.rebuilt ? 1u : 0u) << c.name;
    }
    // Destroyed while disabled: nothing is left of it.
    Engine::Reset();
    GameObject* box = Box("box", {0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit));
    box->GetComponent<Collider>()->SetEnabled(false);
    Destroy(box);
    Step();
    // A new box in the same place must be hit as itself, not as the one destroyed there while
    // disabled.
    box = Box("again", {0, 0, 0});
    ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit));
    EXPECT_EQ(hit.gameObject(), box);
    Destroy(box);
    Step();
    EXPECT_FALSE(Physics::Raycast(Down(0, 0), hit));
}

TEST_F(PhysicsTest, AColliderFollowsItsTransform) {
    struct Case {
        const char* name;
        std::function<void(GameObject*, GameObject*)> move;  // (parent, box)
        Ray ray;
        float distance;
    };
    // The turned box stands on its edge, half a diagonal of sqrt(0.5) = 0.707 above its centre, so
    // the ray travels 9.293.
    const Case cases[] = {
        {"moved", [](GameObject*, GameObject* b) { b->transform().SetPosition({5, 0, 0}); }, Down(5, 0), 9.5f},
        {"parent moved", [](GameObject* p, GameObject*) { p->transform().SetPosition({0, 0, -4}); }, Down(0, -4), 9.5f},
        {"scaled", [](GameObject*, GameObject* b) { b->transform().SetLocalScale({1, 4, 1}); }, Down(0, 0), 8.0f},
        {"turned", [](GameObject*, GameObject* b) { b->transform().SetEulerAngles({0, 0, 45}); }, Down(0, 0),
         10.0f - std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        // Both ways of bringing a transform to its collider are tried: a whole frame, and the
        // explicit call within the same frame.
        for (bool viaFrame : {true, false}) {
            Engine::Reset();
            GameObject* parent = GameObject::Create("parent");
            GameObject* box = Box("box", {0, 0, 0});
            box->transform().SetParent(&parent->transform());
            RaycastHit hit;
            // Hit once in the old place first, so the move has to update a collider that is
            // already in the world.
            ASSERT_TRUE(Physics::Raycast(Down(0.0f, 0.0f), hit));
            c.move(parent, box);
            if (viaFrame)
                Step();
            else
                Physics::SyncTransforms();
            ASSERT_TRUE(Physics::Raycast(c.ray, hit)) << c.name;
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        }
    }
}

TEST_F(PhysicsTest, TerrainRayHitsLieOnSampleHeight) {
    const int n = 33;
    const float spacing = 2.0f;
    // Row by row: j runs along z and i along x, so sample (i, j) is at index j * n + i. The waves
    // give slopes in both directions, and i % 3 adds small ridges.
    std::vector<float> heights;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) heights.push_back(4.0f * std::sin(i * 0.7f) * std::cos(j * 0.45f) + 0.3f * (i % 3));
    GameObject* go = GameObject::Create("Terrain");
    go->SetTag("Terrain");
    go->transform().SetPosition({-10, 3, 5});
    // The scale acts on the heights as well: a sample h lies at world height 3 + 1.5 h.
    go->transform().SetLocalScale({1, 1.5f, 1});
    auto* terrain = go->AddComponent<TerrainCollider>();
    terrain->SetHeights(n, n, spacing, heights);

    // At the samples themselves the height is the sample's.
    for (auto [i, j] : {std::pair{0, 0}, {5, 7}, {32, 32}, {17, 3}})
        EXPECT_NEAR(terrain->SampleHeight({-10 + i * spacing, 0, 5 + j * spacing}), 3 + 1.5f * heights[j * n + i], 1e-4f);

    struct Case {
        // In cells, not world units: gx = 5 is x = −10 + 5 · 2 = 0. Fractions fall inside a cell.
        float gx, gz;  // grid position
        glm::vec3 dir;
    };
    const Case cases[] = {
        {5, 7, {0, -1, 0}},         {5.5f, 7.5f, {0, -1, 0}},  {6.25f, 7.7f, {0, -1, 0}}, {6.8f, 8.1f, {0, -1, 0}},
        {20.3f, 11.9f, {0, -1, 0}}, {12.5f, 3.2f, {1, -1, 0.5f}}, {7.9f, 25.1f, {-0.3f, -1, 0.8f}},
        {30.1f, 30.7f, {2, -1, -1.5f}}, {1.4f, 16.6f, {0.1f, -3, 0.05f}},
    };
    for (const Case& c : cases) {
        glm::vec3 target(-10 + c.gx * spacing, 0, 5 + c.gz * spacing);
        target.y = terrain->SampleHeight(target);
        glm::vec3 d = glm::normalize(c.dir);
        Ray ray(target - d * 40.0f, d);
        std::string what = "at " + std::to_string(c.gx) + ", " + std::to_string(c.gz);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(ray, hit)) << what;
        EXPECT_EQ(hit.gameObject(), go);
        // A slanted ray may meet another slope before the target, so the height is checked where
        // it did hit; a vertical one must hit the target itself.
        EXPECT_NEAR(hit.point.y, terrain->SampleHeight(hit.point), 1e-3f) << what;
        EXPECT_GT(hit.normal.y, 0.0f) << what;
        if (c.dir.x == 0 && c.dir.z == 0) ExpectVec(hit.point, target, 1e-3f, what);
        // A thin sphere swept along the same line touches the same surface.
        RaycastHit swept;
        ASSERT_TRUE(Physics::SphereCast(ray, 0.01f, swept)) << what;
        EXPECT_NEAR(swept.point.y, terrain->SampleHeight(swept.point), 1e-3f) << what;
        // The sphere touches slightly before the ray does, because of its radius; the 0.1 allows
        // for slanted rays that graze a slope.
        EXPECT_LE(swept.distance, hit.distance + 1e-3f) << what;
        EXPECT_GT(swept.distance, hit.distance - 0.1f) << what;
    }
    // The shape bodies collide with has the same surface: a small sphere just above it is clear, one
    // just below touches it (points away from the cell edges).
    for (auto [gx, gz] : {std::pair{6.3f, 7.4f}, {20.7f, 11.2f}, {12.2f, 3.6f}, {8.7f, 4.2f}, {25.5f, 20.2f}}) {
        glm::vec3 p(-10 + gx * spacing, 0, 5 + gz * spacing);
        p.y = terrain->SampleHeight(p);
        RaycastHit h;
        ASSERT_TRUE(Physics::Raycast(Ray(p + glm::vec3(0, 5, 0), {0, -1, 0}), h));
        // A radius of 0.04 at 0.05 along the normal leaves a gap of 0.01; at 0.03 it sinks in by
        // 0.01.
        EXPECT_FALSE(Physics::CheckSphere(p + h.normal * 0.05f, 0.04f)) << gx << ", " << gz;
        EXPECT_TRUE(Physics::CheckSphere(p + h.normal * 0.03f, 0.04f)) << gx << ", " << gz;
    }
    // From below the surface is not hit; beside the grid nothing is.
    RaycastHit hit;
    // 33 samples at spacing 2 cover x from −10 to 54 and z from 5 to 69, so this ray rises under
    // the grid and meets its back, while the next one falls half a unit beside it.
    EXPECT_FALSE(Physics::Raycast(Ray({0, -20, 20}, {0, 1, 0}), hit));
    EXPECT_FALSE(Physics::Raycast(Down(-10.5f, 20), hit));
}

TEST_F(PhysicsTest, ADynamicBodyFallsOntoABoxAndRests) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> shape;
        // Height of the body's origin at rest on the ground, whose top is at 0: the distance from
        // the origin down to the lowest point. For the child box that is 1 + 0.25 = 1.25.
        float restY;
    };
    const Case cases[] = {
        {"box", [](GameObject* g) { g->AddComponent<BoxCollider>(); }, 0.5f},
        {"sphere", [](GameObject* g) { g->AddComponent<SphereCollider>()->SetRadius(0.3f); }, 0.3f},
        {"capsule", [](GameObject* g) { g->AddComponent<CapsuleCollider>()->SetHeight(1.6f); }, 0.8f},
        {"offset child box", [](GameObject* g) {
             GameObject* c = GameObject::Create("part", &g->transform());
             c->transform().SetLocalPosition({0, -1, 0});
             c->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 2});
         }, 1.25f},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        Box("ground", {0, -0.5f, 0}, {20, 1, 20});
        GameObject* body = GameObject::Create(c.name);
        body->transform().SetPosition({0, 4, 0});
        c.shape(body);
        auto* rb = body->AddComponent<Rigidbody>();
        Step(25);  // 0.5 s of free fall: 4 − ½·9.81·0.25
        EXPECT_NEAR(body->transform().position().y, 4.0f - 0.5f * 9.81f * 0.25f, 0.1f) << c.name;
        EXPECT_LT(rb->velocity().y, -4.0f) << c.name;
        Step(150);
        EXPECT_NEAR(body->transform().position().y, c.restY, 0.05f) << c.name;
        EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 0.05f) << c.name;
        EXPECT_NEAR(body->transform().position().x, 0.0f, 0.05f) << c.name;
        EXPECT_EQ(body->GetComponentInChildren<Collider>()->attachedRigidbody(), rb) << c.name;
        // Without the ground it falls again, even if it had gone to sleep.
        FindGameObject("ground")->GetComponent<Collider>()->SetEnabled(false);
        Step(25);
        EXPECT_LT(body->transform().position().y, c.restY - 1.0f) << c.name;
    }
}

TEST_F(PhysicsTest, FrozenAxesHold) {
    struct Case {
        RigidbodyConstraints freeze;
        glm::vec3 held;  // 1 where the position must not move
        bool turnHeld;
    };
    using RC = RigidbodyConstraints;
    const Case cases[] = {
        {RC::None, {0, 0, 0}, false},
        {RC::FreezePositionY, {0, 1, 0}, false},
        {RC::FreezePositionX | RC::FreezePositionZ, {1, 0, 1}, false},
        {RC::FreezePosition, {1, 1, 1}, false},
        {RC::FreezeAll, {1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        GameObject* go = GameObject::Create("body");
        go->transform().SetPosition({1, 2, 3});
        go->AddComponent<BoxCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetConstraints(c.freeze);
        rb->AddForce({2, 3, -2}, ForceMode::VelocityChange);
        rb->AddTorque({0, 0, 5}, ForceMode::VelocityChange);
        // Without a freeze the body moves by about 2 in x, 3 − 4.9 = −1.9 in y and −2 in z, so
        // each free axis passes the limit of 1.
        Step(50);  // gravity and the push for one second
        glm::vec3 moved = go->transform().position() - glm::vec3(1, 2, 3);
        for (int a = 0; a < 3; ++a) {
            if (c.held[a] > 0)
                EXPECT_NEAR(moved[a], 0.0f, 1e-4f) << static_cast<int>(c.freeze) << " axis " << a;
            else
                EXPECT_GT(std::fabs(moved[a]), 1.0f) << static_cast<int>(c.freeze) << " axis " << a;
        }
        // At 5 radians a second the body turns by roughly 5 radians in this time; read the other
        // way round that is 2π − 5 = 1.28, still above 1.
        float turned = glm::angle(go->transform().rotation());
        if (c.turnHeld)
            EXPECT_NEAR(turned, 0.0f, 1e-4f);
        else
            EXPECT_GT(turned, 1.0f);
    }
}

TEST_F(PhysicsTest, AKinematicBodyMovesWhereItIsSentAndPushesWhatItMeets) {
    // Also after a long rest: the crate asleep, the pusher standing, steps with nothing to do.
    for (int settle : {10, 400}) {
        Engine::Reset();
        Box("ground", {0, -0.5f, 0}, {40, 1, 40});
        GameObject* pusher = Box("pusher", {-3, 1, 0}, {1, 2, 4});
        auto* kin = pusher->AddComponent<Rigidbody>();
        // Kinematic: gravity and contacts do not move it, so its height stays at 1 while it
        // pushes.
        kin->SetIsKinematic(true);
        GameObject* crate = Box("crate", {0, 0.5f, 0});
        crate->AddComponent<Rigidbody>();
        Step(settle);
        for (int i = 1; i <= 100; ++i) {  // 4 units a second for 2 s
            // The target is worked out from the start and not from the current position: 0.08 per
            // step of 0.02 s is 4 a second, ending at −3 + 8 = 5.
            kin->MovePosition({-3 + 0.08f * i, 1, 0});
            Step();
        }
        // The pusher's front face ends at 5.5. A crate that was passed through would still be near
        // 0; a pushed one is well beyond 5.
        EXPECT_NEAR(pusher->transform().position().x, 5.0f, 1e-4f) << settle;
        EXPECT_NEAR(pusher->transform().position().y, 1.0f, 1e-4f) << settle;
        // The crate was pushed ahead of it, not passed through.
        EXPECT_GT(crate->transform().position().x, 5.4f) << settle;
        EXPECT_NEAR(crate->transform().position().z, 0.0f, 0.3f) << settle;
    }
}

// The same question asked again (the camera asks the same sweeps every frame) answers for the world as it
// is now: every kind of change between the two is seen, also one made to an object that was already
// moved in the same frame, or to one destroyed right after it moved.
TEST_F(PhysicsTest, ASweepAskedAgainSeesWhatChangedSince) {
    struct Case {
        const char* name;
        std::function<void(GameObject*, GameObject*)> change;  // (parent, box under it)
        float distance;  // of the first hit after the change; < 0: none
        size_t hits;
    };
    // A sphere of radius 0.5 stops after 10 − top − 0.5: the untouched box gives 9.0, raised to 2
    // it gives 7.0. Where box and parent both move, the heights add up: 1 + 2 = 3 gives 6.0.
    const Case cases[] = {
        {"nothing", [](GameObject*, GameObject*) {}, 9.0f, 1},
        {"moved up", [](GameObject*, GameObject* b) { b->transform().SetLocalPosition({0, 2, 0}); }, 7.0f, 1},
        {"moved away", [](GameObject*, GameObject* b) { b->transform().SetLocalPosition({5, 0, 0}); }, -1.0f, 0},
        {"parent moved", [](GameObject* p, GameObject*) { p->transform().SetPosition({0, 3, 0}); }, 6.0f, 1},
        {"moved, then its parent",
         [](GameObject* p, GameObject* b) {
             b->transform().SetLocalPosition({0, 1, 0});
             p->transform().SetPosition({0, 2, 0});
         },
         6.0f, 1},
        {"parent moved, then it",
         [](GameObject* p, GameObject* b) {
             p->transform().SetPosition({0, 2, 0});
             b->transform().SetLocalPosition({4, 0, 0});
         },
         -1.0f, 0},
        {"moved, then destroyed",
         [](GameObject*, GameObject* b) {
             b->transform().SetLocalPosition({0, 2, 0});
             DestroyImmediate(b);
         },
         -1.0f, 0},
        {"its parent moved, then the parent destroyed",
         [](GameObject* p, GameObject*) {
             p->transform().SetPosition({0, 2, 0});
             DestroyImmediate(p);
         },
         -1.0f, 0},
        {"disabled", [](GameObject*, GameObject* b) { b->GetComponent<Collider>()->SetEnabled(false); }, -1.0f, 0},
        {"resized", [](GameObject*, GameObject* b) { b->GetComponent<BoxCollider>()->SetSize({1, 5, 1}); }, 7.0f, 1},
        {"a trigger now", [](GameObject*, GameObject* b) { b->GetComponent<Collider>()->SetIsTrigger(true); }, -1.0f, 0},
        {"on another layer", [](GameObject*, GameObject* b) { b->GetComponent<Collider>()->SetLayer(3); }, -1.0f, 0},
        {"another above", [](GameObject*, GameObject*) { Box("above", {0, 4, 0}); }, 5.0f, 2},
    };
    // Solid colliders of layer 0 only.
    const auto ask = [](const Ray& ray) { return Physics::SphereCastAll(ray, 0.5f, Physics::Infinity, 1u, false); };
    for (const Case& c : cases) {
        for (bool sameFrame : {false, true}) {
            Engine::Reset();
            GameObject* parent = GameObject::Create("parent");
            GameObject* box = Box("box", {0, 0, 0});
            box->transform().SetParent(&parent->transform());
            Step(3);
            const Ray ray = Down(0, 0);
            ASSERT_EQ(ask(ray).size(), 1u) << c.name;
            ASSERT_EQ(ask(ray).size(), 1u) << c.name;  // twice over the same world
            c.change(parent, box);
            if (sameFrame)
                Physics::SyncTransforms();
            else
                Step();
            const std::vector<RaycastHit> hits = ask(ray);
            const std::string what = std::string(c.name) + (sameFrame ? ", same frame" : ", next frame");
            ASSERT_EQ(hits.size(), c.hits) << what;
            if (c.distance >= 0.0f) EXPECT_NEAR(hits[0].distance, c.distance, 1e-3f) << what;
        }
    }
    // A falling body is met where it is at each ask.
    Engine::Reset();
    Box("box", {0, 0, 0});
    GameObject* ball = GameObject::Create("ball");
    ball->transform().SetPosition({0, 6, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
    ball->AddComponent<Rigidbody>();
    // 15 steps are 0.3 s, a fall of less than half a unit, so the ball stays above the box and
    // both are hit in each round.
    for (int round = 0; round < 3; ++round) {
        Step(5);
        const std::vector<RaycastHit> hits = ask(Down(0, 0));
        ASSERT_EQ(hits.size(), 2u) << round;
        // The ball's top is 0.25 above its centre and the sweeping sphere stops 0.5 above that,
        // together 0.75.
        EXPECT_NEAR(hits[0].distance, 10.0f - ball->transform().position().y - 0.75f, 1e-3f) << round;
        EXPECT_LT(ball->transform().position().y, 6.0f) << round;
    }
}

TEST_F(PhysicsTest, JointsKeepTheirBodiesTogether) {
    enum Kind { Hinge, Character, Fixed };
    for (Kind kind : {Hinge, Character, Fixed}) {
        Engine::Reset();
        // A chain of three bodies hanging sideways from a fixed point in the world at (0, 10, 0).
        std::vector<GameObject*> links;
        std::vector<Joint*> joints;
        for (int i = 0; i < 3; ++i) {
            GameObject* go = GameObject::Create("link " + std::to_string(i));
            // Bodies at x = 1, 3 and 5 with the anchor 1 to the left give joints at x = 0, 2 and
            // 4. The radius of 0.4 leaves gaps of 1.2 between neighbours.
            go->transform().SetPosition({1.0f + 2.0f * i, 10, 0});
            go->AddComponent<SphereCollider>()->SetRadius(0.4f);
            go->AddComponent<Rigidbody>();
            Joint* j = nullptr;
            if (kind == Hinge) j = go->AddComponent<HingeJoint>();
            if (kind == Character) {
                auto* cj = go->AddComponent<CharacterJoint>();
                cj->SetEnableProjection(true);
                j = cj;
            }
            if (kind == Fixed) j = go->AddComponent<FixedJoint>();
            j->SetAxis(kind == Character ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1));
            j->SetAnchor({-1, 0, 0});
            // The first link gets no connected body and so hangs from the world; each later one
            // hangs from the link before it.
            if (i > 0) j->SetConnectedBody(links.back()->GetComponent<Rigidbody>());
            links.push_back(go);
            joints.push_back(j);
        }
        // Largest distance between the two ends of a joint, in world space. Without a connected
        // body the connected anchor is already a world position and is used as it stands.
        auto worst = [&] {
            float w = 0.0f;
            for (Joint* j : joints) {
                glm::vec3 a = j->transform().TransformPoint(j->anchor());
                glm::vec3 b = j->connectedBody() ? j->connectedBody()->transform().TransformPoint(j->connectedAnchor())
                                                 : j->connectedAnchor();
                w = std::max(w, glm::length(a - b));
            }
            return w;
        };
        float maxGap = 0.0f;
        for (int s = 0; s < 150; ++s) {
            Step();
            // Measured after each step, because a joint could come apart during the swing and be
            // closed again at the end.
            maxGap = std::max(maxGap, worst());
        }
        const char* name = kind == Hinge ? "hinge" : kind == Character ? "character" : "fixed";
        EXPECT_LT(maxGap, kind == Character ? 0.12f : 0.1f) << name;
        glm::vec3 end = links.back()->transform().position();
        if (kind == Fixed) {
            EXPECT_NEAR(end.y, 10.0f, 0.2f) << name;  // held out sideways
        } else {
            EXPECT_LT(end.y, 8.0f) << name;  // swung down
            if (kind == Hinge) {
                EXPECT_NEAR(end.z, 0.0f, 1e-3f) << name;  // in the plane across the axis
            }
        }
    }
}

TEST_F(PhysicsTest, IgnoreCollisionLetsTwoBodiesPass) {
    for (bool ignore : {false, true}) {
        Engine::Reset();
        Box("ground", {0, -0.5f, 0}, {20, 1, 20});
        GameObject* lower = Box("lower", {0, 0.5f, 0});
        lower->AddComponent<Rigidbody>();
        GameObject* upper = Box("upper", {0, 3, 0});
        upper->AddComponent<Rigidbody>();
        // The pair is set after the first step, when both bodies are already in the simulation,
        // and before they meet: the gap is still about 1.5.
        Step();
        Physics::IgnoreCollision(upper->GetComponent<Collider>(), lower->GetComponent<Collider>(), ignore);
        // Asked with the two colliders swapped: the setting belongs to the pair, not to an order.
        EXPECT_EQ(Physics::GetIgnoreCollision(lower->GetComponent<Collider>(), upper->GetComponent<Collider>()), ignore);
        Step(150);
        // Through the lower box onto the ground, or resting on top of it.
        EXPECT_NEAR(upper->transform().position().y, ignore ? 0.5f : 1.5f, 0.06f) << ignore;
        // The lower box must stay put in both cases, even with the upper one inside it.
        EXPECT_NEAR(lower->transform().position().y, 0.5f, 0.06f) << ignore;
    }
}

TEST_F(PhysicsTest, ColliderComponentsAreKnownByName) {
    GameObject* go = GameObject::Create("named");
    // Rigidbody comes before the joints in the list, so each joint is added to an object that
    // already has a body.
    for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "TerrainCollider",
                             "Rigidbody", "FixedJoint", "HingeJoint", "CharacterJoint"})
        EXPECT_NE(go->AddComponentByName(name), nullptr) << name;
}
