// The maps: the terrain generator's shapes, and the real island, valley and game scenes booted headless.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "energy/ElectricCentral.h"
#include "maps/TerrainGenerator.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Scenes.h"
#include "platform/ui/Text.h"
#include "support/GameTest.h"
#include "support/Scenario.h"

namespace {

using GM = GameManager;
using Shape = TerrainGenerator::Shape;

// The first hit straight down from high above (x, z) whose object carries the tag; nullopt when none.
std::optional<engine::RaycastHit> HitBelow(float x, float z, const char* tag) {
    // Hits on other tags are passed over instead of ending the search, so one column can be asked
    // for the ground and for the water separately, whichever lies on top. The ray starts at y 500,
    // so a hit's distance is 500 minus its height: a smaller distance means higher up.
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(engine::Ray({x, 500.0f, z}, {0, -1, 0})))
        if (hit.gameObject() && hit.gameObject()->CompareTag(tag)) return hit;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------
// The generator alone

// A generator on no object: only its parameters and BuildHeightmap are used.
std::unique_ptr<TerrainGenerator> MakeGenerator(Shape shape, int seed) {
    auto g = std::make_unique<TerrainGenerator>();
    g->shape = shape;
    g->seed = seed;
    g->size = 512.0f;
    // 129 samples a side bound 128 cells, and 512 / 128 comes to an even 4 units.
    g->resolution = 129;
    g->coastRadius = 0.33f;
    // The valley test wants ground above 30 on both map edges, the island test only a peak above
    // 15. A change here has to keep both limits within reach.
    g->hillHeight = shape == Shape::Valley ? 70.0f : 28.0f;
    return g;
}

TEST(TerrainGeneratorTest, TheSeedAloneDecidesTheGround) {
    for (const Shape shape : {Shape::Island, Shape::Valley}) {
        SCOPED_TRACE(static_cast<int>(shape));
        const engine::Heightmap a = MakeGenerator(shape, 7)->BuildHeightmap();
        // A second generator, not a second build on the first, so that equal heights can't come
        // from state kept in one object.
        const engine::Heightmap b = MakeGenerator(shape, 7)->BuildHeightmap();
        const engine::Heightmap c = MakeGenerator(shape, 8)->BuildHeightmap();
        // Pins the grid to 16641 heights first, so that the exact comparisons below are between
        // full grids and not two empty ones.
        ASSERT_EQ(a.heights.size(), 129u * 129u);
        EXPECT_EQ(a.heights, b.heights);
        EXPECT_NE(a.heights, c.heights);
    }
}

TEST(TerrainGeneratorTest, AnIslandHasOneCoastWithBeachesAndHillsInland) {
    for (const int seed : {1, 2, 3, 4}) {
        SCOPED_TRACE(seed);
        const auto generator = MakeGenerator(Shape::Island, seed);
        const TerrainGenerator& g = *generator;
        const engine::Heightmap hm = g.BuildHeightmap();
        const float middle = g.size * 0.5f;
        float highest = -1e9f;
        for (const float h : hm.heights) highest = std::max(highest, h);
        EXPECT_GT(highest, 15.0f) << "hills";
        // Along every ray from the middle the ground goes under the sea once and stays under: one island,
        // no lakes, no islets; and the last stretch above the water is sand-low (a beach).
        for (int ray = 0; ray < 32; ++ray) {
            // 32 rays stand 11.25 degrees apart. Cosine goes to x and sine to z, so ray 0 runs
            // east along x and ray 8 along z.
            const float a = glm::two_pi<float>() * static_cast<float>(ray) / 32.0f;
            int crossings = 0;
            bool wet = false;
            float lastDry = 0.0f;
            // Starts in the middle and goes out in steps of one unit, stopping just short of the
            // nearest map edge at 256.
            for (float r = 0.0f; r < middle; r += 1.0f) {
                const float h = hm.HeightAt(middle + r * std::cos(a), middle + r * std::sin(a));
                // Counts changes in both directions. A lake on the way gives three (into it, out
                // of it, into the sea), an islet off the coast also three, and a ray that never
                // meets water none, so only a single coast gives 1.
                if (!wet && h < 0.0f) ++crossings, wet = true;
                if (wet && h >= 0.0f) ++crossings, wet = false;
                if (h >= 0.0f) lastDry = r;
            }
            EXPECT_EQ(crossings, 1) << "ray " << ray;
            // Steps back from the outermost dry point to measure the slope of the shore: if the
            // last dry step is 180, the height is taken at 176. It must still be above water, yet
            // below sandHeight. A ray under water from its start counts one crossing too, but
            // fails here.
            const float inland = lastDry - 4.0f;
            const float shore = hm.HeightAt(middle + inland * std::cos(a), middle + inland * std::sin(a));
            EXPECT_GT(shore, 0.0f) << "ray " << ray;
            EXPECT_LT(shore, g.sandHeight) << "ray " << ray << ": a gentle sandy beach, not a cliff";
        }
        // Sample (0, 0) is a corner, the farthest place from the middle. Depths are negative
        // heights, so at least nine tenths of seaDepth must be reached there.
        EXPECT_LT(hm.At(0, 0), -g.seaDepth * 0.9f) << "deep sea at the edges";
    }
}

TEST(TerrainGeneratorTest, AValleyHasARiverBedUnderWaterBetweenDryFloorAndMountains) {
    for (const int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        const auto generator = MakeGenerator(Shape::Valley, seed);
        const TerrainGenerator& g = *generator;
        const engine::Heightmap hm = g.BuildHeightmap();
        // Takes 33 cross sections, at 0, 16 and so on up to 512, so both ends of the valley are
        // included.
        for (float z = 0.0f; z <= g.size; z += 16.0f) {
            const float river = g.RiverCenterX(z);
            EXPECT_LT(hm.HeightAt(river, z), -g.riverDepth * 0.5f) << z;
            for (const float side : {-1.0f, 1.0f}) {
                // Measured from the river's centre at this z, not from the middle of the map, so
                // the strip moves with the river. It begins 16 units beyond the edge of the
                // river's width, which leaves the sloping banks out of the check.
                for (float u = g.riverWidth * 0.5f + 16.0f; u < g.floorWidth * 0.75f; u += 8.0f)
                    EXPECT_GT(hm.HeightAt(river + side * u, z), 1.0f) << "floor above the water at z " << z << " u " << u;
            }
            EXPECT_GT(hm.HeightAt(0.0f, z), 30.0f) << "mountains in the west at z " << z;
            EXPECT_GT(hm.HeightAt(g.size, z), 30.0f) << "mountains in the east at z " << z;
        }
    }
}

TEST(TerrainGeneratorTest, FlatAreasHoldTheirHeight) {
    for (const Shape shape : {Shape::Island, Shape::Valley}) {
        const auto g = MakeGenerator(shape, 5);
        // Centre, radius and height of the flat. It has to be in the list before BuildHeightmap
        // runs, since the heights are worked out there.
        g->flats.push_back({{200.0f, 230.0f}, 40.0f, 4.0f});
        const engine::Heightmap hm = g->BuildHeightmap();
        for (int z = 0; z < hm.depth; ++z)
            for (int x = 0; x < hm.width; ++x) {
                const glm::vec2 p(static_cast<float>(x) * hm.cellSize, static_cast<float>(z) * hm.cellSize);
                // Only the inner 55 percent must be level: 22 of the 40 units. Between 22 and 40
                // nothing is demanded, which leaves the generator room to blend into the ground
                // around.
                if (glm::distance(p, glm::vec2(200.0f, 230.0f)) <= 40.0f * 0.55f) {
                    EXPECT_FLOAT_EQ(hm.At(x, z), 4.0f);
                }
            }
    }
}

// For the tests that need live objects whose components wake and start; the tests above call the
// generator without any.
class TerrainGeneratorScene : public GameTest {};

TEST_F(TerrainGeneratorScene, TheMeshAndTheColliderComeFromTheSameSamples) {
    engine::GameObject* go = engine::GameObject::Create("Ground");
    go->SetTag("Terrain");
    // Moved on all three axes, so that a mix-up of local and world coordinates shows as a wrong
    // height or a missed ray instead of cancelling out at the origin.
    go->transform().SetPosition({-40.0f, 1.0f, 25.0f});
    auto* g = go->AddComponent<TerrainGenerator>();  // Awake builds it with the defaults
    const engine::Heightmap& hm = g->heightmap();
    ASSERT_EQ(hm.width, g->resolution);

    auto* collider = go->GetComponent<engine::TerrainCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->heights(), hm.heights);
    EXPECT_FLOAT_EQ(collider->spacing(), hm.cellSize);
    const auto* filter = go->GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter && filter->mesh);
    // At most two triangles a cell (deep seabed takes fewer), every corner on the samples' surface.
    EXPECT_GT(filter->mesh->triangleCount(), 0u);
    EXPECT_LE(filter->mesh->triangleCount(), 2u * static_cast<size_t>(hm.width - 1) * static_cast<size_t>(hm.depth - 1));
    // Looks at every 97th corner, not all of them. Mesh positions are local, so they go to the
    // heightmap without the object's offset.
    for (size_t i = 0; i < filter->mesh->positions.size(); i += 97) {
        const glm::vec3 p = filter->mesh->positions[i];
        EXPECT_NEAR(p.y, hm.HeightAt(p.x, p.z), 1e-3f) << p.x << " " << p.z;
    }
    EXPECT_NE(go->GetComponent<engine::MeshRenderer>(), nullptr);

    // A ray onto any sample meets the ground at that sample's height, in world space.
    for (const glm::ivec2 s : {glm::ivec2(1, 1), glm::ivec2(64, 64), glm::ivec2(30, 90), glm::ivec2(127, 126)}) {
        // Sample indices become world coordinates through the cell size and the object's offset.
        // Rays aimed at samples need no interpolation to compare. The sample (127, 126) requires a
        // default resolution of at least 128.
        const float x = -40.0f + static_cast<float>(s.x) * hm.cellSize, z = 25.0f + static_cast<float>(s.y) * hm.cellSize;
        const std::optional<engine::RaycastHit> hit = HitBelow(x, z, "Terrain");
        ASSERT_TRUE(hit) << s.x << " " << s.y;
        EXPECT_NEAR(hit->point.y, 1.0f + hm.At(s.x, s.y), 1e-3f) << s.x << " " << s.y;
        // The component's HeightAt takes and returns world coordinates, unlike the heightmap's
        // own, which is local; hence no 1.0 is added here.
        EXPECT_NEAR(g->HeightAt(x, z), hit->point.y, 1e-3f);
    }
}

