/*
 * Works out each frame how far along one local axis the camera child may sit, and moves it there.
 * The work runs in LateUpdate, after the frame's Update calls, so the sweep starts from the pose
 * they left. Place leaves its result in hit00 and the camera's local position; SetZoomDistance
 * reads both between frames to decide whether the camera may follow a new zoom at once.
 */
#include "input/CameraWallPass.h"

#include <algorithm>
#include <cmath>

#include "platform/Physics.h"
#include "platform/Time.h"

namespace {

// Hits on objects without one of these tags never pull the camera in.
bool IsObstacle(const engine::GameObject* go) {
    return go && (go->CompareTag("Terrain") || go->CompareTag("River") || go->CompareTag("Ocean"));
}

}  // namespace

engine::GameObject* CameraWallPass::Camera() {
    if (engine::GameObject* c = cam.Get()) return c;
    if (transform().childCount() == 0) return nullptr;
    cam = transform().GetChild(0)->gameObject();
    return cam.Get();
}

void CameraWallPass::Start() { Camera(); }

// Multiplying by the sign undoes the one applied on placement: local -39 with multiplier -1 gives
// 39. Reads only the cached camera, so it returns 0 until Camera() has found one.
float CameraWallPass::CurrentDistance() const {
    const engine::GameObject* c = cam.Get();
    if (!c) return 0.0f;
    const int axis = AxisIndex();
    return c->transform().localPosition()[axis] * directionMultiplier;
}

void CameraWallPass::SetZoomDistance(float distance) {
    engine::GameObject* camera = Camera();
    const int axis = AxisIndex();
    const float own = transform().localPosition()[axis];
    // Must use the old maxDistance, hence the assignment at the end. With zoom 40, gap 1 and own
    // offset 0 the camera rests at 39; a change to 50 puts it at 49.
    const float resting = std::max(maxDistance - distanceFromWall - own, 0.0f);
    if (camera && !hit00 && std::fabs(CurrentDistance() - resting) < 0.05f) {
        glm::vec3 local = camera->transform().localPosition();
        local[axis] = std::max(distance - distanceFromWall - own, 0.0f) * directionMultiplier;
        camera->transform().SetLocalPosition(local);
    }
    maxDistance = distance;
}

void CameraWallPass::Place(float dt) {
    engine::GameObject* camera = Camera();
    if (!camera) return;
    const engine::Transform& self = transform();
    const int axis = AxisIndex();
    origin = self.position();
    direction = (axis == 2 ? self.forward() : axis == 0 ? self.right() : self.up()) * directionMultiplier;

    const float reach = std::max(maxDistance, 0.0f);
    hit00 = false;
    currentHitDistance = reach;
    if (reach > 0.0f) {
        for (const engine::RaycastHit& hit :
             engine::Physics::SphereCastAll(engine::Ray(origin, direction), sphereRadius, reach, engine::Physics::AllLayers, false)) {
            // Hits come in no assumed order, so the nearest obstacle is kept.
            if (!IsObstacle(hit.gameObject()) || hit.distance >= currentHitDistance) continue;
            currentHitDistance = hit.distance;
            hit00 = true;
        }
    }

    engine::Transform& c = camera->transform();
    // Starts from the present position so the other two coordinates stay unchanged.
    camDest = c.localPosition();
    // Never in front of the pivot, however close the obstacle.
    camDest[axis] = std::max(currentHitDistance - distanceFromWall - self.localPosition()[axis], 0.0f) * directionMultiplier;
    if (hit00) {
        c.SetLocalPosition(camDest);
    } else {
        // Eased back out, never past the wanted spot (a long frame would overshoot a plain lerp).
        const float t = std::clamp(dt * movementSmoothness, 0.0f, 1.0f);
        c.SetLocalPosition(c.localPosition() + (camDest - c.localPosition()) * t);
    }
}

void CameraWallPass::LateUpdate() { Place(engine::Time::deltaTime()); }

void CameraWallPass::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("sphereRadius", sphereRadius);
    v("maxDistance", maxDistance);
    v("movementSmoothness", movementSmoothness);
    v("directionMultiplier", directionMultiplier);
    v("distanceFromWall", distanceFromWall);
    v("xAxis", xAxis);
    v("yAxis", yAxis);
    v("zAxis", zAxis);
    v("cam", cam);
}
