// The desktop 3D renderer: uploads meshes and textures, gathers the visible renderers into instanced
// batches and draws the frame pass by pass (Render at the end of the file is its outline).
//
// Sections:
//   GPU records and draw lists
//   Frame data and vertex builders
//   Set-up and shutdown
//   GPU resources: meshes, the shadow map, instances, textures
//   Frame set-up: the sun and the lights, the shadow box
//   Gathering: renderers to draw items, draw items to instanced batches
//   Passes
//   The frame
#include "platform/desktop/SceneRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/Log.h"
#include "platform/desktop/Shaders.h"

namespace engine::desktop {

// ---------------------------------------------------------------------------------------------------
// GPU records and draw lists

namespace {

glm::vec3 ToLinear(glm::vec3 c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }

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

void PackColor(uint8_t out[4], glm::vec4 c) {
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

// Sub-meshes of more triangles than this are cut into cells of about this many.
constexpr uint32_t kCellTriangles = 512;

// The opaque pass flushes after about this many triangles (see OpaquePass).
constexpr int64_t kFlushTriangles = 12000;

// Sorts the triangles of idx[start, start + count) by the square of an n × n grid over their box in x
// and z that holds their centre, and returns the non-empty squares.
std::vector<MeshCell> CutIntoCells(const std::vector<Vertex>& verts, std::vector<uint32_t>& idx, uint32_t start,
                                   uint32_t count) {
    const uint32_t tris = count / 3;
    Bounds all;
    for (uint32_t i = start; i < start + tris * 3; ++i) all.Encapsulate(verts[idx[i]].position);
    const glm::vec3 size = all.size();
    const int n = std::clamp(static_cast<int>(std::lround(std::sqrt(static_cast<double>(tris) / kCellTriangles))), 1, 16);
    if (n < 2 || size.x <= 0.0f || size.z <= 0.0f) return {};
    auto cellOf = [&](uint32_t t) {
        const glm::vec3 c = (verts[idx[start + t * 3]].position + verts[idx[start + t * 3 + 1]].position +
                             verts[idx[start + t * 3 + 2]].position) / 3.0f;
        const int cx = std::clamp(static_cast<int>((c.x - all.min.x) / size.x * n), 0, n - 1);
        const int cz = std::clamp(static_cast<int>((c.z - all.min.z) / size.z * n), 0, n - 1);
        return cz * n + cx;
    };
    std::vector<uint32_t> firstOf(static_cast<size_t>(n * n) + 1, 0);
    std::vector<int> cellOfTri(tris);
    for (uint32_t t = 0; t < tris; ++t) ++firstOf[static_cast<size_t>(cellOfTri[t] = cellOf(t)) + 1];
    for (size_t c = 1; c < firstOf.size(); ++c) firstOf[c] += firstOf[c - 1];
    std::vector<uint32_t> sorted(static_cast<size_t>(tris) * 3);
    std::vector<uint32_t> fill(firstOf.begin(), firstOf.end() - 1);
    for (uint32_t t = 0; t < tris; ++t) {
        const uint32_t at = fill[static_cast<size_t>(cellOfTri[t])]++ * 3;
        for (int k = 0; k < 3; ++k) sorted[at + k] = idx[start + t * 3 + k];
    }
    std::copy(sorted.begin(), sorted.end(), idx.begin() + start);
    std::vector<MeshCell> cells;
    for (size_t c = 0; c + 1 < firstOf.size(); ++c) {
        if (firstOf[c + 1] == firstOf[c]) continue;
        MeshCell cell{start + firstOf[c] * 3, (firstOf[c + 1] - firstOf[c]) * 3, {}};
        for (uint32_t i = cell.indexStart; i < cell.indexStart + cell.indexCount; ++i)
            cell.bounds.Encapsulate(verts[idx[i]].position);
        cells.push_back(cell);
    }
    return cells;
}

// Every triangle's vertex normals equal its face normal (the builders' faceted meshes).
bool IsFaceted(const std::vector<glm::vec3>& p, const std::vector<glm::vec3>& n, const std::vector<uint32_t>& idx) {
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        glm::vec3 fn = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        float l = glm::length(fn);
        if (l < 1e-12f) continue;
        fn /= l;
        for (int k = 0; k < 3; ++k)
            if (glm::dot(n[idx[t + k]], fn) < 0.999f) return false;
    }
    return true;
}

struct WeldKey {
    glm::vec3 p;
    uint8_t c[4];
    glm::vec2 uv;
    bool operator==(const WeldKey& o) const {
        return p == o.p && std::memcmp(c, o.c, 4) == 0 && uv == o.uv;
    }
};
struct WeldHash {
    size_t operator()(const WeldKey& k) const {
        uint64_t h = 1469598103934665603ULL;
        auto mix = [&](const void* d, size_t n) {
            const auto* b = static_cast<const unsigned char*>(d);
            for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
        };
        mix(&k.p, sizeof(k.p));
        mix(k.c, 4);
        mix(&k.uv, sizeof(k.uv));
        return static_cast<size_t>(h);
    }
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
Frustum FrustumOf(const glm::mat4& m) {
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

bool SameBatch(const DrawItem& a, const DrawItem& b) {
    return a.gpu == b.gpu && a.indexStart == b.indexStart && a.indexCount == b.indexCount &&
           a.receiveShadows == b.receiveShadows &&
           (a.material == b.material || (a.materialHash == b.materialHash && *a.material == *b.material));
}

const Material& DefaultMaterial() {
    static const Material m;
    return m;
}

// ---------------------------------------------------------------------------------------------------
// Frame data and vertex builders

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
glm::vec3 AmbientLight() {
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

// A line's camera-facing ribbon: two vertices at each point (its left and right edge), two triangles
// between neighbours, appended to `verts` and `indices`.
void AppendRibbon(const LineRenderer& lr, const std::vector<glm::vec3>& pts, glm::vec4 tint, glm::vec3 camPos,
                  std::vector<BasicVertex>& verts, std::vector<uint32_t>& indices) {
    float total = 0.0f;
    for (size_t i = 1; i < pts.size(); ++i) total += glm::length(pts[i] - pts[i - 1]);
    const uint32_t base = static_cast<uint32_t>(verts.size());
    float along = 0.0f;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) along += glm::length(pts[i] - pts[i - 1]);
        glm::vec3 t = i == 0 ? pts[1] - pts[0]
                      : i + 1 == pts.size() ? pts[i] - pts[i - 1]
                                            : (pts[i + 1] - pts[i - 1]);
        if (glm::dot(t, t) < 1e-12f) t = glm::vec3(1, 0, 0);
        glm::vec3 toCam = camPos - pts[i];
        glm::vec3 side = glm::cross(glm::normalize(t), toCam);
        float sl = glm::length(side);
        side = sl > 1e-6f ? side / sl : glm::vec3(0, 1, 0);
        float u = total > 0.0f ? along / total : 0.0f;
        float w = glm::mix(lr.startWidth, lr.endWidth, u) * lr.widthMultiplier * 0.5f;
        BasicVertex left{pts[i] - side * w, {}, {0, u}}, right{pts[i] + side * w, {}, {1, u}};
        PackColor(left.color, glm::mix(lr.startColor, lr.endColor, u) * tint);
        std::memcpy(right.color, left.color, sizeof(left.color));
        verts.push_back(left);
        verts.push_back(right);
    }
    for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
        const uint32_t l0 = base + 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        indices.insert(indices.end(), {l0, r0, r1, l0, r1, l1});
    }
}

// The points of a line as far as the eye can tell them apart: walking along it on screen, a point is
// kept once the line has gone a few pixels from the last one kept (and the ends always), so a far cable is
// a handful of segments, not dozens. A line reaching behind the camera keeps every point.
void ThinPoints(std::vector<glm::vec3>& pts, const glm::mat4& viewProj, glm::vec2 halfScreen) {
    constexpr float kPixelsPerSegment = 10.0f;  // a sagging cable's chords stay within a tenth of a pixel of it
    std::vector<glm::vec2> screen(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const glm::vec4 c = viewProj * glm::vec4(pts[i], 1.0f);
        if (c.w <= 1e-3f) return;
        screen[i] = glm::vec2(c) / c.w * halfScreen;
    }
    size_t kept = 1, last = 0;
    float run = 0.0f;
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        run += glm::length(screen[i] - screen[i - 1]);
        if (run < kPixelsPerSegment && glm::length(screen[i + 1] - screen[last]) < 2.0f * kPixelsPerSegment) continue;
        pts[kept++] = pts[i];
        last = i;
        run = 0.0f;
    }
    pts[kept++] = pts.back();
    pts.resize(kept);
}

// One particle's quad: facing the camera and turned by its rotation, or stretched along its streak.
void AppendBillboard(const Billboard& p, BillboardShape shape, glm::vec3 camPos, glm::vec3 camRight, glm::vec3 camUp,
                     std::vector<BasicVertex>& out) {
    glm::vec3 a, b, c, d;
    float h = p.size * 0.5f;
    if (shape == BillboardShape::Streak && glm::dot(p.stretch, p.stretch) > 1e-10f) {
        glm::vec3 axis = p.stretch * 0.5f;
        glm::vec3 side = glm::cross(glm::normalize(p.stretch), camPos - p.position);
        float sl = glm::length(side);
        side = (sl > 1e-6f ? side / sl : camRight) * h;
        a = p.position - axis - side;
        b = p.position - axis + side;
        c = p.position + axis + side;
        d = p.position + axis - side;
    } else {
        float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
        glm::vec3 r = (camRight * cs + camUp * sn) * h, u = (camUp * cs - camRight * sn) * h;
        a = p.position - r - u;
        b = p.position + r - u;
        c = p.position + r + u;
        d = p.position - r + u;
    }
    BasicVertex va{a, {}, {0, 0}}, vb{b, {}, {1, 0}}, vc{c, {}, {1, 1}}, vd{d, {}, {0, 1}};
    PackColor(va.color, p.color);
    std::memcpy(vb.color, va.color, 4);
    std::memcpy(vc.color, va.color, 4);
    std::memcpy(vd.color, va.color, 4);
    out.insert(out.end(), {va, vb, vc, va, vc, vd});
}

// Milliseconds since the last lap, only when profiling (each lap waits for the GPU with glFinish).
class PassClock {
public:
    explicit PassClock(bool on) : on_(on), mark_(Now()) {}
    void Lap(double& slot) {
        if (!on_) return;
        glFinish();
        const double now = Now();
        slot = now - mark_;
        mark_ = now;
    }
    // What came since the last lap is no pass's.
    void Skip() {
        if (on_) mark_ = Now();
    }

private:
    static double Now() {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    bool on_;
    double mark_;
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

PassGroup GroupOf(const MeshRenderer& mr, bool water) {
    if (water) return PassGroup::Water;
    switch (mr.group) {
        case RenderGroup::Terrain: return PassGroup::Terrain;
        case RenderGroup::Scenery: return PassGroup::Scenery;
        case RenderGroup::Objects: break;
    }
    return PassGroup::Buildings;
}

}  // namespace

const char* PassGroupName(PassGroup g) {
    static const char* const kNames[kPassGroups] = {"shadow", "terrain", "buildings", "scenery",
                                                    "water",  "cables",  "particles", "sky"};
    const int i = static_cast<int>(g);
    return i >= 0 && i < kPassGroups ? kNames[i] : "?";
}

// ---------------------------------------------------------------------------------------------------
// Set-up and shutdown

RenderView MakePerspectiveView(const glm::mat4& cameraToWorld, float fovY, float aspect, float nearClip, float farClip) {
    RenderView v;
    // The camera looks along its +Z; GL's eye space looks along −Z.
    v.view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
    v.projection = glm::perspective(glm::radians(fovY), aspect, nearClip, farClip);
    v.position = glm::vec3(cameraToWorld[3]);
    v.forward = glm::normalize(glm::vec3(cameraToWorld[2]));
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.fieldOfView = fovY;
    return v;
}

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

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>(*this)) {}
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init() {
    Impl& I = *impl_;
    // The plainest lit variant now: a driver that cannot build it cannot draw the scene at all.
    bool ok = I.LitVariant(0) != nullptr &&
              I.shadow.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment) &&
              I.sky.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment) &&
              I.basic.Build("basic", shaders::kBasicVertex, shaders::kBasicFragment) &&
              I.ribbon.Build("ribbon", shaders::kRibbonVertex, shaders::kRibbonFragment);
    if (!ok) return false;
    glGenVertexArrays(1, &I.emptyVao);
    glGenBuffers(1, &I.instanceVbo);
    glGenVertexArrays(1, &I.basicVao);
    glGenBuffers(1, &I.basicVbo);
    glGenBuffers(1, &I.basicIbo);
    glBindVertexArray(I.basicVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.basicVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BasicVertex), reinterpret_cast<void*>(offsetof(BasicVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BasicVertex), reinterpret_cast<void*>(offsetof(BasicVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BasicVertex), reinterpret_cast<void*>(offsetof(BasicVertex, uv)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &I.whiteTex);
    glBindTexture(GL_TEXTURE_2D, I.whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl::CheckErrors("SceneRenderer::Init");
    return true;
}

void SceneRenderer::Shutdown() {
    Impl& I = *impl_;
    for (auto& [k, m] : I.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    I.meshes.clear();
    for (auto& [k, t] : I.textures)
        if (t.id) glDeleteTextures(1, &t.id);
    I.textures.clear();
    I.targets.clear();
    I.targetUsed.clear();
    if (I.shadowFbo) glDeleteFramebuffers(1, &I.shadowFbo);
    if (I.shadowTex) glDeleteTextures(1, &I.shadowTex);
    if (I.whiteTex) glDeleteTextures(1, &I.whiteTex);
    if (I.emptyVao) glDeleteVertexArrays(1, &I.emptyVao);
    if (I.basicVao) glDeleteVertexArrays(1, &I.basicVao);
    if (I.basicVbo) glDeleteBuffers(1, &I.basicVbo);
    if (I.basicIbo) glDeleteBuffers(1, &I.basicIbo);
    if (I.instanceVbo) glDeleteBuffers(1, &I.instanceVbo);
    I.shadowFbo = I.shadowTex = I.whiteTex = I.emptyVao = I.basicVao = I.basicVbo = I.basicIbo = I.instanceVbo = 0;
    I.basicCapacity = I.basicIndexCapacity = 0;
    I.timer.Release();
    for (auto& [target, sky] : I.skies)
        if (sky.query) glDeleteQueries(1, &sky.query);
    I.skies.clear();
    for (auto& variant : I.lit)
        if (variant) variant->Release();
    I.lit = {};
    I.litFrame = {};
    I.litInUse = nullptr;
    I.shadow.Release();
    I.sky.Release();
    I.basic.Release();
    I.ribbon.Release();
}

// ---------------------------------------------------------------------------------------------------
// GPU resources: meshes, the shadow map, instances, textures

GpuMesh* SceneRenderer::Impl::Upload(const std::shared_ptr<Mesh>& mesh, bool textured) {
    GpuMesh& g = meshes[mesh.get()];
    g.lastUsed = frame;
    if (g.owner.expired() && g.vao) {
        g.version = 0;  // the address is another mesh's now
        g.keepsUvs = false;
    }
    if (g.vao && g.version == mesh->version() && (!textured || g.keepsUvs)) return &g;
    g.owner = mesh;
    g.keepsUvs = g.keepsUvs || textured;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBindVertexArray(0);
    }
    const Mesh& m = *mesh;
    std::vector<glm::vec3> normals;
    const std::vector<glm::vec3>* n = &m.normals;
    if (m.normals.size() != m.positions.size()) {
        Mesh tmp;
        tmp.positions = m.positions;
        tmp.indices = m.indices;
        tmp.RecalculateNormals();
        normals = std::move(tmp.normals);
        n = &normals;
    }
    std::vector<Vertex> verts(m.positions.size());
    g.bounds = {};
    for (size_t i = 0; i < verts.size(); ++i) {
        verts[i].position = m.positions[i];
        verts[i].normal = (*n)[i];
        PackColor(verts[i].color, i < m.colors.size() ? m.colors[i] : glm::vec4(1.0f));
        verts[i].uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
        g.bounds.Encapsulate(m.positions[i]);
    }
    // Indices outside the vertex array would read past the buffer: drop those triangles.
    std::vector<uint32_t> idx;
    idx.reserve(m.indices.size());
    bool bad = false;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        if (m.indices[t] >= verts.size() || m.indices[t + 1] >= verts.size() || m.indices[t + 2] >= verts.size()) {
            bad = true;
            idx.insert(idx.end(), {0, 0, 0});
            continue;
        }
        idx.insert(idx.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});
    }
    if (bad) Log::Warning("mesh \"{}\": indices outside its {} vertices were dropped", m.name, verts.size());
    if (verts.empty()) idx.clear();
    g.flat = false;
    if (!idx.empty() && IsFaceted(m.positions, *n, idx)) {
        // Weld vertices that differ only by their normal; keep the result when it saves a third.
        std::unordered_map<WeldKey, uint32_t, WeldHash> seen;
        seen.reserve(verts.size());
        std::vector<Vertex> welded;
        std::vector<uint32_t> remap(verts.size());
        for (size_t i = 0; i < verts.size(); ++i) {
            WeldKey k{verts[i].position, {}, g.keepsUvs ? verts[i].uv : glm::vec2(0.0f)};
            std::memcpy(k.c, verts[i].color, 4);
            auto [it, fresh] = seen.emplace(k, static_cast<uint32_t>(welded.size()));
            if (fresh) welded.push_back(verts[i]);
            remap[i] = it->second;
        }
        if (welded.size() * 3 <= verts.size() * 2) {
            for (auto& i : idx) i = remap[i];
            verts = std::move(welded);
            g.flat = true;
        }
    }
    g.vertexCount = verts.size();
    // Large sub-meshes in cells (their triangles reordered cell by cell before the upload).
    g.cells.assign(static_cast<size_t>(m.subMeshCount()), {});
    for (int s = 0; s < m.subMeshCount(); ++s) {
        SubMesh sm = m.subMesh(s);
        const uint32_t end = std::min<uint32_t>(sm.indexStart + sm.indexCount, static_cast<uint32_t>(idx.size()));
        if (sm.indexStart >= end || (end - sm.indexStart) / 3 < kCellTriangles * 3) continue;
        g.cells[static_cast<size_t>(s)] = CutIntoCells(verts, idx, sm.indexStart, end - sm.indexStart);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    g.subMeshes.clear();
    for (int s = 0; s < m.subMeshCount(); ++s) {
        SubMesh sm = m.subMesh(s);
        uint32_t end = std::min<uint32_t>(sm.indexStart + sm.indexCount, static_cast<uint32_t>(idx.size()));
        sm.indexStart = std::min<uint32_t>(sm.indexStart, end);
        sm.indexCount = end - sm.indexStart;
        g.subMeshes.push_back(sm);
    }
    g.version = m.version();
    gl::CheckErrors("mesh upload");
    return &g;
}

void SceneRenderer::Impl::EnsureShadowMap(int size) {
    if (shadowTex && shadowSize == size) return;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowSize = size;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("shadow map target is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl::CheckErrors("shadow map");
}

void SceneRenderer::Impl::SetupInstanceAttributes(const GpuMesh& gpu, uint32_t instanceOffset) {
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t base = static_cast<size_t>(instanceOffset) * sizeof(InstanceData);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, model) + sizeof(glm::vec4) * c));
        glVertexAttribDivisor(4 + c, 1);
    }
    for (int c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(8 + c);
        glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, n0) + sizeof(glm::vec3) * c));
        glVertexAttribDivisor(8 + c, 1);
    }
}

