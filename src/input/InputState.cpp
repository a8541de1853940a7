// The input's part of the console's `state` JSON:
//   "camera": the camera rig, or null without one:
//     "position"  [x, y, z] of the rig (the pivot stands above it, over the ground)
//     "rotationY" the view's heading in degrees (the pivot's yaw)
//     "pitch"     the pivot's pitch in degrees (-80 low over the ground .. 0 straight down)
//     "zoom"      the zoom distance: how far behind the pivot the camera wants to be
//     "distance"  how far behind the pivot it is now (nearer while a hill or the water is in the way)
//     "height"    the pivot's height
//     "mode"      "move" or "rotate": what one finger does
//     "frozen"    true while nothing may move it (a building being placed)
#include <cmath>

#include "core/GameManagerClasses.h"
#include "core/GameState.h"
#include "input/CameraTouchControl.h"
#include "input/InputRegistration.h"

namespace {

float Round(float v, float step = 0.01f) { return std::round(v / step) * step; }

nlohmann::json CameraState() {
    const CameraTouchControl* c = engine::FindObjectOfType<CameraTouchControl>();
    if (!c) return nullptr;
    const glm::vec3 p = c->RigPosition();
    const engine::GameObject* pivot = c->rot.Get();
    return {
        {"position", {Round(p.x), Round(p.y), Round(p.z)}},
        {"rotationY", Round(c->yaw)},
        {"pitch", Round(c->pitch)},
        {"zoom", Round(c->Zoom())},
        {"distance", Round(c->CameraDistance())},
        {"height", pivot ? Round(pivot->transform().position().y) : 0.0f},
        {"mode", c->rotateMode ? "rotate" : "move"},
        {"frozen", CameraTouchControl::forceNoMovement || GameManagerClasses::IsPlacingObject()},
    };
}

}  // namespace

void RegisterInputState() { GameState::RegisterSection("camera", CameraState); }
