// The desktop 3D renderer's insides, shared by the files that make it up (SceneRenderer.h is its face):
// the GPU records and draw lists, what the passes of one frame share, and the renderer's own state.
//
// Files:
//   SceneRenderer.cpp           set-up and shutdown, and the frame (Render, the outline of the passes)
//   SceneRendererResources.cpp  GPU resources: meshes, the shadow map, instances, textures
//   SceneRendererGathering.cpp  frame set-up (the sun and the lights, the shadow box); renderers to draw
//                               items, draw items to instanced batches
//   SceneRendererPasses.cpp     the passes: shadow, opaque, sky, lines, transparent, particles
#pragma once

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/desktop/SceneRenderer.h"

namespace engine::desktop {
namespace scenedraw {

// ---------------------------------------------------------------------------------------------------
// GPU records and draw lists

inline glm::vec3 ToLinear(glm::vec3 c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    uint8_t color[4];
    glm::vec2 uv;
};

static_assert(sizeof(Vertex) == 36);

struct InstanceData {
    glm::mat4 model;
    glm::vec3 n0, n1, n2;
};

static_assert(sizeof(InstanceData) == 100);

struct BasicVertex {
    glm::vec3 position;
    uint8_t color[4];
    glm::vec2 uv;
};

static_assert(sizeof(BasicVertex) == 24);

inline void PackColor(uint8_t out[4], glm::vec4 c) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
}

// A part of a large sub-mesh: its triangles in one square of a grid over the ground, with their box, so
// that a terrain, its scenery or a sea is culled and sorted piece by piece.
struct MeshCell {
    uint32_t indexStart, indexCount;
    Bounds bounds;
};

struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    Bounds bounds;
    std::vector<SubMesh> subMeshes;
    uint64_t lastUsed = 0;
    // Faceted mesh drawn from welded vertices: the fragment shader takes the face normal from the
    // screen-space derivatives of the position (far fewer vertices to shade).
    bool flat = false;
    bool keepsUvs = false;  // uploaded for a textured material: vertices with other UVs stay apart
    size_t vertexCount = 0;
    std::vector<std::vector<MeshCell>> cells;  // per sub-mesh; empty: drawn whole
};

struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    int limit = -1;  // the texture limit its base level was set for
    uint64_t lastUsed = 0;
};

struct Plane {
    glm::vec3 n;
    float d;
};

struct Frustum {
    Plane planes[6];
    bool Visible(const Bounds& b) const {
        if (b.empty) return false;
        for (const Plane& p : planes) {
            glm::vec3 v(p.n.x >= 0 ? b.max.x : b.min.x, p.n.y >= 0 ? b.max.y : b.min.y, p.n.z >= 0 ? b.max.z : b.min.z);
            if (glm::dot(p.n, v) + p.d < 0.0f) return false;
        }
        return true;
    }
};

inline Frustum FrustumOf(const glm::mat4& m) {
    Frustum f;
    glm::vec4 rows[4] = {glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]), glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
                         glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]), glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3])};
    glm::vec4 p[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                      rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    for (int i = 0; i < 6; ++i) {
        float l = glm::length(glm::vec3(p[i]));
        f.planes[i] = {glm::vec3(p[i]) / l, p[i].w / l};
    }
    return f;
}

// ---------------------------------------------------------------------------------------------------
// How large things look: levels of detail, and what is too small to draw

// The world height a view spans at a distance (the whole view's height when orthographic: everything is
// seen at the same size) and the target's height in pixels.
struct ScreenScale {
    ScreenScale(const RenderView& v, int heightPixels)
        : tanHalf(std::tan(glm::radians(std::clamp(v.fieldOfView, 1.0f, 170.0f)) * 0.5f)),
          orthoHeight(2.0f * std::max(v.orthographicSize, 1e-3f)), orthographic(v.orthographic),
          pixels(static_cast<float>(std::max(heightPixels, 1))) {}
    float Span(float distance) const { return orthographic ? orthoHeight : 2.0f * std::max(distance, 1e-3f) * tanHalf; }
    // The fraction of the screen height a size takes at a distance.
    float Fraction(float size, float distance) const { return size / Span(distance); }
    float tanHalf, orthoHeight;
    bool orthographic;
    float pixels;
};

// An object whose box's diagonal looks shorter than this many pixels is not drawn: at most a pixel or two
// of it would show, and a far island has thousands of such parts (bolts, posts, small rotors). It still
// casts its shadow.
constexpr float kSmallestDrawnPixels = 1.0f;

inline bool TooSmallToDraw(const ScreenScale& s, float diagonal, float distance) {
    return s.Fraction(diagonal, distance) * s.pixels < kSmallestDrawnPixels;
}

