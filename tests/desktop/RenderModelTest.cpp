// The render model (platform/Render.h): plain state, no GL. These run in the desktop test binary but need
// no display.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Render.h"

using namespace engine;

namespace {

// Compares the two corners axis by axis, within 1e-5 to allow for rounding in the transforms. The
// checks do not stop at the first miss, so a wrong box reports each axis that is off.
void ExpectBounds(const Bounds& b, glm::vec3 min, glm::vec3 max) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.min[i], min[i], 1e-5f) << "min " << i;
        EXPECT_NEAR(b.max[i], max[i], 1e-5f) << "max " << i;
    }
}

// Render settings, quality settings and the live lists are static and would carry over from one
// test to the next, hence the reset on both sides. TearDown also runs when an ASSERT has ended a
// test early.
class RenderModel : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

// Every builder's solid: each triangle faces away from the solid's centre, and its vertex normals agree
// with its winding (the renderer culls by winding and lights by normal).
TEST_F(RenderModel, BuiltSolidsFaceOutwardsWithMatchingNormals) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        // A point inside the solid. These solids are convex, so any inside point lies behind every
        // face. The cylinder and the cone stand on y = 0, so theirs lies above the origin.
        glm::vec3 centre;
    } cases[] = {
        {"box", Meshes::Box({2, 1, 3}), {0, 0, 0}},
        {"cylinder", Meshes::Cylinder(1.0f, 2.0f, 7), {0, 1, 0}},
        {"cone", Meshes::Cone(1.0f, 2.0f, 5), {0, 0.5f, 0}},
        {"sphere", Meshes::Sphere(1.5f, 1), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Mesh& m = *c.mesh;
        // The loop below looks up normals with the position indices, so the sizes have to match
        // first. An empty mesh would pass the loop without a single check, hence the count.
        ASSERT_EQ(m.normals.size(), m.positions.size()) << c.name;
        ASSERT_GT(m.triangleCount(), 0u) << c.name;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], d = m.positions[m.indices[t + 2]];
            // The cross product points to the side from which a, b, d run counter-clockwise. A
            // triangle without area normalizes to NaN, which fails both comparisons below.
            glm::vec3 face = glm::normalize(glm::cross(b - a, d - a));
            glm::vec3 outward = (a + b + d) / 3.0f - c.centre;
            EXPECT_GT(glm::dot(face, outward), 0.0f) << c.name << " triangle " << t / 3;
            // 0.999 allows about 2.6° between the two, so faces meeting at an angle cannot share a
            // smoothed vertex normal: each needs its own vertices.
            EXPECT_GT(glm::dot(face, m.normals[m.indices[t]]), 0.999f) << c.name << " triangle " << t / 3;
        }
    }
}

TEST_F(RenderModel, RecalculateNormalsWeighsSharedVerticesByArea) {
    // Two triangles share the edge along x: a large one facing +Y and a small one facing +Z.
    Mesh m;
    // The cross products of the edges are (0, 10, 0) for the large triangle and (0, 0, 0.1) for
    // the small one. Their sum at vertex 0 normalizes to y = 0.99995, while an average without
    // weights would give only 0.71.
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 10}, {0, 0.1f, 0}};
    m.indices = {0, 2, 1, 0, 1, 3};
    m.RecalculateNormals();
    EXPECT_GT(m.normals[0].y, 0.99f);  // dominated by the big face
    EXPECT_NEAR(glm::length(m.normals[0]), 1.0f, 1e-5f);
    EXPECT_GT(m.normals[3].z, 0.99f);  // only on the small face
}

TEST_F(RenderModel, TransformedBoundsHoldTheMovedCorners) {
    Bounds b;
    b.Encapsulate({-1, -2, -3});
    b.Encapsulate({1, 2, 3});
    // Read from right to left: the box is doubled along x, turned about y, then moved by 10.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), {10, 0, 0}) * glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {0, 1, 0}) *
                  glm::scale(glm::mat4(1.0f), {2, 1, 1});
    Bounds t = b.Transformed(m);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the low or high end on x, y and z, which gives all eight
        // corners.
        glm::vec3 corner((i & 1) ? 1 : -1, (i & 2) ? 2 : -2, (i & 4) ? 3 : -3);
        glm::vec3 moved = glm::vec3(m * glm::vec4(corner, 1));
        // The moved corners lie exactly on the faces of the tight box, where rounding may put them
        // just outside. Each is drawn 1e-4 towards the centre on every axis before it is tested.
        EXPECT_TRUE(t.Contains(moved + glm::sign(t.center() - moved) * 1e-4f)) << i;
    }
    // A 90° turn swaps the x and z extents (x was doubled): no slack.
    EXPECT_NEAR(t.size().x, 6.0f, 1e-4f);
    EXPECT_NEAR(t.size().z, 4.0f, 1e-4f);
}

