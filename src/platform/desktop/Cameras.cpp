/*
 * Converts the scene's cameras into depth-sorted render passes and its particle systems into
 * world-space billboard batches. CollectCameraPasses picks each camera's target and calls ViewOf
 * with that target's size, while CollectParticles works independently of the cameras. Nothing is
 * drawn here; the results are plain data for the caller. The screen render scale is only stored
 * here and does not affect the pass sizes.
 */
#include "platform/desktop/Cameras.h"

#include <algorithm>

#include "platform/Camera.h"
#include "platform/Particles.h"

namespace engine::desktop {

namespace {
float g_screenScale = 1.0f;
}

float ScreenRenderScale() { return g_screenScale; }
void SetScreenRenderScale(float scale) { g_screenScale = scale; }

RenderView ViewOf(const Camera& cam, int width, int height) {
    RenderView v;
    // Both sides are at least 1, so a zero height cannot divide by zero.
    const float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
    v.view = cam.viewMatrix();
    v.projection = cam.projectionMatrix(aspect);
    v.position = cam.transform().position();
    v.forward = glm::normalize(cam.transform().forward());
    v.nearClip = cam.nearClipPlane;
    v.farClip = cam.farClipPlane;
    v.fieldOfView = cam.fieldOfView;
    v.orthographic = cam.orthographic;
    v.orthographicSize = cam.orthographicSize;
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox: v.clear = ClearMode::Sky; break;
        case CameraClearFlags::SolidColor: v.clear = ClearMode::SolidColor; break;
        case CameraClearFlags::Depth: v.clear = ClearMode::DepthOnly; break;
        case CameraClearFlags::Nothing: v.clear = ClearMode::Nothing; break;
    }
    v.clearColor = cam.backgroundColor;
    return v;
}

std::vector<CameraPass> CollectCameraPasses(int width, int height) {
    std::vector<CameraPass> passes;
    for (Camera* cam : Camera::allCameras()) {
        if (!cam->isActiveAndEnabled()) continue;
        CameraPass p;
        // A plain pointer that does not keep the texture alive; the pass must not outlive it.
        p.target = cam->targetTexture.get();
        // The aspect ratio follows the target: a 256 × 256 texture gives 1 whatever the screen's
        // shape.
        const int w = p.target ? p.target->width() : width, h = p.target ? p.target->height() : height;
        p.view = ViewOf(*cam, w, h);
        p.depth = cam->depth;
        passes.push_back(p);
    }
    // The stable sort keeps cameras of equal depth in the order allCameras gives.
    std::stable_sort(passes.begin(), passes.end(), [](const CameraPass& a, const CameraPass& b) { return a.depth < b.depth; });
    return passes;
}

std::vector<BillboardBatch> CollectParticles() {
    std::vector<BillboardBatch> out;
    for (ParticleSystem* ps : ParticleSystem::All()) {
        if (ps->particleCount() == 0) continue;
        const Material* m = ps->material.get();
        BillboardBatch b;
        // Adding 0.5 rounds to the nearest whole number, so 1.9 selects 2. Values without a shape
        // of their own become the soft disc.
        int shape = m ? static_cast<int>(m->GetFloat("particleShape", 0.0f) + 0.5f) : 0;
        b.shape = shape == 1 ? BillboardShape::Streak : shape == 2 ? BillboardShape::Square
                  : shape == 3 ? BillboardShape::Star : BillboardShape::SoftDisc;
        b.blend = m && m->GetFloat("additive", 0.0f) > 0.5f ? BillboardBlend::Additive : BillboardBlend::Alpha;
        // Particles without a material are lit.
        b.lit = !(m && (m->unlit || m->GetFloat("unlitParticles", 0.0f) > 0.5f));
        const float streak = m ? m->GetFloat("streakLength", 0.05f) : 0.05f;
        const glm::vec4 tint = m ? m->color : glm::vec4(1.0f);
        const glm::mat4 toWorld = ps->particleToWorld();
        // Dropping the translation leaves a matrix fit for directions such as velocity.
        const glm::mat3 dirToWorld(toWorld);
        b.items.reserve(ps->particles().size());
        for (const Particle& p : ps->particles()) {
            Billboard bb;
            bb.position = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
            bb.size = p.size;
            bb.color = p.color * tint;
            // A world velocity of 4 units per second with a streak length of 0.05 s gives a
            // stretch of 0.2 units.
            bb.stretch = b.shape == BillboardShape::Streak ? dirToWorld * p.velocity * streak : glm::vec3(0.0f);
            b.items.push_back(bb);
        }
        out.push_back(std::move(b));
    }
    return out;
}

}  // namespace engine::desktop