TEST_F(TerrainGeneratorScene, TheSeaLeavesOutOnlyWhatLiesUnderDryLand) {
    engine::GameObject* land = engine::GameObject::Create("Island");
    auto* island = land->AddComponent<TerrainGenerator>();
    engine::GameObject* go = engine::GameObject::Create("Sea");
    // Centred on (256, 256) with 800 units a side, the sea spans -144 to 656, which holds all the
    // points probed below.
    go->transform().SetPosition({256.0f, 0.0f, 256.0f});
    auto* sea = go->AddComponent<WaterSurface>();
    sea->size = {800.0f, 800.0f};
    sea->cells = 40;
    // Must be set before the first frame: Start builds the mesh and needs the ground to know which
    // parts to leave out.
    sea->ground = island;
    engine::Engine::Frame(1.0 / 60.0);  // Start
    const auto* filter = go->GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter && filter->mesh);
    const engine::Mesh& mesh = *filter->mesh;
    // The uncut grid would have 3200 triangles, so the count has to fall between 1600 and 3200.
    EXPECT_LT(mesh.triangleCount(), 2u * 40u * 40u) << "the island's middle is dry";
    EXPECT_GT(mesh.triangleCount(), 2u * 40u * 40u / 2u) << "the open sea around it stays";

    // Every point where the ground is below the waves' reach is under a triangle of the sea.
    auto covered = [&](glm::vec2 p) {
        // Tries each triangle seen from above, with heights ignored, as only the outline matters
        // for cover.
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const glm::vec3 a = go->transform().TransformPoint(mesh.positions[mesh.indices[i]]);
            const glm::vec3 b = go->transform().TransformPoint(mesh.positions[mesh.indices[i + 1]]);
            const glm::vec3 c = go->transform().TransformPoint(mesh.positions[mesh.indices[i + 2]]);
            // Cross product whose sign tells on which side of the line from o to u the point v
            // lies: (0,0), (1,0), (0,1) gives 1, and with u and v swapped -1.
            auto side = [](glm::vec2 o, glm::vec2 u, glm::vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
            const float d1 = side({a.x, a.z}, {b.x, b.z}, p), d2 = side({b.x, b.z}, {c.x, c.z}, p), d3 = side({c.x, c.z}, {a.x, a.z}, p);
            // Inside means the same side of all three edges. Both signs are accepted, so the
            // winding doesn't matter, and zero counts, so a point on an edge shared by two
            // triangles is covered.
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
        }
        return false;
    };
    int wet = 0;
    // 31 points each way, 961 in all. A step of 26 against sea cells of 20 units lands at varying
    // places within the cells.
    for (float x = -140.0f; x <= 650.0f; x += 26.0f)
        for (float z = -140.0f; z <= 650.0f; z += 26.0f) {
            // Ground up to half a unit above the sea still needs water over it; only higher ground
            // may lie in a gap of the mesh.
            if (island->HeightAt(x, z) > 0.5f) continue;
            ++wet;
            EXPECT_TRUE(covered({x, z})) << x << " " << z << ": ground " << island->HeightAt(x, z);
        }
    // Keeps the loop from passing with few or no points tested.
    EXPECT_GT(wet, 100);
}