void SceneRenderer::Impl::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = std::max<size_t>(instances.size(), 1) * sizeof(InstanceData);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);  // orphan
    }
    if (!instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)), instances.data());
}

// The basic vertex array bound with these vertices in its buffer (a fresh store each time: the last
// draw's may still be read).
void SceneRenderer::Impl::UploadBasic(const std::vector<BasicVertex>& verts) {
    glBindVertexArray(basicVao);
    glBindBuffer(GL_ARRAY_BUFFER, basicVbo);
    const size_t bytes = verts.size() * sizeof(BasicVertex);
    if (bytes > basicCapacity) basicCapacity = std::max(bytes, basicCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(basicCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
}

void SceneRenderer::Impl::DrawBasicIndexed(const std::vector<BasicVertex>& verts, const std::vector<uint32_t>& indices) {
    if (verts.empty() || indices.empty()) return;
    UploadBasic(verts);
    // The index buffer is bound to the vertex array while it is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, basicIbo);
    const size_t indexBytes = indices.size() * sizeof(uint32_t);
    basicIndexCapacity = std::max(indexBytes, basicIndexCapacity);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(basicIndexCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    ++RenderStats::drawCalls;
    RenderStats::triangles += static_cast<int>(indices.size() / 3);
    RenderStats::vertices += static_cast<int>(verts.size());
}

void SceneRenderer::Impl::DrawBasic(GLenum mode, const std::vector<BasicVertex>& verts) {
    if (verts.empty()) return;
    UploadBasic(verts);
    glDrawArrays(mode, 0, static_cast<GLsizei>(verts.size()));
    ++RenderStats::drawCalls;
}

GLuint SceneRenderer::Texture(const std::string& path) {
    auto sprite = Sprite::Load(path);
    return sprite ? Texture(*sprite) : 0;
}

GLuint SceneRenderer::Texture(const Sprite& sprite, bool limited) {
    Impl& I = *impl_;
    if (sprite.width <= 0 || sprite.height <= 0 ||
        sprite.pixels.size() < static_cast<size_t>(sprite.width) * sprite.height * 4)
        return 0;
    GpuTexture& t = I.textures[sprite.id];
    t.lastUsed = I.frame;
    if (!t.id || t.version != sprite.version()) {
        if (!t.id) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        std::vector<uint8_t> flipped(sprite.pixels.size());
        const size_t row = static_cast<size_t>(sprite.width) * 4;
        for (int y = 0; y < sprite.height; ++y)
            std::memcpy(flipped.data() + row * static_cast<size_t>(y),
                        sprite.pixels.data() + row * static_cast<size_t>(sprite.height - 1 - y), row);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite.width, sprite.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        t.version = sprite.version();
        ++textureGeneration_;
        t.limit = -1;
    }
    const int limit = limited ? QualitySettings::masterTextureLimit : 0;
    if (t.limit != limit) {
        t.limit = limit;
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::max(0, t.limit));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return t.id;
}

void SceneRenderer::SetWaterReflection(const GLuint (*views)[4]) {
    for (int i = 0; i < 4; ++i) impl_->reflection[i] = views ? (*views)[i] : 0;
}

gl::RenderTarget& SceneRenderer::TargetFor(const RenderTexture& rt) {
    auto& slot = impl_->targets[rt.id()];
    impl_->targetUsed[rt.id()] = impl_->frame;
    if (!slot) slot = std::make_unique<gl::RenderTarget>();
    slot->Ensure(rt.width(), rt.height(), rt.antiAliasing());
    return *slot;
}

void SceneRenderer::CollectGarbage() {
    Impl& I = *impl_;
    for (auto it = I.meshes.begin(); it != I.meshes.end();) {
        if (it->second.owner.expired() || I.frame - it->second.lastUsed > 600) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = I.meshes.erase(it);
        } else {
            ++it;
        }
    }
    // Render textures replaced by new ones (a change of render scale) free their targets.
    for (auto it = I.targets.begin(); it != I.targets.end();) {
        if (I.frame - I.targetUsed[it->first] > 120) {
            I.targetUsed.erase(it->first);
            it = I.targets.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = I.textures.begin(); it != I.textures.end();) {
        if (I.frame - it->second.lastUsed > 600) {
            glDeleteTextures(1, &it->second.id);
            it = I.textures.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Frame set-up: the sun and the lights, the shadow box

void SceneRenderer::Impl::PickLights(Frame& f) {
    Light* sun = RenderSettings::sun.Get();
    if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
    if (!sun) {
        float best = -1.0f;
        for (Light* l : Light::All())
            if (l->type == LightType::Directional && l->intensity > best) {
                best = l->intensity;
                sun = l;
            }
    }
    f.sun = sun;
    if (sun) {
        f.sunDir = -glm::normalize(sun->direction());
        f.sunColor = ToLinear(sun->color) * sun->intensity;
    }
    f.sunDir = glm::normalize(f.sunDir);
    // Ribbons and lit particles have no normal: the ambient light and the sun's height tint them.
    f.lineTint = f.ambient + f.sunColor * std::max(f.sunDir.y, 0.0f) * 0.8f;

    f.lights.clear();
    for (Light* l : Light::All()) {
        if (l == sun || l->intensity <= 0.0f) continue;
        LightPick p;
        glm::vec3 pos = l->transform().position();
        glm::vec3 dir = glm::normalize(l->direction());
        float type = l->type == LightType::Directional ? 0.0f : l->type == LightType::Point ? 1.0f : 2.0f;
        p.pos = glm::vec4(pos, std::max(l->range, 0.001f));
        p.color = glm::vec4(ToLinear(l->color) * l->intensity, type);
        p.spot = glm::vec4(dir, std::cos(glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f)));
        if (l->type == LightType::Directional) {
            p.score = 1e9f;
        } else {
            // Lights whose sphere is out of view do not count.
            Bounds b;
            b.Encapsulate(pos - glm::vec3(l->range));
            b.Encapsulate(pos + glm::vec3(l->range));
            if (!f.frustum.Visible(b)) continue;
            p.score = l->intensity * l->range / (1.0f + glm::length(pos - f.view.position));
        }
        f.lights.push_back(p);
    }
    std::sort(f.lights.begin(), f.lights.end(), [](const LightPick& a, const LightPick& b) { return a.score > b.score; });
    if (f.lights.size() > kMaxLights) f.lights.resize(kMaxLights);
}

void SceneRenderer::Impl::PlanShadows(Frame& f) {
    const RenderView& view = f.view;
    f.shadows = f.sun && f.sun->shadows != LightShadows::None && QualitySettings::shadowDistance > 0.0f &&
                QualitySettings::shadowResolution > 0 && f.sunColor != glm::vec3(0.0f);
    f.shadowFar = std::min(QualitySettings::shadowDistance, view.farClip);
    // The side edges of the view, for fitting the shadow box to what is seen.
    const glm::mat4 inv = glm::inverse(f.viewProj);
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        glm::vec4 n = inv * glm::vec4(corners[i], -1.0f, 1.0f), x = inv * glm::vec4(corners[i], 1.0f, 1.0f);
        const glm::vec3 a = glm::vec3(n) / n.w, b = glm::vec3(x) / x.w;
        f.edgeOrigin[i] = a;
        f.edgeDir[i] = glm::length(b - a) > 1e-6f ? glm::normalize(b - a) : view.forward;
    }
}

// The shadow box: a sphere around the visible part of the view up to the shadow distance, or nearer when
// nothing seen lies that far (`reach`, the depth of the farthest thing seen): the shadow map's texels are
// then spent on what is on the screen.
void SceneRenderer::Impl::FitShadows(Frame& f, float reach) {
    const RenderView& view = f.view;
    if (!f.shadows) return;
    float aspect = static_cast<float>(f.width) / std::max(f.height, 1);
    float n = view.nearClip;
    // A little beyond what is seen, in steps of a quarter octave: the box's size (and its texels) stays the
    // same while the camera moves a little, so that the shadows do not shimmer.
    const float wanted = std::max(reach * 1.05f + 1.0f - n, 1.0f);
    const float stepped = std::exp2(std::ceil(std::log2(wanted) * 4.0f) / 4.0f);
    f.shadowFit = std::clamp(n + stepped, n + 1.0f, std::max(f.shadowFar, n + 1.0f));
    float far = f.shadowFit;
    glm::vec3 center;
    if (view.orthographic) {
        // A box: its bounding sphere.
        const float hh = view.orthographicSize, hw = hh * aspect, hd = (far - n) * 0.5f;
        center = view.position + view.forward * (n + hd);
        f.shadowRadius = std::sqrt(hw * hw + hh * hh + hd * hd);
    } else {
        // The centre along the view axis that minimises the bounding sphere of the frustum slice.
        float tanHalf = std::tan(glm::radians(std::max(view.fieldOfView, 1.0f)) * 0.5f);
        float k = tanHalf * tanHalf * (1.0f + aspect * aspect);
        float zc = std::min(far, 0.5f * (far + n) * (1.0f + k));
        center = view.position + view.forward * zc;
        float rFar = std::sqrt((far - zc) * (far - zc) + far * far * k);
        float rNear = std::sqrt((zc - n) * (zc - n) + n * n * k);
        f.shadowRadius = std::max(rFar, rNear);
    }
    const float radius = f.shadowRadius;
    glm::vec3 up = std::abs(f.sunDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lv = glm::lookAt(center + f.sunDir * (radius + 300.0f), center, up);
    // Snap to whole texels so the shadows do not shimmer as the camera moves.
    int size = std::clamp(QualitySettings::shadowResolution, 256, 8192);
    float texel = 2.0f * radius / static_cast<float>(size);
    glm::vec4 o = lv * glm::vec4(center, 1.0f);
    glm::vec2 snapped = glm::floor(glm::vec2(o) / texel) * texel;
    lv = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(o), 0.0f)) * lv;
    glm::mat4 lp = glm::ortho(-radius, radius, -radius, radius, 1.0f, 2.0f * radius + 600.0f);
    f.lightViewProj = lp * lv;
    f.lightFrustum = FrustumOf(f.lightViewProj);
    EnsureShadowMap(size);
}

// ---------------------------------------------------------------------------------------------------
// Gathering: renderers to draw items, draw items to instanced batches

namespace {
// How much larger a sibling may be and still pull a part up to its level of detail.
constexpr float kLodSiblingReach = 1.5f;

// The middle one of a box's three sizes along the axes of the matrix that places it, scale included.
float Girth(const Bounds& local, const glm::mat4& model) {
    const glm::vec3 s = local.size() * glm::vec3(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                                 glm::length(glm::vec3(model[2])));
    return std::max(std::min(s.x, s.y), std::min(std::max(s.x, s.y), s.z));
}
}  // namespace

// Visible sub-meshes into the opaque and transparent lists (large ones cell by cell); then the shadow
// box is fitted to what is seen (FitShadows) and the casters in the sun's view of it are listed.
void SceneRenderer::Impl::GatherRenderers(Frame& f) {
    const RenderView& view = f.view;
    opaque.clear();
    transparent.clear();
    casters.clear();
    mayCast.clear();
    const auto& renderers = MeshRenderer::All();
    models.resize(renderers.size());
    const float lodTan = std::tan(glm::radians(std::clamp(view.fieldOfView, 1.0f, 170.0f)) * 0.5f);
    // Orthographic views see everything at the same size: the fraction of the screen height is fixed.
    const float orthoHeight = 2.0f * std::max(view.orthographicSize, 1e-3f);
    auto materialOf = [](const MeshRenderer& mr, int s) {
        const Material* mat = nullptr;
        if (!mr.materials.empty())
            mat = mr.materials[static_cast<size_t>(std::min(s, static_cast<int>(mr.materials.size()) - 1))].get();
        return mat ? mat : &DefaultMaterial();
    };
    float reach = 0.0f;  // the depth of the farthest thing seen
    f.seenFloor = std::numeric_limits<float>::max();
    // First the renderers in view (or casting a shadow into it), with how large each one with levels of
    // detail looks (the fraction of the screen height its box's diagonal, or its girth, takes), listed by
    // parent: a part takes the level that its slightly larger siblings need (up to kLodSiblingReach
    // times its own size), so that a band laid round a tower, a little wider, does not switch to a
    // coarser outline than the tower and vanish into it -- while the tower does not follow the much
    // wider foundation disc it stands on.
    seen.clear();
    lodGroups.clear();
    const size_t count = renderers.size();
    for (size_t r = 0; r < count; ++r) {
        // Each renderer, its filter and its transform lie apart in memory: what the renderers a few
        // steps ahead will read is asked for while this one is worked out (a big island's renderers
        // take about half the time so).
        if (r + 24 < count) __builtin_prefetch(renderers[r + 24]);
        if (r + 12 < count) renderers[r + 12]->PrefetchFilterAndTransform();
        if (r + 4 < count) renderers[r + 4]->PrefetchFilter();
        MeshRenderer* mr = renderers[r];
        MeshFilter* mf = mr->filter();
        if (!mf || !mf->mesh || mf->mesh->positions.empty()) continue;
        models[r] = mr->transform().localToWorldMatrix();
        // Out of view and casting no shadow into it: nothing more to work out (most of a big island's
        // renderers, and all of the other map's).
        const Bounds& local = mf->mesh->bounds();
        const Bounds b = local.empty ? Bounds{} : local.Transformed(models[r]);
        if (!b.empty && !(f.shadows && mr->castShadows) && !f.frustum.Visible(b)) continue;
        float fraction = -1.0f;
        const Transform* parent = nullptr;
        if (!mf->mesh->lods.empty() && !b.empty) {
            const float dist = std::max(glm::length(b.center() - view.position), 1e-3f);
            const float size = mf->mesh->lodByGirth ? Girth(local, models[r]) : glm::length(b.size());
            fraction = view.orthographic ? size / orthoHeight : size / (2.0f * dist * lodTan);
            if ((parent = mr->transform().parent())) lodGroups.push_back({parent, fraction});
        }
        seen.push_back({r, mf, parent, fraction});
    }
    std::sort(lodGroups.begin(), lodGroups.end());
    // The largest fraction among a part's siblings (itself included) up to kLodSiblingReach times its own.
    auto groupFraction = [&](const Transform* parent, float own) {
        auto it = std::upper_bound(lodGroups.begin(), lodGroups.end(), std::make_pair(parent, own * kLodSiblingReach));
        return it != lodGroups.begin() && (--it)->first == parent ? std::max(own, it->second) : own;
    };
    for (const Seen& one : seen) {
        const size_t r = one.index;
        MeshRenderer* mr = renderers[r];
        MeshFilter* mf = one.filter;
        const glm::mat4* model = &models[r];
        const bool mayShadow = f.shadows && mr->castShadows;
        bool textured = false;
        for (const auto& mat : mr->materials) textured = textured || (mat && !mat->texture.empty());
        const std::shared_ptr<Mesh>* mesh = &mf->mesh;
        if (one.fraction >= 0.0f) {
            // Level of detail by the size the object (with its siblings) appears on screen.
            const float fraction = one.parent ? groupFraction(one.parent, one.fraction) : one.fraction;
            for (const MeshLod& lod : (*mesh)->lods)
                if (lod.mesh && !lod.mesh->positions.empty() && fraction < lod.screenHeight) mesh = &lod.mesh;
        }
        GpuMesh* gpu = Upload(*mesh, textured);
        Bounds wb = gpu->bounds.Transformed(*model);
        const bool visible = f.frustum.Visible(wb);
        if (mayShadow) {
            // Shadows use the mesh's shadow level of detail (the simplest one unless it says otherwise):
            // finer parts are smaller than a shadow texel.
            GpuMesh* shadowGpu = gpu;
            if (const std::shared_ptr<Mesh>* lod = mf->mesh->shadowLevel(); lod && !(*lod)->positions.empty())
                shadowGpu = Upload(*lod, false);
            mayCast.push_back({mr, model, shadowGpu, wb});
        }
        if (!visible) continue;
        const int subs = static_cast<int>(gpu->subMeshes.size());
        for (int s = 0; s < subs; ++s) {
            const Material* mat = materialOf(*mr, s);
            const SubMesh& sm = gpu->subMeshes[static_cast<size_t>(s)];
            if (sm.indexCount == 0) continue;
            const bool water = mat->HasProperty("water");
            const bool isTransparent = mat->IsTransparent() || water;
            const uint64_t hash = isTransparent ? 0 : mat->Hash();
            auto add = [&](uint32_t start, uint32_t count, const Bounds& box) {
                const float dist = glm::length(box.center() - view.position);
                const float nearest =
                    glm::length(glm::max(glm::max(box.min - view.position, view.position - box.max), glm::vec3(0.0f)));
                DrawItem item{gpu,     mat,     hash, start, count, model, dist,
                              nearest, mr->receiveShadows, water, GroupOf(*mr, water), mat->renderQueue};
                (isTransparent ? transparent : opaque).push_back(item);
                reach = std::max(reach, f.Reach(box));
                f.seenFloor = std::min(f.seenFloor, box.min.y);
            };
            const auto& cells = gpu->cells[static_cast<size_t>(s)];
            if (cells.empty()) {
                add(sm.indexStart, sm.indexCount, wb);
                continue;
            }
            for (const MeshCell& cell : cells) {
                const Bounds box = cell.bounds.Transformed(*model);
                if (f.frustum.Visible(box)) add(cell.indexStart, cell.indexCount, box);
            }
        }
    }
    FitShadows(f, reach);
    if (!f.shadows) return;
    for (const Caster& c : mayCast) {
        if (!f.CastsIntoView(c.bounds)) continue;
        const int subs = static_cast<int>(c.gpu->subMeshes.size());
        for (int s = 0; s < subs; ++s) {
            const Material* mat = materialOf(*c.renderer, s);
            const SubMesh& sm = c.gpu->subMeshes[static_cast<size_t>(s)];
            if (sm.indexCount == 0 || mat->unlit || mat->IsTransparent() || mat->HasProperty("water")) continue;
            DrawItem item{c.gpu, mat, 0, sm.indexStart, sm.indexCount, c.model, 0.0f, 0.0f, true, false, PassGroup::Shadow};
            const auto& cells = c.gpu->cells[static_cast<size_t>(s)];
            if (cells.empty()) {
                casters.push_back(item);
                continue;
            }
            for (const MeshCell& cell : cells) {
                if (!f.CastsIntoView(cell.bounds.Transformed(*c.model))) continue;
                item.indexStart = cell.indexStart;
                item.indexCount = cell.indexCount;
                casters.push_back(item);
            }
        }
    }
}

void SceneRenderer::Impl::PushInstance(const glm::mat4& m) {
    glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
    instances.push_back({m, nm[0], nm[1], nm[2]});
}

// Instances: shadow casters first, then the opaque batches, then the transparent items (one each).
void SceneRenderer::Impl::BuildBatches() {
    instances.clear();
    batches.clear();
    casterBatches.clear();
    std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->doubleSided != b.material->doubleSided) return a.material->doubleSided < b.material->doubleSided;
        return a.gpu != b.gpu ? a.gpu < b.gpu : a.indexStart < b.indexStart;
    });
    for (size_t i = 0; i < casters.size();) {
        size_t j = i;
        Batch b{&casters[i], static_cast<uint32_t>(instances.size()), 0};
        while (j < casters.size() && casters[j].gpu == casters[i].gpu &&
               casters[j].material->doubleSided == casters[i].material->doubleSided &&
               casters[j].indexStart == casters[i].indexStart && casters[j].indexCount == casters[i].indexCount) {
            PushInstance(*casters[j].model);
            ++j;
        }
        b.instanceCount = static_cast<uint32_t>(j - i);
        casterBatches.push_back(b);
        i = j;
    }
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.renderQueue != b.renderQueue) return a.renderQueue < b.renderQueue;
        if (a.gpu != b.gpu) return a.gpu < b.gpu;
        if (a.indexStart != b.indexStart) return a.indexStart < b.indexStart;
        if (a.materialHash != b.materialHash) return a.materialHash < b.materialHash;
        if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
        return a.nearest < b.nearest;  // a batch's instances near to far: what they hide is not shaded
    });
    for (size_t i = 0; i < opaque.size();) {
        size_t j = i;
        Batch b{&opaque[i], static_cast<uint32_t>(instances.size()), 0};
        b.nearest = opaque[i].nearest;
        while (j < opaque.size() && SameBatch(opaque[i], opaque[j])) {
            PushInstance(*opaque[j].model);
            b.nearest = std::min(b.nearest, opaque[j].nearest);
            ++j;
        }
        b.instanceCount = static_cast<uint32_t>(j - i);
        batches.push_back(b);
        i = j;
    }
    // Near batches first, and the terrain after what stands on it (its box is nearer than the buildings
    // on it, but they hide much of it): hidden fragments fail the depth test before they are shaded.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        if (a.first->renderQueue != b.first->renderQueue) return a.first->renderQueue < b.first->renderQueue;
        const bool ta = a.first->group == PassGroup::Terrain, tb = b.first->group == PassGroup::Terrain;
        if (ta != tb) return tb;
        return a.nearest < b.nearest;
    });
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.renderQueue != b.renderQueue) return a.renderQueue < b.renderQueue;
        return a.distance > b.distance;
    });
    transparentBase = static_cast<uint32_t>(instances.size());
    for (const DrawItem& t : transparent) PushInstance(*t.model);
    UploadInstances();
}

