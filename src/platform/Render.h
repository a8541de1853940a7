// The render model: meshes, materials, the components that put them in the scene (mesh renderers,
// line renderers, lights) and the scene-wide render and quality settings. It holds plain state and no
// graphics-library type, so a headless run keeps the same values a desktop run draws; the desktop
// backend reads it every frame.
//
// Conventions: the front of a triangle (a, b, c) is the side cross(b − a, c − a) points to; colours are
// RGBA display (sRGB) values in [0, 1], as a colour picker shows them; lighting happens in linear light.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/GameObject.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------
// Geometry

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool empty = true;

    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
    void Encapsulate(glm::vec3 p);
    void Encapsulate(const Bounds& b);
    bool Contains(glm::vec3 p) const;
    bool Intersects(const Bounds& b) const;
    // The axis-aligned box around this box moved by m.
    Bounds Transformed(const glm::mat4& m) const;
};

// A contiguous run of indices drawn with one material (renderer material i draws sub-mesh i).
struct SubMesh {
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
};

class Mesh;

// A simpler version of a mesh, drawn while the object looks smaller than `screenHeight` (its bounding
// box's diagonal, or with Mesh::lodByGirth its girth, as a fraction of the screen height). Shadows are
// drawn with the last (simplest) level, or the one Mesh::shadowLod names, which should keep the
// outline of the object.
struct MeshLod {
    std::shared_ptr<Mesh> mesh;
    float screenHeight = 0.05f;
};

class Mesh {
public:
    std::string name;  // the name it is known by in the mesh library (content files); may be empty
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;  // empty: RecalculateNormals before drawing
    std::vector<glm::vec4> colors;   // empty: white
    std::vector<glm::vec2> uvs;      // empty: zero
    std::vector<uint32_t> indices;   // triangles
    std::vector<SubMesh> subMeshes;  // empty: one sub-mesh of every index
    // Levels of detail, by decreasing screenHeight (the renderer draws the last one that applies).
    std::vector<MeshLod> lods;
    // The levels go by the object's girth (the middle one of its box's three sizes along the object's
    // own axes, scale included) instead of its box's diagonal: for round shapes, whose facets show
    // around them however long they are (a tall thin tower needs no more sides than a short post as wide).
    bool lodByGirth = false;
    // The level of detail the shadows are drawn with: an index into lods, or -1 for the last one.
    int shadowLod = -1;
    // A large mesh is drawn (and culled) in squares of about this size in X and Z; 0: squares of about
    // the same number of triangles. A terrain whose deep seabed takes few triangles keeps squares as
    // small as its finer ground needs.
    float cellSize = 0.0f;
    // That level's mesh (null without levels).
    const std::shared_ptr<Mesh>* shadowLevel() const {
        if (lods.empty()) return nullptr;
        const size_t i = shadowLod >= 0 && static_cast<size_t>(shadowLod) < lods.size() ? static_cast<size_t>(shadowLod)
                                                                                         : lods.size() - 1;
        return lods[i].mesh ? &lods[i].mesh : nullptr;
    }

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh subMesh(int i) const;

    // Area-weighted normals of the triangles sharing each vertex. Meshes that share no vertex between
    // triangles (every builder below) get flat, faceted normals. Marks the mesh changed.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    // Call after editing the arrays: the backend uploads the mesh again when the version moves on.
    // RecalculateNormals/RecalculateBounds/Append/SetColor do it themselves.
    void MarkChanged() { ++version_; }
    uint64_t version() const { return version_; }

    // Adds another mesh moved by `transform`; its colours are multiplied by `tint`. Sub-meshes are not
    // kept (the result is drawn with one material). The bounds grow by the added points only (a whole
    // recount when the vertex count no longer matches the last RecalculateBounds), so building a mesh
    // from many parts costs the parts, not parts × mesh.
    void Append(const Mesh& other, const glm::mat4& transform = glm::mat4(1.0f), glm::vec4 tint = glm::vec4(1.0f));
    void SetColor(glm::vec4 color);
    void Clear();

private:
    Bounds bounds_;
    size_t boundsCount_ = 0;  // vertices the bounds were made from
    uint64_t version_ = 1;
};

// Procedural builders. Every face has its own vertices (flat shading, the low-poly look), normals and
// bounds are computed, and the vertex colour is `color`. Solids are centred on the origin except where
// said otherwise.
namespace Meshes {
std::shared_ptr<Mesh> Box(glm::vec3 size = glm::vec3(1.0f), glm::vec4 color = glm::vec4(1.0f));
// A flat grid in the XZ plane facing +Y, centred on the origin, with cellsX × cellsZ quads.
std::shared_ptr<Mesh> PlaneGrid(glm::vec2 size, int cellsX, int cellsZ, glm::vec4 color = glm::vec4(1.0f));
// Upright along +Y from y = 0 to y = height.
std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 12, glm::vec4 color = glm::vec4(1.0f));
std::shared_ptr<Mesh> Cone(float radius, float height, int segments = 12, glm::vec4 color = glm::vec4(1.0f));
// An icosphere: 0 subdivisions gives 20 faces, each level four times more.
std::shared_ptr<Mesh> Sphere(float radius, int subdivisions = 1, glm::vec4 color = glm::vec4(1.0f));
}  // namespace Meshes

