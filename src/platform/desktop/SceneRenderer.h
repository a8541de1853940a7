// The 3D renderer of the desktop backend: draws the render model (mesh renderers, line renderers,
// lights, render settings) and particle billboards into the bound framebuffer.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Render.h"
#include "platform/Sprites.h"
#include "platform/desktop/Gl.h"

namespace engine::desktop {

enum class ClearMode { Sky, SolidColor, DepthOnly, Nothing };

// What one camera sees.
struct RenderView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float fieldOfView = 60.0f;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height
    ClearMode clear = ClearMode::Sky;
    glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// Particles handed to the renderer for one frame: camera-facing quads, optionally stretched along a
// direction (rain streaks).
enum class BillboardShape { SoftDisc = 0, Streak = 1, Square = 2, Star = 3 };
enum class BillboardBlend { Alpha = 0, Additive = 1 };
struct Billboard {
    glm::vec3 position;
    float size;
    glm::vec4 color;
    glm::vec3 stretch{0.0f};  // world vector: the quad spans position ± stretch/2 along it
    float rotation = 0.0f;    // radians
};
struct BillboardBatch {
    BillboardShape shape = BillboardShape::SoftDisc;
    BillboardBlend blend = BillboardBlend::Alpha;
    bool lit = true;  // tinted by the ambient and sun light (smoke), or not (fire, stars)
    std::vector<Billboard> items;
};

// What the GPU timings of a frame are split into. The shadow group's query stays open until the first
// lit draw, so it holds the clear of the frame's target as well.
enum class PassGroup : uint8_t { Shadow, Terrain, Buildings, Scenery, Water, Cables, Particles, Sky, Count };
constexpr int kPassGroups = static_cast<int>(PassGroup::Count);
const char* PassGroupName(PassGroup g);

// The last Render, only when profiling. The CPU laps are milliseconds of wall time, each pass ending
// with glFinish (on a software renderer they include the vertex work done when drawing is issued);
// the GPU figures are GL timer queries around each group's drawing, and the triangles those draws sent.
struct PassTimings {
    double gather = 0, shadow = 0, opaque = 0, sky = 0, lines = 0, transparent = 0, particles = 0;
    double gpu[kPassGroups] = {};
    int64_t triangles[kPassGroups] = {};
};

class SceneRenderer {
public:
    void SetProfiling(bool on) { profiling_ = on; }
    const PassTimings& passTimings() const { return passTimings_; }

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current GL 3.3 core context. False (logged) when a shader does not build.
    bool Init();
    void Shutdown();

    // Draws the scene into the bound framebuffer (viewport 0, 0, width, height). `time` drives the
    // water; billboards are drawn with the transparent objects' pass.
    void Render(const RenderView& view, int width, int height, double time,
                const std::vector<BillboardBatch>& billboards = {});
    // Called by each Render once its renderers are gathered, right before it draws anything: the
    // window's last picture can be put on the screen there while the next is still being worked out.
    void SetBeforeDrawing(std::function<void()> hook) { beforeDrawing_ = std::move(hook); }

    // A GL texture for a sprite resource path (Sprites.h; 0 when missing).
    GLuint Texture(const std::string& path);
    // The GL texture of a sprite: uploaded once per sprite id, again when its version moves on. Rows are
    // stored bottom row first, so v = 0 is the bottom of the picture.
    GLuint Texture(const Sprite& sprite) { return Texture(sprite, true); }
    // limited: the texture quality limit (QualitySettings::masterTextureLimit) applies; the interface's
    // pictures are drawn at full resolution whatever the limit.
    GLuint Texture(const Sprite& sprite, bool limited);
    // Moves on whenever a texture's pixels are uploaded (cached pictures that use textures compare it).
    uint64_t textureGeneration() const { return textureGeneration_; }
    // Forgets meshes and textures nobody uses any more.
    void CollectGarbage();

    // The reflection probe's four side views for the water (looking +Z, +X, −Z, −X from the probe, 90°
    // each), or none (null): the water then reflects the sky's horizon colour.
    void SetWaterReflection(const GLuint (*views)[4]);

    // Renders and resolves into an off-screen target for a RenderTexture.
    gl::RenderTarget& TargetFor(const RenderTexture& rt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool profiling_ = false;
    std::function<void()> beforeDrawing_;
    uint64_t textureGeneration_ = 0;
    PassTimings passTimings_;
};

// The view of a camera placed by a transform matrix (world from camera), perspective.
RenderView MakePerspectiveView(const glm::mat4& cameraToWorld, float fovY, float aspect, float nearClip, float farClip);

}  // namespace engine::desktop
