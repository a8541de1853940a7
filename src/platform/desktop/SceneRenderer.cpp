// The desktop 3D renderer: uploads meshes and textures, gathers the visible renderers into instanced
// batches and draws the frame pass by pass (Render at the end of the file is its outline). Its other
// files and shared records are listed in SceneRendererInternal.h.
//
// Sections:
//   Set-up and shutdown
//   The frame
#include "platform/desktop/SceneRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>

#include "platform/desktop/SceneRendererInternal.h"
#include "platform/desktop/Shaders.h"

namespace engine::desktop {

namespace {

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