// The level of detail drawn for a mesh that looks `fraction` of the screen height: the last of its levels
// whose screenHeight is above the fraction (levels without triangles are skipped), or the mesh itself.
inline const std::shared_ptr<Mesh>* DetailLevel(const std::shared_ptr<Mesh>& mesh, float fraction) {
    const std::shared_ptr<Mesh>* chosen = &mesh;
    for (const MeshLod& lod : mesh->lods)
        if (lod.mesh && !lod.mesh->positions.empty() && fraction < lod.screenHeight) chosen = &lod.mesh;
    return chosen;
}

// One sub-mesh of one renderer.
struct DrawItem {
    GpuMesh* gpu;
    const Material* material;
    uint64_t materialHash;
    uint32_t indexStart, indexCount;
    const glm::mat4* model;
    float distance;
    float nearest;  // distance from the camera to the nearest point of the world box
    bool receiveShadows;
    bool water;
    PassGroup group;
    int renderQueue = 0;  // the material's, kept here for sorting without reading the material
};

struct Batch {
    const DrawItem* first;
    uint32_t instanceOffset;  // in instances, into the instance buffer
    uint32_t instanceCount;
    float nearest = 0.0f;     // the distance of its nearest instance's box from the camera
};

// Cells in view whose triangles follow one another in the index buffer, joined into one run each: a
// software renderer pays for every draw call, and a far view of the island sees most of its squares.
// `visible(box)` says whether a cell's world box is in view; the runs and their world boxes go to `out`.
template <class Visible>
void VisibleCellRuns(const std::vector<MeshCell>& cells, const glm::mat4& model, const Visible& visible,
                     std::vector<MeshCell>& out) {
    out.clear();
    for (const MeshCell& cell : cells) {
        const Bounds box = cell.bounds.Transformed(model);
        if (!visible(box)) continue;
        if (!out.empty() && out.back().indexStart + out.back().indexCount == cell.indexStart) {
            out.back().indexCount += cell.indexCount;
            out.back().bounds.Encapsulate(box);
        } else {
            out.push_back({cell.indexStart, cell.indexCount, box});
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// What the passes of one frame share

// The extra lights the lit shader takes (its uLightPos[8], uLightColor[8], uLightSpot[8]).
constexpr size_t kMaxLights = 8;

// What a lit draw can need beyond plain lit colour; each set of these is its own program variant.
enum LitFeature : uint32_t {
    kLitTextured = 1u << 0,
    kLitUnlit = 1u << 1,
    kLitWater = 1u << 2,
    kLitFlatNormals = 1u << 3,  // normals from the triangle's own slope
    kLitShadowed = 1u << 4,     // the frame has shadows and the draw receives them
    kLitLights = 1u << 5,       // lights other than the sun are in view
    kLitReflect = 1u << 6,      // water with the reflection probe's views
};

constexpr uint32_t kLitFeatureCount = 7;

constexpr size_t kLitVariants = size_t{1} << kLitFeatureCount;

// The shader's name for each feature bit, in bit order.
constexpr const char* kLitFeatureNames[kLitFeatureCount] = {"TEXTURED",  "UNLIT",  "WATER",  "FLAT_NORMALS",
                                                            "SHADOWED", "LIGHTS", "REFLECT"};

struct LightPick {
    glm::vec4 pos, color, spot;
    float score;
};

// The scene's ambient light; as its intensity goes down from 1 to 0 the night ambient takes its place.
inline glm::vec3 AmbientLight() {
    const float level = std::max(RenderSettings::ambientIntensity, 0.0f);
    return ToLinear(RenderSettings::ambientLight) * level +
           ToLinear(RenderSettings::nightAmbient) * (1.0f - std::min(level, 1.0f));
}

// What the passes of one frame share: the camera, the lights, the shadow box, the ambient light and fog.
struct Frame {
    Frame(const RenderView& v, int w, int h, double t, GLuint target)
        : view(v), width(w), height(h), time(t), targetFbo(target), viewProj(v.projection * v.view),
          frustum(FrustumOf(viewProj)),
          ambient(AmbientLight()),
          fogColor(ToLinear(RenderSettings::fogColor)),
          fogParams(RenderSettings::fogDensity, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance),
          horizon(ToLinear(RenderSettings::skyHorizonColor)),
          fogMode(RenderSettings::fog ? static_cast<int>(RenderSettings::fogMode) : 0) {}

    const RenderView& view;
    int width, height;
    double time;
    GLuint targetFbo;  // the framebuffer bound when Render was called
    glm::mat4 viewProj;
    Frustum frustum;

    // Lights (PickLights)
    Light* sun = nullptr;
    glm::vec3 sunDir{0.3f, 0.8f, 0.2f}, sunColor{0.0f};
    std::vector<LightPick> lights;  // the strongest others, at most kMaxLights
    glm::vec3 lineTint{0.0f};       // ribbons and lit particles

    // Shadows (PlanShadows, FitShadows): shadowFar is where they fade out, shadowFit how far the shadow
    // box reaches (no farther than anything seen).
    bool shadows = false;
    float shadowFar = 0.0f, shadowFit = 0.0f, shadowRadius = 0.0f;
    glm::vec3 edgeOrigin[4]{}, edgeDir[4]{};  // the view's four side edges, from the near plane on
    float seenFloor = 0.0f;                   // the bottom of the lowest box seen
    glm::mat4 lightViewProj{1.0f};
    Frustum lightFrustum{};

    glm::vec3 ambient, fogColor, fogParams, horizon;
    int fogMode;

    // The depth (along the view axis) of the farthest point of a world box that the view can see: the
    // box's far corner, or where the view's side edges go below the box's bottom, whichever is nearer.
    // (The part of the view above a height is bounded by where its edges cross that height.)
    float Reach(const Bounds& b) const {
        const glm::vec3 c = b.center(), h = b.size() * 0.5f;
        const float boxFar = glm::dot(c - view.position, view.forward) + glm::dot(h, glm::abs(view.forward));
        float edges = view.nearClip;
        for (int i = 0; i < 4; ++i) {
            const glm::vec3 o = edgeOrigin[i], d = edgeDir[i];
            float depth;
            if (d.y > -1e-5f) depth = view.farClip;  // level or rising: it never leaves the box's height
            else if (o.y <= b.min.y) depth = glm::dot(o - view.position, view.forward);
            else depth = glm::dot(o + d * ((o.y - b.min.y) / -d.y) - view.position, view.forward);
            edges = std::max(edges, depth);
            if (edges >= boxFar) break;
        }
        return std::min(boxFar, edges);
    }

    // Whether a caster's box can shade anything seen: its box swept away from the sun down to the
    // lowest thing seen (`floor`) must meet the view, no deeper than the shadow box reaches.
    bool CastsIntoView(const Bounds& b) const {
        if (!lightFrustum.Visible(b)) return false;
        const float drop = std::max(b.max.y - seenFloor, 0.0f) / std::max(sunDir.y, 0.05f);
        Bounds swept = b;
        const glm::vec3 away = -sunDir * std::min(drop, 2.0f * shadowRadius + 600.0f);
        swept.Encapsulate(b.min + away);
        swept.Encapsulate(b.max + away);
        if (!frustum.Visible(swept)) return false;
        const glm::vec3 c = swept.center(), h = swept.size() * 0.5f;
        return glm::dot(c - view.position, view.forward) - glm::dot(h, glm::abs(view.forward)) <= shadowFit;
    }
};

// GL timer queries around the groups of a frame's drawing, one query open at a time: switching to
// another group ends the open query and begins the next. Only when profiling.
class GpuTimer {
public:
    void Begin(bool on) {
        on_ = on;
        used_ = 0;
        groups_.clear();
        current_ = -1;
    }
    void Switch(PassGroup g) { Switch(static_cast<int>(g)); }
    // Ends the open query and adds every query's milliseconds to its group (waits for the GPU).
    void Collect(double (&out)[kPassGroups]) {
        if (!on_) return;
        Switch(-1);
        for (size_t i = 0; i < used_; ++i) {
            GLuint64 ns = 0;
            glGetQueryObjectui64v(pool_[i], GL_QUERY_RESULT, &ns);
            out[groups_[i]] += static_cast<double>(ns) / 1e6;
        }
        on_ = false;
    }
    void Release() {
        if (!pool_.empty()) glDeleteQueries(static_cast<GLsizei>(pool_.size()), pool_.data());
        pool_.clear();
    }

private:
    void Switch(int g) {
        if (!on_ || g == current_) return;
        if (current_ >= 0) glEndQuery(GL_TIME_ELAPSED);
        current_ = g;
        if (g < 0) return;
        if (used_ == pool_.size()) {
            GLuint q = 0;
            glGenQueries(1, &q);
            pool_.push_back(q);
        }
        glBeginQuery(GL_TIME_ELAPSED, pool_[used_++]);
        groups_.push_back(g);
    }
    bool on_ = false;
    int current_ = -1;
    size_t used_ = 0;
    std::vector<GLuint> pool_;
    std::vector<int> groups_;
};

}  // namespace scenedraw

using namespace scenedraw;

// ---------------------------------------------------------------------------------------------------
// The renderer's state

struct SceneRenderer::Impl {
    GLuint reflection[4] = {0, 0, 0, 0};  // the probe's side views (+Z, +X, −Z, −X); 0: no probe
    // The lit program's variants by feature set (LitFeature bits), built the first time a draw needs one;
    // litFrame: the frame whose camera, light and shadows a variant has been given.
    std::array<std::unique_ptr<gl::Program>, kLitVariants> lit;
    std::array<uint64_t, kLitVariants> litFrame{};
    gl::Program* litInUse = nullptr;
    const Frame* frameInDraw = nullptr;  // the frame being drawn (from BeginMainPass on)
    gl::Program shadow, sky, basic, ribbon;
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    GLuint basicVao = 0, basicVbo = 0, basicIbo = 0;
    size_t basicIndexCapacity = 0;
    std::vector<BasicVertex> ribbonVerts[2];  // the line pass's lit and unlit ribbons (kept for their memory)
    std::vector<uint32_t> ribbonIndices[2];
    size_t basicCapacity = 0;
    GLuint whiteTex = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    uint64_t frame = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;  // by sprite id
    std::unordered_map<uint64_t, std::unique_ptr<gl::RenderTarget>> targets;
    std::unordered_map<uint64_t, uint64_t> targetUsed;  // frame each target was last asked for

    std::vector<DrawItem> opaque, transparent, casters;
    // Renderers that may cast a shadow this frame, until the shadow box is known.
    struct Caster {
        MeshRenderer* renderer;
        const glm::mat4* model;
        GpuMesh* gpu;  // the simplest level of detail
        Bounds bounds;
    };
    std::vector<Caster> mayCast;
    std::vector<InstanceData> instances;
    std::vector<Batch> batches;
    std::vector<BasicVertex> basicVerts;
    std::vector<glm::mat4> models;  // world matrices of this frame's renderers (stable addresses)
    // The renderers a frame draws or may shadow with: index, filter, parent, how large it looks (−1: it has
    // no levels of detail).
    struct Seen {
        size_t index;
        MeshFilter* filter;
        const Transform* parent;
        float fraction;
        bool tooSmall;  // in view but too small to draw (TooSmallToDraw); only its shadow is drawn
    };
    std::vector<Seen> seen;
    // Per target: whether the last sky drawn there showed at all (an occlusion query read a frame later),
    // and the view it was drawn from. A view that looks the same way from the same height as when the sky
    // was last hidden skips it (re-tested every kSkyRetest frames).
    struct SkyState {
        GLuint query = 0;
        bool testing = false;  // a query is on its way
        bool hidden = false;
        glm::vec3 forward{0.0f};
        float height = 0.0f;
        int skipped = 0;
    };
    static constexpr int kSkyRetest = 30;
    std::unordered_map<GLuint, SkyState> skies;
    bool skySkipped = false;  // this frame's sky is left out (its pixels are cleared to the horizon)
    std::vector<std::pair<const Transform*, float>> lodGroups;  // (parent, fraction) of parts with levels of detail

    std::vector<MeshCell> runs;  // one sub-mesh's cells in view, joined (VisibleCellRuns)

    std::vector<Batch> casterBatches;
    uint32_t transparentBase = 0;  // the first transparent item's instance
    const Material* boundMaterial = nullptr;  // the lit program's material uniforms are this one's
    SceneRenderer& owner;  // textures
    GpuTimer timer;
    PassTimings* timings = nullptr;  // filled while profiling

    explicit Impl(SceneRenderer& o) : owner(o) {}

    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh, bool textured);
    void EnsureShadowMap(int size);
    void SetupInstanceAttributes(const GpuMesh& gpu, uint32_t instanceOffset);
    void UploadInstances();
    void UploadBasic(const std::vector<BasicVertex>& verts);
    void DrawBasic(GLenum mode, const std::vector<BasicVertex>& verts);
    void DrawBasicIndexed(const std::vector<BasicVertex>& verts, const std::vector<uint32_t>& indices);

    // The frame, step by step (Render).
    void PickLights(Frame& f);
    void PlanShadows(Frame& f);
    void GatherRenderers(Frame& f);
    void FitShadows(Frame& f, float reach);
    void PushInstance(const glm::mat4& m);
    void BuildBatches();
    void ShadowPass(const Frame& f);
    void SetCommonUniforms(gl::Program& p, const Frame& f);
    gl::Program* LitVariant(uint32_t features);
    void SetLitFrameUniforms(gl::Program& p, const Frame& f);
    uint32_t LitFeaturesOf(const DrawItem& item, bool textured) const;
    void UseLit(const DrawItem& item, bool textured);
    bool SkyStaysHidden(const Frame& f);
    void BeginMainPass(const Frame& f);
    void SetMaterial(const DrawItem& item);
    void DrawLit(const DrawItem& item, uint32_t instanceOffset, uint32_t count);
    void OpaquePass();
    void SkyPass(const Frame& f);
    void LinePass(const Frame& f);
    void TransparentPass();
    void ParticlePass(const Frame& f, const std::vector<BillboardBatch>& billboards);
    void EndFrame();
};

}  // namespace engine::desktop
