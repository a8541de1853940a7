// The ground, water and sky of a map, made from a few content parameters instead of stored data.
//
// TerrainGenerator: a terrain over its object's local XZ plane, from (0, 0) to (size, size), built when it
// wakes: the heights (deterministic from the seed), a faceted mesh coloured by height and slope (sea bed,
// sand, grass, forest, rock) for the MeshRenderer on the same object, the TerrainCollider heights from the
// same samples, and optional trees and rocks: each an object under "Trees" or "Rocks" (a collider tagged
// "PlaceableObject" and a RemovableSceneObject, numbered in placement order), all of them drawn together in
// one mesh ("Decoration") that leaves out the cleared ones. The object should carry
// the tag "Terrain"; missing MeshFilter, MeshRenderer and TerrainCollider components are added.
//
// Shapes:
//   Island: land in the middle with rolling hills and a few peaks, a wobbly coastline, sandy beaches
//           that slope gently under the sea surface (height 0) and a sea floor falling to -seaDepth.
//   Valley: a river bed along Z that meanders through a grassy valley floor, between mountain ridges on
//           the east and west; the bed lies under height 0 and the floor above it.
// Flat areas (for buildings standing in the scene) override the shape: inside 55 % of their radius the
// ground is exactly at their height, and it blends back into the shape at the radius.
//
// WaterSurface: a flat grid mesh in the XZ plane (sea or river surface) centred on its object, with
// enough vertices for the renderer's wave animation (a material with the float property "water"). Given
// the ground it lies over, it leaves out the triangles that are under dry land everywhere (the sea under
// an island is never seen, but drawing it costs every pixel the island covers).
//
// SceneAtmosphere: applies ambient light, sky colours, fog and the sun to RenderSettings when it wakes.
//
// The meshes made here have no name; the mesh library names them when a copy or a dump needs one.

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Render.h"

class TerrainGenerator : public engine::Component {
    VI_COMPONENT(TerrainGenerator)
public:
    enum class Shape : int32_t { Island = 0, Valley = 1 };
    friend VI_ENUM_MEMBERS(Shape, Island, Valley);

    // Ground held at one height around a point (local X, Z of the terrain).
    struct FlatArea {
        glm::vec2 center{0.0f};
        float radius = 20.0f;
        float height = 3.0f;
        void Reflect(engine::FieldVisitor& v);
    };

    Shape shape = Shape::Island;
    float size = 512.0f;    // side of the square terrain, world units
    int resolution = 129;   // samples per side (cells per side + 1)
    int seed = 1;

    // Island
    float coastRadius = 0.38f;  // mean distance of the coast from the centre, as a fraction of size
    float beachWidth = 26.0f;   // mean width of the sand slope from the water line to beachHeight
    float beachHeight = 2.2f;   // height at the top of the beach
    float seaDepth = 14.0f;
    float hillHeight = 26.0f;   // island: the highest peaks above the beach; valley: the ridges

    // Valley
    float riverWidth = 22.0f;
    float riverDepth = 4.0f;     // bed below height 0
    float riverMeander = 38.0f;  // how far the river swings east and west
    float floorHeight = 2.5f;    // valley floor next to the river
    float floorWidth = 120.0f;   // distance from the river to the foot of the mountains

    std::vector<FlatArea> flats;

    // Decoration: low-poly trees on the green slopes and rocks, away from flat areas and water.
    int trees = 0;
    int rocks = 0;

    // Colours (heights above 0)
    float sandHeight = 1.5f;
    float forestHeight = 10.0f;
    float rockHeight = 26.0f;
    float steepSlope = 0.5f;
    float positionJitter = 0.25f;  // fraction of a cell the inner vertices move sideways (looks less gridded)

    // The heights from the parameters (no side effects). Origin at the local origin.
    engine::Heightmap BuildHeightmap() const;
    // The colours used for the mesh.
    engine::TerrainPalette Palette() const;
    // Builds the heights, mesh, collider and decoration now (Awake does it once).
    void Generate();

    // Rebuilds the trees' and rocks' mesh from the ones still standing (active under "Trees" and "Rocks").
    void RefreshDecoration();
    // One tree's or rock's mesh around its own base point (for what falls when it is cleared); null when
    // there is no such piece.
    std::shared_ptr<engine::Mesh> PieceMesh(bool tree, int index) const;
    int TreeCount() const { return static_cast<int>(trees_.size()); }
    int RockCount() const { return static_cast<int>(rocks_.size()); }

    // The samples of the last Generate (empty before).
    const engine::Heightmap& heightmap() const { return heightmap_; }
    // Ground height at a world point (the terrain's position is its sample (0, 0); rotation and scale are
    // not taken into account), bilinear between samples; 0 before Generate.
    float HeightAt(float worldX, float worldZ) const;
    // Local X of the river's centre line at a local Z (valley).
    float RiverCenterX(float localZ) const;
    // Valley: distance of a local point from the middle of the river bed, across the river.
    float RiverDistance(float localX, float localZ) const;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;

private:
    float ShapeHeight(float x, float z) const;
    float IslandHeight(float x, float z) const;
    float ValleyHeight(float x, float z) const;
    // A tree or rock of the scenery.
    struct SceneryPiece {
        bool tree = false;
        bool pine = false;
        glm::vec3 base{0.0f};
        float scale = 1.0f, yaw = 0.0f, shade = 1.0f;
    };
    void PlaceScenery();
    void MakeSceneryObjects();
    static void AppendPiece(engine::Mesh& mesh, const SceneryPiece& piece, glm::vec3 origin);
    std::shared_ptr<engine::Mesh> BuildDecoration() const;

    engine::Heightmap heightmap_;
    std::vector<SceneryPiece> trees_, rocks_;
};

class WaterSurface : public engine::Component {
    VI_COMPONENT(WaterSurface)
public:
    glm::vec2 size{2000.0f, 2000.0f};
    int cells = 100;  // per side
    // The terrain under it: a triangle whose corners and middle all lie this far under the ground is left
    // out (more than the waves rise). Null: the whole grid (water that may rise, such as a river in flood).
    engine::Ref<TerrainGenerator> ground;
    static constexpr float kDryClearance = 1.0f;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

private:
    void Build();
};

class SceneAtmosphere : public engine::Component {
    VI_COMPONENT(SceneAtmosphere)
public:
    // Defaults: those of RenderSettings, with fog on.
    glm::vec3 ambientLight{0.55f, 0.60f, 0.70f};
    float ambientIntensity = 1.0f;
    glm::vec3 skyTopColor{0.36f, 0.60f, 0.90f};
    glm::vec3 skyHorizonColor{0.78f, 0.88f, 0.97f};
    glm::vec3 skyBottomColor{0.60f, 0.72f, 0.82f};
    bool fog = true;
    glm::vec3 fogColor{0.80f, 0.87f, 0.95f};
    engine::FogMode fogMode = engine::FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 50.0f;
    float fogEndDistance = 400.0f;
    engine::Ref<engine::Light> sun;  // null: the brightest directional light

    void Apply() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override { Apply(); }
};