// ---------------------------------------------------------------------------------------------------
// The real content

class RealMapsTest : public Scenario {
protected:
    // The island's central and where building starts (see assets/Scenes/island.json).
    static constexpr glm::vec2 kIslandFlat{232.0f, 222.0f};
    // Has to follow the scene file: the next test compares it with the real ground to a
    // thousandth.
    static constexpr float kIslandFlatHeight = 4.0f;
};

TEST_F(RealMapsTest, TheIslandIsLandInTheMiddleAndSeaAroundAtHeightZero) {
    ASSERT_TRUE(Boot());
    const engine::GameObject* sea = engine::FindWithTag("Ocean");
    ASSERT_NE(sea, nullptr);
    EXPECT_FLOAT_EQ(sea->transform().position().y, 0.0f);
    ASSERT_NE(engine::FindWithTag("Terrain"), nullptr);
    ASSERT_NE(engine::FindWithTag("Terrain")->GetComponent<engine::TerrainCollider>(), nullptr);

    struct Case {
        const char* where;
        glm::vec2 point;
        bool land;
    };
    const Case cases[] = {
        {"the central's flat", kIslandFlat, true},
        {"near the middle", {256.0f, 256.0f}, true},
        {"inland north", {250.0f, 340.0f}, true},
        {"open sea south-west", {30.0f, 30.0f}, false},
        {"open sea east", {500.0f, 256.0f}, false},
        {"beyond the terrain", {-300.0f, 900.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::optional<engine::RaycastHit> ground = HitBelow(c.point.x, c.point.y, "Terrain");
        const std::optional<engine::RaycastHit> water = HitBelow(c.point.x, c.point.y, "Ocean");
        // Asked for at the land points too: the ray has to find water at height 0 even beneath the
        // ground, so the sea's collider can't have a gap there.
        ASSERT_TRUE(water) << "the sea surface reaches under every point";
        EXPECT_NEAR(water->point.y, 0.0f, 1e-4f);
        if (c.land) {
            ASSERT_TRUE(ground);
            EXPECT_GT(ground->point.y, 1.0f);
            // On the central's flat, at height 4, the ground is met after 496 units and the sea
            // after 500.
            EXPECT_LT(ground->distance, water->distance) << "the land is met before the sea";
        } else {
            // Beyond the terrain there is no ground to hit, which counts as sea; where there is
            // ground it must lie more than one unit down.
            EXPECT_TRUE(!ground || ground->point.y < -1.0f) << "under water";
        }
    }
    const std::optional<engine::RaycastHit> flat = HitBelow(kIslandFlat.x, kIslandFlat.y, "Terrain");
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->point.y, kIslandFlatHeight, 1e-3f);
}

TEST_F(RealMapsTest, BothCentralsStandFromTheStartOnTheirMapsAndTheCountersShowTheMoney) {
    ASSERT_TRUE(Boot());
    // A multiset, so that two centrals on one map fail: {1, 1, 2} differs from {1, 2}, while a set
    // would merge the pair.
    std::multiset<int> maps;
    for (const auto& ref : GM::GameBuildings) {
        const PObject_Base* b = ref.Get();
        ASSERT_NE(b, nullptr);
        ASSERT_NE(dynamic_cast<const ElectricCentral*>(b), nullptr) << b->TypeName();
        maps.insert(b->builtMapIndex);
        // The island's central is shown; the valley's is hidden but listed (it still sells).
        EXPECT_EQ(b->childState, b->builtMapIndex == 1);
        // The flag and the object are checked apart, since childState could say hidden while the
        // first child is still active.
        EXPECT_EQ(b->transform().GetChild(0)->gameObject()->activeSelf(), b->builtMapIndex == 1);
    }
    EXPECT_EQ(maps, (std::multiset<int>{1, 2}));

    const GameManager* gm = engine::FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->text_Money && gm->text_Research);
    EXPECT_EQ(gm->text_Money->text, "20.00K");
    EXPECT_EQ(gm->text_Research->text, "0.00");
    // Also requires every parent to be active, so a right text inside a closed panel fails.
    EXPECT_TRUE(gm->text_Money->gameObject()->activeInHierarchy());
}

