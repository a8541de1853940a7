// Cameras: the view of the 3D scene, and projections between the world and the screen.
//
// Conventions (the renderer uses the same matrices): left-handed view space, the camera looks along its
// +Z (Transform::forward()), +Y up, +X right; clip space as OpenGL's (depth -1..1). Screen points are
// pixels with the origin at the bottom-left corner, y up (as Input). A camera renders to its target
// texture when it has one, else to the screen; pixelWidth/pixelHeight follow that target (unless the
// target is marked as filling the screen).
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Physics.h"  // Ray
#include "platform/Render.h"   // RenderTexture
#include "platform/ui/Rect.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
VI_ENUM_MEMBERS(CameraClearFlags, Skybox, SolidColor, Depth, Nothing);

class Camera : public Component {
    VI_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    float depth = 0.0f;             // cameras draw by increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    uint32_t cullingMask = 0xFFFFFFFFu;  // layers drawn
    std::shared_ptr<RenderTexture> targetTexture;
    // The target is shown over the whole screen (a full-screen raw image): screen points keep meaning
    // screen pixels, so pixelWidth/pixelHeight and the projections follow the screen, whatever the
    // target's resolution.
    bool targetFillsScreen = false;

    // The first enabled camera on an active object tagged "MainCamera", in hierarchy order; null if none.
    static Camera* main();
    // Enabled cameras on active objects, in the order they became live.
    static const std::vector<Camera*>& allCameras();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to view (camera at the origin looking along +Z), from the transform's position and rotation
    // (scale is ignored).
    glm::mat4 viewMatrix() const;
    // View to clip for an aspect ratio (width / height).
    glm::mat4 projectionMatrix(float aspectRatio) const;
    glm::mat4 projectionMatrix() const { return projectionMatrix(aspect()); }

    // x, y: pixels (bottom-left origin); z: distance in front of the camera along its forward axis in
    // world units (negative behind it).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // The ray from the near plane through a screen point (pixels, bottom-left origin); direction
    // normalised.
    Ray ScreenPointToRay(glm::vec2 screenPoint) const;
    // The world point at a screen point (x, y pixels) and a distance z in front of the camera.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screenPoint) const;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