// Heights on a regular grid: width × depth samples, row-major (x fastest), in world units.
struct Heightmap {
    int width = 0;
    int depth = 0;
    float cellSize = 1.0f;        // world distance between samples
    glm::vec3 origin{0.0f};       // world position of sample (0, 0)
    std::vector<float> heights;   // width × depth

    float At(int x, int z) const { return heights[static_cast<size_t>(z) * width + x]; }
    float& At(int x, int z) { return heights[static_cast<size_t>(z) * width + x]; }
    // Bilinear height at a world position (clamped to the grid).
    float HeightAt(float worldX, float worldZ) const;
    glm::vec3 NormalAt(float worldX, float worldZ) const;
};

// Colours of the terrain by height (above `waterLevel`) and slope.
struct TerrainPalette {
    float waterLevel = 0.0f;
    glm::vec4 seabed{0.76f, 0.70f, 0.50f, 1.0f};
    glm::vec4 sand{0.93f, 0.84f, 0.60f, 1.0f};
    glm::vec4 grass{0.45f, 0.70f, 0.32f, 1.0f};
    glm::vec4 forest{0.30f, 0.55f, 0.25f, 1.0f};
    glm::vec4 rock{0.55f, 0.52f, 0.48f, 1.0f};
    glm::vec4 snow{0.95f, 0.96f, 0.98f, 1.0f};
    float sandHeight = 1.2f;     // sand up to this height above the water
    float forestHeight = 8.0f;   // grass fades into darker grass up to here
    float rockHeight = 14.0f;    // bare rock from here
    float snowHeight = 22.0f;    // snow from here
    float steepSlope = 0.55f;    // 1 − normal.y above which a face is rock
    float jitter = 0.04f;        // per-face brightness variation (deterministic)
    // Inner vertices move up to this fraction of a cell in X and Z (deterministic; the height follows
    // the heightmap there), so that the facets do not line up in a visible grid. 0 keeps the grid.
    float positionJitter = 0.0f;
    // Where every sample of a block of kTerrainBlock × kTerrainBlock cells lies deeper than this below
    // the water, the block is drawn with a few large facets: through the sea such a floor shows only as
    // its depth's tint, and it is most of an island's triangles. 0 or less draws every cell.
    float coarseSeabedDepth = 4.0f;
};

// The cells a block of deep seabed spans on each side (TerrainPalette::coarseSeabedDepth).
constexpr int kTerrainBlock = 4;

// A faceted terrain mesh of the heightmap, two triangles a cell (blocks of deep seabed fewer), coloured
// by the palette. Its vertices all lie on the heightmap and it has no cracks: where a block of large
// facets meets finer cells, its edge keeps their vertices.
std::shared_ptr<Mesh> BuildTerrainMesh(const Heightmap& heights, const TerrainPalette& palette = {});
glm::vec4 TerrainColor(const TerrainPalette& palette, float height, float slope);

// Meshes by name for content files and copies: builders' primitives ("Box", "Cube", "Plane", "Quad",
// "Cylinder", "Cone", "Sphere") are made on demand; other meshes are found once registered. The library
// keeps no mesh alive by itself.
namespace MeshLibrary {
std::shared_ptr<Mesh> Find(std::string_view name);
// Registers the mesh under its name, naming it uniquely first when it has none.
void Register(const std::shared_ptr<Mesh>& mesh);
}  // namespace MeshLibrary

// ---------------------------------------------------------------------------------------------------
// Materials

enum class RenderQueue : int { Background = 1000, Geometry = 2000, AlphaTest = 2450, Transparent = 3000, Overlay = 4000 };

class Material {
public:
    std::string name;
    glm::vec4 color{1.0f};          // multiplied with the vertex colours and the texture
    glm::vec3 emission{0.0f};       // added light (colour × intensity)
    std::string texture;            // sprite resource path of the main texture; empty: none
    glm::vec2 textureScale{1.0f};
    glm::vec2 textureOffset{0.0f};
    bool transparent = false;       // alpha-blended, drawn after opaque objects, back to front
    bool doubleSided = false;
    bool unlit = false;             // colour only: no lighting, no shadows, no fog
    int renderQueue = static_cast<int>(RenderQueue::Geometry);  // lower first; ≥ 2500 counts as transparent