TEST_F(RealMapsTest, FiftySmallBuildingsFindFreeLandOnTheFreshIsland) {
    ASSERT_TRUE(Boot());
    // Counted before spawning, because the list already holds the centrals of both maps.
    const size_t centrals = GM::GameBuildings.size();
    // No coordinates are given, so the command has to find the place itself. A fatal failure
    // inside Run would only leave Run; the macro ends the test at the first building that finds no
    // room.
    for (int i = 0; i < 50; ++i) ASSERT_NO_FATAL_FAILURE(Run("spawn Solar_Small")) << i;
    Step();
    ASSERT_EQ(GM::GameBuildings.size(), centrals + 50);
    std::vector<engine::Bounds> boxes;
    for (const auto& ref : GM::GameBuildings) {
        const PObject_Base* b = ref.Get();
        ASSERT_NE(b, nullptr);
        if (b->builtMapIndex != 1) continue;  // the valley's central is hidden: no collider to compare
        const glm::vec3 p = b->transform().position();
        const std::optional<engine::RaycastHit> ground = HitBelow(p.x, p.z, "Terrain");
        ASSERT_TRUE(ground);
        EXPECT_GT(ground->point.y, 0.3f) << "on land, not in the sea";
        EXPECT_NEAR(p.y, ground->point.y, 0.05f) << "on the ground";
        boxes.push_back(b->GetComponent<engine::BoxCollider>()->bounds());
    }
    // Compares each pair once. The island's central is among the boxes, so 51 boxes make 1275
    // pairs.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].Intersects(boxes[j])) << i << " " << j;
}

