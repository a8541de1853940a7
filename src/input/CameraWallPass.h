// Keeps the camera at the zoom distance behind the pivot, but in front of any terrain, river or sea
// surface between them: a sphere swept from this object along the chosen local axis finds the nearest
// obstacle; the camera (the first child) jumps in front of it at once, and eases back out to the zoom
// distance once nothing is in the way.
//
// Rig: rig body -> pivot ("rot") -> this object -> camera ("cam").
#pragma once

#include <glm/glm.hpp>

#include "platform/GameObject.h"

class CameraWallPass : public engine::Component {
    VI_COMPONENT(CameraWallPass)
public:
    // Scene fields.
    float sphereRadius = 1.5f;          // radius of the obstacle sweep
    float maxDistance = 40.0f;          // the zoom distance: how far behind the pivot the camera wants to be
    float movementSmoothness = 8.0f;    // how fast the camera eases back out (per second)
    float directionMultiplier = -1.0f;  // sign of the sweep along the chosen axis
    float distanceFromWall = 1.0f;      // gap kept in front of an obstacle
    bool xAxis = false, yAxis = false, zAxis = true;  // the local axis the camera moves along (the last set wins)

    // Working values of the last frame.
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};
    float currentHitDistance = 0.0f;  // distance to the obstacle, or maxDistance without one
    glm::vec3 camDest{0.0f};          // the camera's wanted local position
    bool hit00 = false;               // an obstacle was in the way
    engine::Ref<engine::GameObject> cam;  // the camera: the first child, looked up at start

    // One frame's placement: the sweep, then the camera's move (at once when blocked, else eased by dt).
    void Place(float dt);
    // The axis the camera moves along (0 x, 1 y, 2 z): forward if zAxis, right if xAxis, up if yAxis, the
    // last of these that is set winning; forward when none is.
    int AxisIndex() const { return yAxis ? 1 : (xAxis ? 0 : 2); }
    // A new zoom distance. A camera resting at the old one moves with it at once, so that the view follows
    // the zoom exactly; one still easing out, or pulled in front of an obstacle, goes on from where it is.
    void SetZoomDistance(float distance);
    // The camera's present distance from this object along the axis (its local coordinate there).
    float CurrentDistance() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

private:
    engine::GameObject* Camera();
};