    Material() = default;
    explicit Material(glm::vec4 c, std::string n = {}) : name(std::move(n)), color(c) {}

    static std::shared_ptr<Material> Make(glm::vec4 c, std::string n = {}) {
        return std::make_shared<Material>(c, std::move(n));
    }
    // A copy of this material (the renderer's "own copy").
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    bool IsTransparent() const { return transparent || renderQueue >= 2500; }
    void SetTransparent(bool on);  // also moves the render queue

    // Named properties ("_Glossiness", "_Metallic", "water", ...).
    void SetFloat(std::string_view key, float value);
    float GetFloat(std::string_view key, float def = 0.0f) const;
    void SetColor(std::string_view key, glm::vec4 value);
    glm::vec4 GetColor(std::string_view key, glm::vec4 def = glm::vec4(0.0f)) const;
    bool HasProperty(std::string_view key) const;
    const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }
    const std::vector<std::pair<std::string, glm::vec4>>& colors() const { return colors_; }

    // Equal materials draw the same: the backend batches renderers whose mesh and material are equal.
    bool operator==(const Material& o) const;
    uint64_t Hash() const;

    void Reflect(FieldVisitor& v);

private:
    std::vector<std::pair<std::string, float>> floats_;       // sorted by key
    std::vector<std::pair<std::string, glm::vec4>> colors_;   // sorted by key
};

// ---------------------------------------------------------------------------------------------------
// Components

class MeshFilter : public Component {
    VI_COMPONENT(MeshFilter)
public:
    std::shared_ptr<Mesh> mesh;  // shared between copies

    void SetMesh(std::shared_ptr<Mesh> m) { mesh = std::move(m); }
    // Content: "mesh" is a library name (see MeshLibrary).
    void Reflect(FieldVisitor& v) override;
};

enum class ShadowCasting { Off = 0, On = 1 };

// What a renderer draws, for the renderer's per-pass timings (the drawing itself is the same).
enum class RenderGroup : uint8_t { Objects, Terrain, Scenery };

class MeshRenderer : public Component {
    VI_COMPONENT(MeshRenderer)
public:
    // One material per sub-mesh; a renderer with no material draws with a plain white one.
    std::vector<std::shared_ptr<Material>> materials;
    bool castShadows = true;
    bool receiveShadows = true;
    RenderGroup group = RenderGroup::Objects;

    // The renderer's own copy of its first material: the first call copies the shared one (or makes a
    // white one), so editing it changes only this renderer.
    Material& material();
    // The first material as it is shared; null when there is none.
    const std::shared_ptr<Material>& sharedMaterial() const;
    // Replaces the first material (shared, not copied).
    void SetMaterial(std::shared_ptr<Material> m);

    // The world box of the mesh on the same object (empty without one).
    Bounds worldBounds() const;
    // The MeshFilter on the same object, looked up once and kept (the renderer draws every frame); null
    // without one.
    MeshFilter* filter() const;
    // For loops over many renderers, which wait on memory: a few renderers ahead, ask for the filter's
    // handle and the transform, then (once the handle is at hand) for the filter.
    void PrefetchFilterAndTransform() const {
        filter_.PrefetchSlot();
        transform().Prefetch();
    }
    void PrefetchFilter() const { filter_.PrefetchObject(); }

    // Every live renderer (enabled, on an active object), in no particular order.
    static const std::vector<MeshRenderer*>& All();
    ~MeshRenderer() override;

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    int32_t liveIndex_ = -1;
    const Material* ownCopy_ = nullptr;  // the material material() made for this renderer
    mutable Ref<MeshFilter> filter_;      // null again once that filter is destroyed
};

// A ribbon through a list of points that faces the camera (cables, paths).
class LineRenderer : public Component {
    VI_COMPONENT(LineRenderer)
public:
    std::vector<glm::vec3> points;
    bool useWorldSpace = true;   // false: points are in the object's local space
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    std::shared_ptr<Material> material;  // none: unlit white
    int sortingOrder = 0;
    bool loop = false;

    int positionCount() const { return static_cast<int>(points.size()); }
    void SetPositionCount(int n) { points.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    void SetPosition(int i, glm::vec3 p);
    glm::vec3 GetPosition(int i) const;
    void SetPositions(std::vector<glm::vec3> p) { points = std::move(p); }
    void SetWidth(float w) { startWidth = endWidth = w; }
    void SetColor(glm::vec4 c) { startColor = endColor = c; }
    // The points in world space.
    std::vector<glm::vec3> WorldPoints() const;

    static const std::vector<LineRenderer*>& All();
    ~LineRenderer() override;
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    int32_t liveIndex_ = -1;
};

enum class LightType { Directional = 0, Point = 1, Spot = 2 };
VI_ENUM_MEMBERS(LightType, Directional, Point, Spot);
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
VI_ENUM_MEMBERS(LightShadows, None, Hard, Soft);

// A light. A directional light shines along its object's forward (+Z) axis.
class Light : public Component {
    VI_COMPONENT(Light)
public:
    LightType type = LightType::Point;
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;       // point and spot lights: no light beyond it
    float spotAngle = 30.0f;   // full cone angle in degrees
    LightShadows shadows = LightShadows::None;  // the renderer draws shadows of one directional light
    float shadowStrength = 1.0f;