TEST_F(RealMapsTest, TheValleysRiverRunsInItsBedBelowTheDryFloor) {
    // The valley is loaded without Boot, so the map index is set by hand, and before the load, so
    // that whatever reads it while the scene wakes finds 2.
    GM::CurrentMapIndex = 2;
    ASSERT_TRUE(engine::SceneManager::LoadScene(2, engine::LoadSceneMode::Additive).IsValid());
    Step();
    const engine::GameObject* agua = engine::FindGameObject("Agua");
    ASSERT_NE(agua, nullptr);
    // The rays below find the water by this tag.
    EXPECT_EQ(agua->tag(), "River");
    const TerrainGenerator* terrain = engine::FindObjectOfType<TerrainGenerator>();
    ASSERT_NE(terrain, nullptr);
    for (const float z : {40.0f, 200.0f, 380.0f}) {
        SCOPED_TRACE(z);
        // RiverCenterX answers in the terrain's own coordinates, so its x position is added. z is
        // used as it is, which relies on the terrain standing at z 0.
        const float x = terrain->transform().position().x + terrain->RiverCenterX(z);
        const std::optional<engine::RaycastHit> river = HitBelow(x, z, "River");
        const std::optional<engine::RaycastHit> bed = HitBelow(x, z, "Terrain");
        ASSERT_TRUE(river && bed);
        EXPECT_LT(river->distance, bed->distance) << "water over the bed";
        // 50 units to the side the order turns round: the river's surface must still be hit there,
        // but beneath the floor.
        const std::optional<engine::RaycastHit> floor = HitBelow(x + 50.0f, z, "Terrain");
        const std::optional<engine::RaycastHit> under = HitBelow(x + 50.0f, z, "River");
        ASSERT_TRUE(floor && under);
        EXPECT_LT(floor->distance, under->distance) << "dry floor beside the river";
    }
}

}  // namespace
