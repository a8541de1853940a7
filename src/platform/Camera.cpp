/*
 * Keeps the shared list of live cameras and converts points between world space and pixels.
 * OnEnable and OnDisable maintain the list, main() and allCameras() read it, and an engine reset
 * empties it. WorldToScreenPoint goes through the view and projection matrices, while
 * ScreenPointToRay and ScreenToWorldPoint invert the same projection by hand from the field of
 * view or orthographic size, so a change to one side must be matched in the other.
 */
#include "platform/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Input.h"

namespace engine {

namespace {
std::vector<Camera*>& Live() {
    static auto* v = new std::vector<Camera*>();  // never destroyed, as the world
    return *v;
}

struct CameraReset final : EngineSystem {
    CameraReset() { Engine::RegisterSystem(this, 0); }
    void Reset() override { Live().clear(); }
};
CameraReset g_cameraReset;
}  // namespace

// With at most one tagged camera the first pass already has the answer and no hierarchy keys are
// built. With more, the lexicographically smallest key wins, rather than the order in which the
// cameras were enabled.
Camera* Camera::main() {
    Camera* found = nullptr;
    int count = 0;
    for (Camera* c : Live())
        if (c->CompareTag("MainCamera")) {
            if (!found) found = c;
            ++count;
        }
    if (count <= 1) return found;
    const std::vector<GameObject*> roots = AllRootObjects();
    std::vector<int> best;
    for (Camera* c : Live()) {
        if (!c->CompareTag("MainCamera")) continue;
        std::vector<int> k = HierarchyKey(c->gameObject(), roots);
        if (found == nullptr || best.empty() || k < best) {
            best = std::move(k);
            found = c;
        }
    }
    return found;
}

const std::vector<Camera*>& Camera::allCameras() { return Live(); }

int Camera::pixelWidth() const { return targetTexture && !targetFillsScreen ? targetTexture->width() : Screen::width(); }
int Camera::pixelHeight() const {
    return targetTexture && !targetFillsScreen ? targetTexture->height() : Screen::height();
}
float Camera::aspect() const {
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
    const glm::quat r = transform().rotation();
    const glm::vec3 p = transform().position();
    // The inverse of the camera's placement: the translation is undone first, then the rotation,
    // since the conjugate of a unit quaternion is its inverse.
    return glm::mat4_cast(glm::conjugate(r)) * glm::translate(glm::mat4(1.0f), -p);
}

glm::mat4 Camera::projectionMatrix(float a) const {
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * a;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * view;
    // In perspective a point in the camera's own plane has a w of 0. Keeping w at least 1e-12 from
    // zero, with its sign, avoids a division by zero.
    const float w = std::abs(clip.w) < 1e-12f ? (clip.w < 0.0f ? -1e-12f : 1e-12f) : clip.w;
    const glm::vec2 ndc(clip.x / w, clip.y / w);
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(pixelWidth()), (ndc.y + 1.0f) * 0.5f * static_cast<float>(pixelHeight()),
            view.z};
}

namespace {
// Pixels to -1..1: in a view 1280 pixels wide, x 0 gives -1, 640 gives 0 and 1280 gives 1. A size
// of 0 counts as 1, so that it cannot divide by zero.
glm::vec2 Ndc(const Camera& c, glm::vec2 p) {
    return {2.0f * p.x / static_cast<float>(std::max(1, c.pixelWidth())) - 1.0f,
            2.0f * p.y / static_cast<float>(std::max(1, c.pixelHeight())) - 1.0f};
}
}  // namespace

Ray Camera::ScreenPointToRay(glm::vec2 screenPoint) const {
    const glm::vec2 n = Ndc(*this, screenPoint);
    const glm::quat r = transform().rotation();
    const glm::vec3 p = transform().position();
    const float a = aspect();
    if (orthographic) {
        const glm::vec3 originView(n.x * orthographicSize * a, n.y * orthographicSize, nearClipPlane);
        return Ray(p + r * originView, r * glm::vec3(0.0f, 0.0f, 1.0f));
    }
    const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    const glm::vec3 dirView(n.x * t * a, n.y * t, 1.0f);
    // dirView has a z of 1, so scaling it by nearClipPlane puts the origin exactly on the near
    // plane.
    return Ray(p + r * (dirView * nearClipPlane), r * dirView);
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 s) const {
    const glm::vec2 n = Ndc(*this, glm::vec2(s));
    const glm::quat r = transform().rotation();
    const glm::vec3 p = transform().position();
    const float a = aspect();
    glm::vec3 v;
    if (orthographic) {
        v = glm::vec3(n.x * orthographicSize * a, n.y * orthographicSize, s.z);
    } else {
        const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        // The view widens with distance, so x and y scale with s.z; at z 0 every pixel maps to the
        // camera's position.
        v = glm::vec3(n.x * t * a * s.z, n.y * t * s.z, s.z);
    }
    return p + r * v;
}

void Camera::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v("depth", depth);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    // The visitor sees the mask as an int: 0xFFFFFFFF goes in as -1 and converts back to the same
    // bits.
    int mask = static_cast<int>(cullingMask);
    v("cullingMask", mask);
    cullingMask = static_cast<uint32_t>(mask);
}

void Camera::OnEnable() { Live().push_back(this); }
void Camera::OnDisable() { Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end()); }

VI_REGISTER_COMPONENT(Camera);

}  // namespace engine