    glm::vec3 direction() const { return transform().forward(); }

    static const std::vector<Light*>& All();
    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    int32_t liveIndex_ = -1;
};

// ---------------------------------------------------------------------------------------------------
// Scene-wide settings (class-wide state, reset with Engine::Reset)

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
VI_ENUM_MEMBERS(FogMode, Linear, Exponential, ExponentialSquared);

struct RenderSettings {
    static inline glm::vec3 ambientLight{0.55f, 0.60f, 0.70f};  // ambient colour
    static inline float ambientIntensity = 1.0f;
    static inline bool fog = false;
    static inline glm::vec3 fogColor{0.80f, 0.87f, 0.95f};
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 50.0f;
    static inline float fogEndDistance = 400.0f;
    // The sky gradient (a camera that clears to its colour ignores it).
    static inline glm::vec3 skyTopColor{0.36f, 0.60f, 0.90f};
    static inline glm::vec3 skyHorizonColor{0.78f, 0.88f, 0.97f};
    static inline glm::vec3 skyBottomColor{0.60f, 0.72f, 0.82f};
    // The light that lights the sky and casts the main shadow; null: the brightest directional light.
    static inline Ref<Light> sun;
    // Night: the ambient colour that remains as ambientIntensity goes down from 1 to 0 (the renderer
    // lights with ambientLight × intensity + nightAmbient × (1 − intensity)), and how much the star
    // field shows in the sky (0 none … 1 full).
    static inline glm::vec3 nightAmbient{0.0f};
    static inline float starVisibility = 0.0f;
    // Haze over the whole sky (morning fog): 0 none … 1 the sky is the fog colour.
    static inline float skyHaze = 0.0f;

    static void ResetToDefaults();
    // The fog factor (1 = no fog) at a distance from the camera, as the renderer applies it.
    static float FogFactor(float distance);
};

struct QualityLevel {
    std::string name;
    float shadowDistance;
    int shadowResolution;   // shadow map size in texels
    int antiAliasing;       // MSAA samples of the frame: 1 (off), 2, 4 or 8
    int textureLimit;       // 0 full resolution, each step halves
    float lodBias;
};

struct QualitySettings {
    // The preset levels, lowest first.
    static const std::vector<QualityLevel>& Levels();
    static int GetQualityLevel() { return level; }
    // Applies the level's values to the fields below.
    static void SetQualityLevel(int level);

    static inline int level = 3;
    static inline float shadowDistance = 350.0f;
    static inline int shadowResolution = 2048;
    static inline int antiAliasing = 4;
    static inline int vSyncCount = 1;           // 0: no vsync
    static inline int masterTextureLimit = 0;   // 0 full resolution, each step halves
    static inline bool realtimeReflectionProbes = false;

    static void ResetToDefaults();
};

// Round half to even, the rounding of render-target sizes.
int RoundHalfEven(double v);

// An off-screen image that a camera renders into: a colour image with a depth buffer and anti-aliasing
// samples. Headless it is only its description; the desktop backend renders into it (and resolves the
// samples) and can hand the pixels back.
class RenderTexture {
public:
    RenderTexture(int w, int h, int depth = 24, int samples = 1);

    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depth_; }
    int antiAliasing() const { return samples_; }
    uint64_t id() const { return id_; }

    // A target of the screen size times the render scale (each side rounded half to even, at least 1).
    static std::shared_ptr<RenderTexture> ForScreen(int screenW, int screenH, float scale, int samples);

    // Read-back: when requested, the backend copies each rendered frame here (RGBA8, top row first).
    bool readback = false;
    std::vector<uint8_t> pixels;
    uint64_t framesRendered = 0;

private:
    int width_, height_, depth_, samples_;
    uint64_t id_;
};

// Counters of the last drawn frame (filled by the backend; zero headless).
struct RenderStats {
    static inline int drawCalls = 0;
    static inline int instances = 0;
    static inline int triangles = 0;
    static inline int vertices = 0;  // vertices shaded by the main pass (instances × mesh vertices)
    static inline int shadowDrawCalls = 0;
    static inline int lines = 0;
    static inline int particles = 0;
    static inline int widgets = 0;
    static void Clear() { drawCalls = instances = triangles = vertices = shadowDrawCalls = lines = particles = widgets = 0; }
};

}  // namespace engine
