// What the frame draws: the cameras of the scene as render views (with their targets), and the live
// particle systems as billboard batches.
#pragma once

#include <vector>

#include "platform/Render.h"
#include "platform/desktop/SceneRenderer.h"

namespace engine {
class Camera;
}

namespace engine::desktop {

struct CameraPass {
    RenderView view;
    RenderTexture* target = nullptr;  // null: the screen
    float depth = 0.0f;               // passes are drawn by increasing depth
};

// The view of a camera for a target of width × height pixels.
RenderView ViewOf(const Camera& camera, int width, int height);
// Every enabled camera, by depth; views for a screen of width × height pixels (targets: their size).
std::vector<CameraPass> CollectCameraPasses(int width, int height);
// The resolution factor of the screen's scene image (1: full size).
float ScreenRenderScale();
void SetScreenRenderScale(float scale);

// Billboards of every live particle system. Material properties read: "particleShape" (0 soft disc,
// 1 streak along the velocity, 2 square, 3 star), "additive" (1: additive blending), "unlitParticles"
// (1: not tinted by the light), "streakLength" (seconds of velocity a streak spans, default 0.05).
std::vector<BillboardBatch> CollectParticles();

}  // namespace engine::desktop