// Appending grows the bounds by the added parts; arrays edited by hand since the last count are counted
// again in full.
TEST_F(RenderModel, AppendedMeshBoundsHoldEveryPart) {
    Mesh m;
    auto box = Meshes::Box({1, 1, 1});
    // The centres are at x = 0, 2, 4, 6 and 8, so with half a box at either end the mesh reaches
    // from -0.5 to 8.5.
    for (int i = 0; i < 5; ++i) m.Append(*box, glm::translate(glm::mat4(1.0f), {2.0f * i, 0, 0}));
    ExpectBounds(m.bounds(), {-0.5f, -0.5f, -0.5f}, {8.5f, 0.5f, 0.5f});
    const uint64_t before = m.version();
    m.Append(*box, glm::translate(glm::mat4(1.0f), {0, -3, 0}));
    EXPECT_GT(m.version(), before) << "the backend uploads it again";
    ExpectBounds(m.bounds(), {-0.5f, -3.5f, -0.5f}, {8.5f, 0.5f, 0.5f});
    m.positions.push_back({0, 0, 20});  // by hand, no recount
    // This box reaches only to z = 0.5. Bounds grown by the appended part alone would miss the
    // point at z = 20.
    m.Append(*box);
    ExpectBounds(m.bounds(), {-0.5f, -3.5f, -0.5f}, {8.5f, 0.5f, 20.0f});
    // Clearing has to forget the old bounds too, or the minimum would stay at -0.5 instead of
    // moving to 4.5.
    m.Clear();
    m.Append(*box, glm::translate(glm::mat4(1.0f), {5, 5, 5}));
    ExpectBounds(m.bounds(), {4.5f, 4.5f, 4.5f}, {5.5f, 5.5f, 5.5f});
}

TEST_F(RenderModel, TerrainColoursFollowHeightAndSlope) {
    TerrainPalette p;
    struct Case {
        float height, slope;
        glm::vec4 expected;
    } cases[] = {
        {0.5f, 0.0f, p.sand},                              // the beach
        {(p.sandHeight + p.forestHeight) * 0.5f + 2.0f, 0.0f, glm::vec4(-1)},  // grass: checked below
        {p.rockHeight + 1.0f, 0.0f, p.rock},               // bare rock high up
        {p.snowHeight + 1.0f, 0.0f, p.snow},               // snow on top
        {4.0f, 0.9f, p.rock},                              // a cliff is rock at any height
    };
    for (const Case& c : cases) {
        glm::vec4 got = TerrainColor(p, c.height, c.slope);
        // A negative red marks the row without one exact colour to expect, since grass is only
        // required to be more green than red.
        if (c.expected.x < 0) {
            EXPECT_GT(got.y, got.x) << "grass is green at " << c.height;
            continue;
        }
        // The distance is taken over all four channels, alpha included, and 0.02 leaves room for a
        // slight blend with a neighbouring band.
        EXPECT_NEAR(glm::length(got - c.expected), 0.0f, 0.02f) << "height " << c.height << " slope " << c.slope;
    }
    // Under water the seabed darkens with depth.
    EXPECT_LT(TerrainColor(p, -10.0f, 0).x, TerrainColor(p, -1.0f, 0).x);
}

TEST_F(RenderModel, TerrainMeshFollowsTheHeightmap) {
    Heightmap hm;
    hm.width = 5;
    hm.depth = 4;
    hm.cellSize = 2.0f;
    hm.origin = {10, 1, 20};
    hm.heights.resize(20);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 5; ++x) hm.At(x, z) = static_cast<float>(x + 10 * z);
    auto mesh = BuildTerrainMesh(hm);
    // 5 × 4 samples enclose 4 × 3 cells of two triangles each, 24 in all.
    EXPECT_EQ(mesh->triangleCount(), 4u * 3u * 2u);
    for (const glm::vec3& p : mesh->positions) EXPECT_NEAR(p.y, hm.HeightAt(p.x, p.z), 1e-4f);
    // (13, 23) is 1.5 cells from the origin on both axes. The heights rise by 1 a sample along x
    // and 10 along z, so 1.5 and 15 are added to the origin's own height of 1.
    EXPECT_NEAR(hm.HeightAt(13, 23), 1.0f + 1.5f + 15.0f, 1e-4f);  // bilinear between samples
    EXPECT_NEAR(mesh->bounds().min.x, 10.0f, 1e-5f);
    // Three cells of 2 from z = 20 end at 26. A mesh sized by samples instead of cells would reach
    // 28.
    EXPECT_NEAR(mesh->bounds().max.z, 26.0f, 1e-5f);
}