// ---------------------------------------------------------------------------------------------------
// Passes

void SceneRenderer::Impl::ShadowPass(const Frame& f) {
    if (!f.shadows) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Only the faces turned to the sun cast (half the triangles to fill). The light's view has no
    // mirror, so front faces wind counter-clockwise there.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    shadow.Use();
    glUniformMatrix4fv(shadow.Loc("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(f.lightViewProj));
    timer.Switch(PassGroup::Shadow);
    for (const Batch& b : casterBatches) {
        if (b.first->material->doubleSided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        SetupInstanceAttributes(*b.first->gpu, b.instanceOffset);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.first->indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(b.first->indexStart) * 4),
                                static_cast<GLsizei>(b.instanceCount));
        ++RenderStats::shadowDrawCalls;
        if (timings) timings->triangles[static_cast<int>(PassGroup::Shadow)] += b.first->indexCount / 3 * b.instanceCount;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    gl::CheckErrors("shadow pass");
}

// The camera and the fog, shared by the lit, sky and basic programs.
void SceneRenderer::Impl::SetCommonUniforms(gl::Program& p, const Frame& f) {
    glUniform3fv(p.Loc("uCamPos"), 1, glm::value_ptr(f.view.position));
    glUniform1i(p.Loc("uFogMode"), f.fogMode);
    glUniform3fv(p.Loc("uFogParams"), 1, glm::value_ptr(f.fogParams));
    glUniform3fv(p.Loc("uFogColor"), 1, glm::value_ptr(f.fogColor));
}

// The lit variant with these features, built (and its texture units set) the first time it is asked for;
// nullptr, after logging why, when the driver refuses it.
gl::Program* SceneRenderer::Impl::LitVariant(uint32_t features) {
    std::unique_ptr<gl::Program>& slot = lit[features];
    if (slot) return slot->id() ? slot.get() : nullptr;
    std::string defines = "#version 330 core\n";
    std::string name = "lit";
    for (uint32_t bit = 0; bit < kLitFeatureCount; ++bit) {
        if (!(features & (1u << bit))) continue;
        defines += fmt::format("#define {}\n", kLitFeatureNames[bit]);
        name += fmt::format(" {}", kLitFeatureNames[bit]);
    }
    slot = std::make_unique<gl::Program>();
    if (!slot->Build(name.c_str(), (defines + shaders::kLitVertex).c_str(), (defines + shaders::kLitFragment).c_str()))
        return nullptr;
    slot->Use();
    glUniform1i(slot->Loc("uTex"), 0);
    glUniform1i(slot->Loc("uShadowMap"), 1);
    static const char* const kReflNames[4] = {"uRefl0", "uRefl1", "uRefl2", "uRefl3"};
    for (int i = 0; i < 4; ++i) glUniform1i(slot->Loc(kReflNames[i]), 2 + i);
    litFrame[features] = 0;
    return slot.get();
}

// A lit variant's camera, fog, sun, lights and shadow box for the frame (a uniform a variant leaves out
// has no location, and setting it does nothing).
void SceneRenderer::Impl::SetLitFrameUniforms(gl::Program& p, const Frame& f) {
    SetCommonUniforms(p, f);
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glUniform1f(p.Loc("uTime"), static_cast<float>(std::fmod(f.time, 10000.0)));
    glUniform3fv(p.Loc("uSunDir"), 1, glm::value_ptr(f.sunDir));
    glUniform3fv(p.Loc("uSunColor"), 1, glm::value_ptr(f.sunColor));
    glUniform3fv(p.Loc("uSkyAmbient"), 1, glm::value_ptr(f.ambient));
    glm::vec3 ground = f.ambient * glm::vec3(0.55f, 0.50f, 0.45f);
    glUniform3fv(p.Loc("uGroundAmbient"), 1, glm::value_ptr(ground));
    glUniform3fv(p.Loc("uHorizon"), 1, glm::value_ptr(f.horizon));
    if (f.shadows) {
        glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        glm::mat4 shadowMatrix = bias * f.lightViewProj;
        glUniformMatrix4fv(p.Loc("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        glUniform1f(p.Loc("uShadowTexel"), 2.0f * f.shadowRadius / static_cast<float>(shadowSize));
        glUniform1f(p.Loc("uShadowMapTexel"), 1.0f / static_cast<float>(shadowSize));
        glUniform1f(p.Loc("uShadowStrength"), f.sun ? std::clamp(f.sun->shadowStrength, 0.0f, 1.0f) : 0.0f);
        glUniform1f(p.Loc("uShadowDistance"), f.shadowFar);
    }
    glUniform1i(p.Loc("uLightCount"), static_cast<int>(f.lights.size()));
    static const char* const kLightPos[kMaxLights] = {"uLightPos[0]", "uLightPos[1]", "uLightPos[2]", "uLightPos[3]",
                                                      "uLightPos[4]", "uLightPos[5]", "uLightPos[6]", "uLightPos[7]"};
    static const char* const kLightColor[kMaxLights] = {"uLightColor[0]", "uLightColor[1]", "uLightColor[2]",
                                                        "uLightColor[3]", "uLightColor[4]", "uLightColor[5]",
                                                        "uLightColor[6]", "uLightColor[7]"};
    static const char* const kLightSpot[kMaxLights] = {"uLightSpot[0]", "uLightSpot[1]", "uLightSpot[2]", "uLightSpot[3]",
                                                       "uLightSpot[4]", "uLightSpot[5]", "uLightSpot[6]", "uLightSpot[7]"};
    for (size_t i = 0; i < f.lights.size(); ++i) {
        glUniform4fv(p.Loc(kLightPos[i]), 1, glm::value_ptr(f.lights[i].pos));
        glUniform4fv(p.Loc(kLightColor[i]), 1, glm::value_ptr(f.lights[i].color));
        glUniform4fv(p.Loc(kLightSpot[i]), 1, glm::value_ptr(f.lights[i].spot));
    }
}

// What a draw item needs of the lit program this frame.
uint32_t SceneRenderer::Impl::LitFeaturesOf(const DrawItem& item, bool textured) const {
    const Material& m = *item.material;
    const Frame& f = *frameInDraw;
    uint32_t features = textured ? kLitTextured : 0u;
    if (item.water) features |= kLitWater;
    if (m.unlit) return features | kLitUnlit;  // colour, texture and emission only (the waves still move)
    if (item.water) {
        if (reflection[0]) features |= kLitReflect;
    } else if (item.gpu->flat) {
        features |= kLitFlatNormals;
    }
    if (f.shadows && item.receiveShadows) features |= kLitShadowed;
    if (!f.lights.empty()) features |= kLitLights;
    return features;
}

// The item's lit variant in use, with the frame's uniforms; a variant the driver refuses falls back to
// the plainest one (the draw loses a feature rather than vanishing).
void SceneRenderer::Impl::UseLit(const DrawItem& item, bool textured) {
    const uint32_t features = LitFeaturesOf(item, textured);
    gl::Program* p = LitVariant(features);
    uint32_t used = features;
    if (!p) {
        used = 0;
        p = LitVariant(0);
    }
    if (p == litInUse) return;
    p->Use();
    litInUse = p;
    boundMaterial = nullptr;
    if (litFrame[used] != frame) {
        SetLitFrameUniforms(*p, *frameInDraw);
        litFrame[used] = frame;
    }
}

// Whether the sky of this frame can be left out: the last one drawn into the target showed no pixel, and
// the view looks the same way from the same height (moving sideways over the ground does not uncover the
// sky; turning or climbing may).
bool SceneRenderer::Impl::SkyStaysHidden(const Frame& f) {
    SkyState& sky = skies[f.targetFbo];
    if (sky.testing) {
        GLuint ready = 0;
        glGetQueryObjectuiv(sky.query, GL_QUERY_RESULT_AVAILABLE, &ready);
        if (ready) {
            GLuint any = 1;
            glGetQueryObjectuiv(sky.query, GL_QUERY_RESULT, &any);
            sky.hidden = any == 0;
            sky.testing = false;
        }
    }
    const bool sameView = glm::dot(f.view.forward, sky.forward) > 0.99999f &&
                          std::abs(f.view.position.y - sky.height) <= 0.01f * std::max(1.0f, std::abs(sky.height));
    if (sky.hidden && !sky.testing && sameView && sky.skipped < kSkyRetest) {
        ++sky.skipped;
        return true;
    }
    return false;
}

// Back to the target, cleared as the camera asks; the lit program gets the frame's light and shadows.
void SceneRenderer::Impl::BeginMainPass(const Frame& f) {
    const RenderView& view = f.view;
    glBindFramebuffer(GL_FRAMEBUFFER, f.targetFbo);
    glViewport(0, 0, f.width, f.height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    skySkipped = false;
    switch (view.clear) {
        case ClearMode::Sky:
            skySkipped = SkyStaysHidden(f);
            if (skySkipped) {
                // Where nothing is drawn the horizon's colour shows (nothing should be: the sky did not show).
                const glm::vec3 c = glm::pow(glm::max(f.horizon, glm::vec3(0.0f)), glm::vec3(1.0f / 2.2f));
                glClearColor(c.x, c.y, c.z, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            } else {
                glClear(GL_DEPTH_BUFFER_BIT);
            }
            break;
        case ClearMode::SolidColor:
            glClearColor(view.clearColor.x, view.clearColor.y, view.clearColor.z, view.clearColor.w);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case ClearMode::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
        case ClearMode::Nothing: break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // +Z forward: a front face winds clockwise on screen
    glDisable(GL_BLEND);

    // The shadow map and the probe's side views stay bound for the whole frame (units 1 … 5).
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, f.shadows ? shadowTex : 0);
    for (int i = 0; i < 4; ++i) {
        glActiveTexture(GL_TEXTURE2 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, reflection[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    frameInDraw = &f;
    litInUse = nullptr;
    boundMaterial = nullptr;
}

// The item's lit variant and its material uniforms; the colour, texture and sidedness only when the
// material (or the variant) changes.
void SceneRenderer::Impl::SetMaterial(const DrawItem& item) {
    const Material& m = *item.material;
    const GLuint tex = m.texture.empty() ? 0 : owner.Texture(m.texture);
    UseLit(item, tex != 0);
    if (boundMaterial == &m) return;
    boundMaterial = &m;
    gl::Program& p = *litInUse;
    glUniform3fv(p.Loc("uColorLinear"), 1, glm::value_ptr(ToLinear(glm::vec3(m.color))));
    glUniform1f(p.Loc("uAlpha"), m.color.w);
    glUniform3fv(p.Loc("uEmission"), 1, glm::value_ptr(ToLinear(m.emission)));
    glUniform1f(p.Loc("uWaveHeight"), item.water ? m.GetFloat("water", 0.0f) : 0.0f);
    glUniform4f(p.Loc("uTexST"), m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex);
    if (m.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
}

void SceneRenderer::Impl::DrawLit(const DrawItem& item, uint32_t instanceOffset, uint32_t count) {
    timer.Switch(item.group);
    if (timings) timings->triangles[static_cast<int>(item.group)] += item.indexCount / 3 * count;
    SetupInstanceAttributes(*item.gpu, instanceOffset);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(item.indexStart) * 4),
                            static_cast<GLsizei>(count));
    ++RenderStats::drawCalls;
    RenderStats::instances += static_cast<int>(count);
    RenderStats::triangles += static_cast<int>(item.indexCount / 3 * count);
    RenderStats::vertices += static_cast<int>(item.gpu->vertexCount * count);
}

// Opaque meshes (the terrain among them), one instanced draw per batch.
void SceneRenderer::Impl::OpaquePass() {
    // Sent off in parts: a software renderer rasterizes only what was flushed, so its threads start on
    // the first part while the rest is still being set up on this one (one flush at the end would leave
    // them idle until then).
    int64_t sent = 0;
    for (const Batch& b : batches) {
        SetMaterial(*b.first);
        DrawLit(*b.first, b.instanceOffset, b.instanceCount);
        sent += static_cast<int64_t>(b.first->indexCount / 3) * b.instanceCount;
        if (sent >= kFlushTriangles) {
            glFlush();
            sent = 0;
        }
    }
    gl::CheckErrors("opaque pass");
}

// The sky, behind everything drawn so far (where the depth buffer is still clear).
void SceneRenderer::Impl::SkyPass(const Frame& f) {
    if (f.view.clear != ClearMode::Sky || skySkipped) return;
    SkyState& state = skies[f.targetFbo];
    const bool test = !state.testing;
    if (test) {
        if (!state.query) glGenQueries(1, &state.query);
        glBeginQuery(GL_ANY_SAMPLES_PASSED, state.query);
    }
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    timer.Switch(PassGroup::Sky);
    sky.Use();
    SetCommonUniforms(sky, f);
    glm::mat4 inv = glm::inverse(f.viewProj);
    glUniformMatrix4fv(sky.Loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky.Loc("uTop"), 1, glm::value_ptr(ToLinear(RenderSettings::skyTopColor)));
    glUniform3fv(sky.Loc("uHorizon"), 1, glm::value_ptr(f.horizon));
    glUniform3fv(sky.Loc("uBottom"), 1, glm::value_ptr(ToLinear(RenderSettings::skyBottomColor)));
    glUniform3fv(sky.Loc("uSunDir"), 1, glm::value_ptr(f.sunDir));
    glUniform3fv(sky.Loc("uSunColor"), 1, glm::value_ptr(f.sunColor));
    glUniform1f(sky.Loc("uSkyFog"), RenderSettings::fog ? 1.0f - RenderSettings::FogFactor(f.view.farClip * 0.6f) : 0.0f);
    glUniform1f(sky.Loc("uSkyHaze"), std::clamp(RenderSettings::skyHaze, 0.0f, 1.0f));
    glUniform1f(sky.Loc("uStars"), std::clamp(RenderSettings::starVisibility, 0.0f, 1.0f));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++RenderStats::drawCalls;
    if (test) {
        glEndQuery(GL_ANY_SAMPLES_PASSED);
        state.testing = true;
    }
    state.forward = f.view.forward;
    state.height = f.view.position.y;
    state.skipped = 0;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Line renderers (the cables): camera-facing ribbons, the lit ones in one draw, then the unlit ones, each
// thinned to the points the eye can tell apart. Leaves alpha blending on.
void SceneRenderer::Impl::LinePass(const Frame& f) {
    std::vector<LineRenderer*> lines(LineRenderer::All().begin(), LineRenderer::All().end());
    std::stable_sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    timer.Switch(PassGroup::Cables);
    ribbon.Use();
    SetCommonUniforms(ribbon, f);
    glUniformMatrix4fv(ribbon.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (int k = 0; k < 2; ++k) {
        ribbonVerts[k].clear();
        ribbonIndices[k].clear();
    }
    for (LineRenderer* lr : lines) {
        std::vector<glm::vec3> pts = lr->WorldPoints();
        if (lr->loop && pts.size() > 2) pts.push_back(pts.front());
        if (pts.size() < 2) continue;
        // Out of view: no ribbon (its box grown by the widest half width).
        Bounds box;
        for (const glm::vec3& p : pts) box.Encapsulate(p);
        const float half = std::max(std::abs(lr->startWidth), std::abs(lr->endWidth)) * std::abs(lr->widthMultiplier) * 0.5f;
        box.Encapsulate(box.min - glm::vec3(half));
        box.Encapsulate(box.max + glm::vec3(half));
        if (!f.frustum.Visible(box)) continue;
        ++RenderStats::lines;
        glm::vec4 tint = lr->material ? lr->material->color : glm::vec4(1.0f);
        bool unlit = !lr->material || lr->material->unlit;
        if (pts.size() > 3) ThinPoints(pts, f.viewProj, glm::vec2(f.width, f.height) * 0.5f);
        AppendRibbon(*lr, pts, tint, f.view.position, ribbonVerts[unlit], ribbonIndices[unlit]);
    }
    for (bool unlit : {false, true}) {
        const std::vector<BasicVertex>& verts = ribbonVerts[unlit];
        const std::vector<uint32_t>& indices = ribbonIndices[unlit];
        if (verts.empty()) continue;
        glm::vec3 tint = unlit ? glm::vec3(1.0f) : f.lineTint;
        glUniform3fv(ribbon.Loc("uTint"), 1, glm::value_ptr(tint));
        if (timings) timings->triangles[static_cast<int>(PassGroup::Cables)] += static_cast<int64_t>(indices.size() / 3);
        DrawBasicIndexed(verts, indices);
    }
    gl::CheckErrors("lines");
}

// Transparent objects and the water, back to front.
void SceneRenderer::Impl::TransparentPass() {
    if (transparent.empty()) return;
    litInUse = nullptr;  // the line pass used the ribbon program
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (size_t i = 0; i < transparent.size(); ++i) {
        const DrawItem& t = transparent[i];
        SetMaterial(t);
        // Water writes depth so that what is behind its far waves does not show through.
        glDepthMask(t.water ? GL_TRUE : GL_FALSE);
        DrawLit(t, transparentBase + static_cast<uint32_t>(i), 1);
    }
    glDepthMask(GL_TRUE);
    gl::CheckErrors("transparent pass");
}

// Particle billboards, one draw per batch.
void SceneRenderer::Impl::ParticlePass(const Frame& f, const std::vector<BillboardBatch>& billboards) {
    if (billboards.empty()) return;
    const RenderView& view = f.view;
    timer.Switch(PassGroup::Particles);
    basic.Use();
    SetCommonUniforms(basic, f);
    glUniformMatrix4fv(basic.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glUniform1i(basic.Loc("uTex"), 0);
    glUniform1i(basic.Loc("uHasTex"), 0);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glm::vec3 camRight = glm::vec3(glm::inverse(view.view)[0]);
    glm::vec3 camUp = glm::vec3(glm::inverse(view.view)[1]);
    std::vector<BasicVertex> verts;
    for (const BillboardBatch& batch : billboards) {
        if (batch.items.empty()) continue;
        verts.clear();
        verts.reserve(batch.items.size() * 6);
        for (const Billboard& p : batch.items) AppendBillboard(p, batch.shape, view.position, camRight, camUp, verts);
        RenderStats::particles += static_cast<int>(batch.items.size());
        int shape = batch.shape == BillboardShape::SoftDisc ? 1
                    : batch.shape == BillboardShape::Streak ? 2
                    : batch.shape == BillboardShape::Square ? 3
                                                             : 4;
        glUniform1i(basic.Loc("uShape"), shape);
        glm::vec3 tint = batch.lit ? f.lineTint : glm::vec3(1.0f);
        glUniform3fv(basic.Loc("uTint"), 1, glm::value_ptr(tint));
        const bool additive = batch.blend == BillboardBlend::Additive;
        glUniform1i(basic.Loc("uAdditive"), additive ? 1 : 0);
        if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (timings) timings->triangles[static_cast<int>(PassGroup::Particles)] += static_cast<int64_t>(verts.size() / 3);
        DrawBasic(GL_TRIANGLES, verts);
    }
    glDepthMask(GL_TRUE);
    gl::CheckErrors("particles");
}

// The state the interface drawing starts from: no blending, no culling, depth writes on.
void SceneRenderer::Impl::EndFrame() {
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    gl::CheckErrors("SceneRenderer::Render");
}

// ---------------------------------------------------------------------------------------------------
// The frame

void SceneRenderer::Render(const RenderView& view, int width, int height, double time,
                           const std::vector<BillboardBatch>& billboards) {
    Impl& I = *impl_;
    ++I.frame;
    if (I.frame % 300 == 0) CollectGarbage();
    PassClock clock(profiling_);
    passTimings_ = {};
    I.timings = profiling_ ? &passTimings_ : nullptr;
    I.timer.Begin(profiling_);
    GLint targetFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &targetFbo);

    Frame f(view, width, height, time, static_cast<GLuint>(targetFbo));
    I.PickLights(f);       // the sun, and the strongest other lights in view
    I.PlanShadows(f);      // whether there are shadows, and how far
    I.GatherRenderers(f);  // visible sub-meshes; the shadow box fitted to them; its casters
    I.BuildBatches();      // instanced batches; every instance of the frame uploaded at once
    clock.Lap(passTimings_.gather);
    if (beforeDrawing_) {
        beforeDrawing_();
        clock.Skip();
    }

    I.ShadowPass(f);  // casters into the shadow map
    clock.Lap(passTimings_.shadow);
    I.BeginMainPass(f);  // the target, cleared; the lit program's camera, lights and shadows
    I.OpaquePass();
    clock.Lap(passTimings_.opaque);
    I.SkyPass(f);
    clock.Lap(passTimings_.sky);
    I.LinePass(f);
    clock.Lap(passTimings_.lines);
    I.TransparentPass();
    clock.Lap(passTimings_.transparent);
    I.ParticlePass(f, billboards);
    clock.Lap(passTimings_.particles);
    I.EndFrame();  // hand-off to the interface drawing
    I.timer.Collect(passTimings_.gpu);
    I.timings = nullptr;
}

}  // namespace engine::desktop