// Deep seabed is drawn with fewer facets; whatever the mix of blocks, the mesh stays one closed sheet over
// the whole grid (every inner edge shared by exactly two triangles facing up, no overlap, no hole) and
// its vertices stay on the heightmap.
TEST_F(RenderModel, DeepSeabedTakesFewerFacetsWithoutCracks) {
    struct Case {
        const char* name;
        int width, depth;     // samples
        // A radius of 0 makes no sample deep, because no distance is below 0, and 100 reaches past
        // every corner of these grids.
        float basin;          // the radius (in cells) of the deep middle; the rest is shore at height 1
        float coarseDepth;    // TerrainPalette::coarseSeabedDepth
        float share;          // at most this share of two triangles a cell (1: exactly two a cell)
    } cases[] = {
        {"no deep water", 17, 17, 0.0f, 4.0f, 1.0f},
        {"a deep basin in a shore", 25, 25, 8.0f, 4.0f, 0.95f},
        {"deep all over", 17, 17, 100.0f, 4.0f, 0.4f},
        {"cells past the last whole block", 19, 22, 100.0f, 4.0f, 0.6f},
        {"coarse blocks turned off", 17, 17, 100.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heightmap hm;
        hm.width = c.width;
        hm.depth = c.depth;
        hm.cellSize = 2.0f;
        hm.origin = {-5, 0, 3};
        hm.heights.resize(static_cast<size_t>(c.width) * c.depth);
        const glm::vec2 mid(c.width / 2.0f, c.depth / 2.0f);
        // The deep samples vary between -10 and -11.2, so the seabed is uneven yet everywhere far
        // deeper than the coarse depth of 4.
        for (int z = 0; z < c.depth; ++z)
            for (int x = 0; x < c.width; ++x)
                hm.At(x, z) = glm::distance(glm::vec2(x, z), mid) < c.basin ? -10.0f - 0.3f * static_cast<float>((x * 7 + z * 3) % 5) : 1.0f;
        TerrainPalette palette;
        palette.positionJitter = 0.3f;
        palette.coarseSeabedDepth = c.coarseDepth;
        auto mesh = BuildTerrainMesh(hm, palette);
        // Two triangles a cell: 17 × 17 samples give 512, so a share of 0.4 allows at most 204.
        const size_t fine = 2u * static_cast<size_t>(c.width - 1) * (c.depth - 1);
        if (c.share < 1.0f) EXPECT_LE(mesh->triangleCount(), static_cast<size_t>(fine * c.share));
        else EXPECT_EQ(mesh->triangleCount(), fine);
        // Edges by their end points (the same sample gives the same point wherever it is used).
        std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> edges;
        // glm vectors have no ordering, which a map key needs, while arrays compare element by
        // element. The match is exact, so triangles that meet must produce identical coordinates.
        auto key = [](glm::vec3 p) { return std::array<float, 3>{p.x, p.y, p.z}; };
        double area = 0.0;
        for (size_t t = 0; t < mesh->indices.size(); t += 3) {
            const glm::vec3 a = mesh->positions[mesh->indices[t]], b = mesh->positions[mesh->indices[t + 1]],
                            d = mesh->positions[mesh->indices[t + 2]];
            // The y part of the cross product is twice the triangle's area as seen from above. It
            // is positive only when the triangle faces up, and half of it is summed below.
            const glm::vec3 up = glm::cross(b - a, d - a);
            ASSERT_GT(up.y, 0.0f) << "triangle " << t / 3 << " faces down or is degenerate";
            area += 0.5 * up.y;
            const glm::vec3 corners[3] = {a, b, d};
            for (int i = 0; i < 3; ++i) {
                // std::minmax hands back references: keep the two ends alive while it compares them.
                const std::array<float, 3> p = key(corners[i]), q = key(corners[(i + 1) % 3]);
                // Two neighbours walk their common edge in opposite directions. Sorting the ends
                // makes both count under one key.
                ++edges[p < q ? std::pair{p, q} : std::pair{q, p}];
            }
        }
        // For 17 × 17 samples of cell size 2 this is 32 × 32 = 1024. A hole makes the sum smaller
        // and an overlap makes it larger.
        const double whole = static_cast<double>(c.width - 1) * (c.depth - 1) * hm.cellSize * hm.cellSize;
        EXPECT_NEAR(area, whole, whole * 1e-4) << "the triangles cover the grid once";
        const float maxX = hm.origin.x + (c.width - 1) * hm.cellSize, maxZ = hm.origin.z + (c.depth - 1) * hm.cellSize;
        // Both ends must lie on the same side of the grid; an edge cutting across a corner is an
        // inner one. The comparison is exact, so the position jitter must leave border points on
        // their line.
        auto onBorder = [&](const std::array<float, 3>& p, const std::array<float, 3>& q) {
            return (p[0] == hm.origin.x && q[0] == hm.origin.x) || (p[0] == maxX && q[0] == maxX) ||
                   (p[2] == hm.origin.z && q[2] == hm.origin.z) || (p[2] == maxZ && q[2] == maxZ);
        };
        int open = 0;
        // A border edge belongs to one triangle, an inner edge to two. Where one long edge meets
        // two short ones, all three are used once and count as open.
        for (const auto& [e, uses] : edges)
            if (uses != (onBorder(e.first, e.second) ? 1 : 2)) ++open;
        EXPECT_EQ(open, 0) << "edges not shared by exactly two triangles (cracks or overlaps)";
        for (const glm::vec3& p : mesh->positions) EXPECT_NEAR(p.y, hm.HeightAt(p.x, p.z), 1e-3f);
    }
}

TEST_F(RenderModel, EqualMaterialsHashAlikeAndPropertiesTellThemApart) {
    Material a({1, 0, 0, 1}), b({1, 0, 0, 1});
    a.SetFloat("_Glossiness", 0.5f);
    b.SetFloat("_Glossiness", 0.5f);
    EXPECT_TRUE(a == b);
    // Equal materials must hash alike. The reverse is not asked after the change below, as
    // different materials may share a hash.
    EXPECT_EQ(a.Hash(), b.Hash());
    // Even a value of 0 makes a difference: a property that is set is not the same as one that is
    // absent.
    b.SetFloat("_Metallic", 0.0f);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(b.HasProperty("_Metallic"));
    EXPECT_FLOAT_EQ(b.GetFloat("missing", 7.0f), 7.0f);
    a.SetTransparent(true);
    EXPECT_TRUE(a.IsTransparent());
    EXPECT_GE(a.renderQueue, 2500);
    a.SetTransparent(false);
    EXPECT_FALSE(a.IsTransparent());
}

TEST_F(RenderModel, RendererMaterialIsItsOwnCopyAndSharedMaterialIsShared) {
    auto shared = Material::Make({0, 1, 0, 1});
    GameObject* one = GameObject::Create("One");
    GameObject* two = GameObject::Create("Two");
    auto* r1 = one->AddComponent<MeshRenderer>();
    auto* r2 = two->AddComponent<MeshRenderer>();
    r1->SetMaterial(shared);
    r2->SetMaterial(shared);
    // Asking for material() gives this renderer its own copy before the colour is written, so
    // neither the other renderer nor the shared material turns red.
    r1->material().color = {1, 0, 0, 1};  // the placement look on one building only
    EXPECT_EQ(r2->sharedMaterial()->color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(shared->color, glm::vec4(0, 1, 0, 1));
    Material* own = &r1->material();
    EXPECT_EQ(own, &r1->material()) << "the copy is made once";
    // Setting a material again replaces the private copy, and the red goes with it.
    r1->SetMaterial(shared);
    EXPECT_EQ(r1->sharedMaterial().get(), shared.get());
}

TEST_F(RenderModel, LiveListsFollowEnabledAndActive) {
    GameObject* go = GameObject::Create("Lamp");
    auto* light = go->AddComponent<Light>();
    auto* renderer = go->AddComponent<MeshRenderer>();
    auto contains = [](const auto& list, const auto* x) { return std::find(list.begin(), list.end(), x) != list.end(); };
    EXPECT_TRUE(contains(Light::All(), light));
    EXPECT_TRUE(contains(MeshRenderer::All(), renderer));
    go->SetActive(false);
    EXPECT_FALSE(contains(Light::All(), light));
    EXPECT_FALSE(contains(MeshRenderer::All(), renderer));
    go->SetActive(true);
    // Disabling one component takes only that one off its list; the renderer on the same active
    // object stays.
    light->SetEnabled(false);
    EXPECT_FALSE(contains(Light::All(), light));
    EXPECT_TRUE(contains(MeshRenderer::All(), renderer));
    // The renderer no longer exists after this, so the check asks for an empty list instead of
    // looking for its pointer. It was the only renderer since the reset.
    DestroyImmediate(go);
    EXPECT_TRUE(MeshRenderer::All().empty());
}

TEST_F(RenderModel, CopiesShareTheMeshByNameAndCopyMaterials) {
    GameObject* original = GameObject::Create("Building");
    auto mesh = Meshes::Box({1, 2, 3});
    original->AddComponent<MeshFilter>()->SetMesh(mesh);
    auto* r = original->AddComponent<MeshRenderer>();
    r->SetMaterial(Material::Make({0.2f, 0.4f, 0.6f, 1.0f}));
    // Set after the material was assigned, so the copy has to carry the properties along with the
    // colour.
    r->sharedMaterial()->SetFloat("water", 0.3f);
    GameObject* copy = Instantiate(original);
    ASSERT_NE(copy->GetComponent<MeshFilter>(), nullptr);
    EXPECT_EQ(copy->GetComponent<MeshFilter>()->mesh.get(), mesh.get()) << "one mesh for every copy (instancing)";
    const auto& m = copy->GetComponent<MeshRenderer>()->sharedMaterial();
    ASSERT_NE(m, nullptr);
    // Compared by value, whereas the mesh above is compared by pointer.
    EXPECT_TRUE(*m == *r->sharedMaterial());
    // Content can name the built-in primitives.
    EXPECT_GT(MeshLibrary::Find("Cube")->triangleCount(), 0u);
    EXPECT_EQ(MeshLibrary::Find("NoSuchMesh"), nullptr);
}

TEST_F(RenderModel, RenderTargetsRoundHalfToEven) {
    struct Case {
        int w, h;
        float scale;
        int ew, eh;
    } cases[] = {{1280, 720, 1.0f, 1280, 720}, {1280, 720, 0.5f, 640, 360}, {1281, 721, 0.5f, 640, 360},
                 {1283, 723, 0.5f, 642, 362}, {100, 100, 0.0f, 1, 1}};
    for (const Case& c : cases) {
        auto rt = RenderTexture::ForScreen(c.w, c.h, c.scale, 2);
        EXPECT_EQ(rt->width(), c.ew) << c.w << " × " << c.scale;
        EXPECT_EQ(rt->height(), c.eh) << c.h << " × " << c.scale;
        EXPECT_EQ(rt->antiAliasing(), 2);
    }
}

TEST_F(RenderModel, FogFactorsByMode) {
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogStartDistance = 10;
    RenderSettings::fogEndDistance = 30;
    EXPECT_FLOAT_EQ(RenderSettings::FogFactor(5), 1.0f);
    // Linear fog leaves (30 - 20) / (30 - 10) = 0.5 of the object's colour. Nearer than the start
    // the factor is held at 1, beyond the end at 0.
    EXPECT_FLOAT_EQ(RenderSettings::FogFactor(20), 0.5f);
    EXPECT_FLOAT_EQ(RenderSettings::FogFactor(40), 0.0f);
    RenderSettings::fogMode = FogMode::ExponentialSquared;
    RenderSettings::fogDensity = 0.01f;
    // The exponent is the square of density times distance: 0.01 × 100 = 1, so e^-1, about 0.37.
    EXPECT_NEAR(RenderSettings::FogFactor(100), std::exp(-1.0f), 1e-6f);
    RenderSettings::fog = false;
    EXPECT_FLOAT_EQ(RenderSettings::FogFactor(1000), 1.0f);
    Engine::Reset();
    EXPECT_FALSE(RenderSettings::fog) << "reset with the engine";
}

TEST_F(RenderModel, QualityLevelsSetTheirValues) {
    const auto& levels = QualitySettings::Levels();
    ASSERT_GE(levels.size(), 4u);
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        QualitySettings::SetQualityLevel(i);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), i);
        // Compared exactly, since a level's values are to be taken over unchanged.
        EXPECT_EQ(QualitySettings::shadowDistance, levels[static_cast<size_t>(i)].shadowDistance);
        EXPECT_EQ(QualitySettings::antiAliasing, levels[static_cast<size_t>(i)].antiAliasing);
    }
    // An index past the end selects the last level.
    QualitySettings::SetQualityLevel(99);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(levels.size()) - 1);
}

}  // namespace
