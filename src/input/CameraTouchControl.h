// The player's view: one camera rig that pans, turns and zooms.
//
// Rig: the rig object (this component and a kinematic body) -> its first child, the pivot "rot" (the point
// looked at, held a fixed height above the ground or sea below it; its Euler angles are the view's pitch
// and yaw) -> the pivot's first child with CameraWallPass (which holds the zoom distance and keeps the
// camera out of hills and water) -> its first child, the camera.
//
// Touch: one finger pans (the ground under it follows it) or, in rotate mode, turns; two fingers zoom
// about the point between them. Mouse and keys: the left button is the first touch; a right or middle
// drag turns; the wheel zooms toward the point under the pointer; W A S D and the arrow keys pan; Q and E
// turn. A pan keeps its speed for a moment after the finger lifts and slows at the rig body's drag.
// Bounds keep the pivot over the map's terrain. Nothing moves while forceNoMovement is set (a building held
// by the finger; the view moves freely through the rest of a placement). A press on the world closes the
// open window and the building panel.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input/CameraSettings.h"
#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "platform/Scenes.h"
#include "platform/SceneServices.h"

namespace engine {
class Button;
class Camera;
class Image;
class Rigidbody;
}  // namespace engine

class CameraWallPass;
class TapOnObject;
class WindowManager;

class CameraTouchControl : public engine::Component {
    VI_COMPONENT(CameraTouchControl)
public:
    static constexpr float kPivotHeight = 20.0f;  // the pivot's height above the ground or sea
    // The pivot's pitch range (degrees). The wall pass under it is turned to look straight down, so the view
    // looks 90 + pitch degrees below the horizon: -90 level, -10 eighty degrees down.
    static constexpr float kMinPitch = -90.0f;
    static constexpr float kMaxPitch = -10.0f;

    // Scene fields (the speeds and the zoom range are the defaults of the stored settings).
    engine::Ref<WindowManager> windowManager;  // looked up at start when unset
    engine::Ref<TapOnObject> tapWindow;        // looked up at start when unset
    float maxCameraDistance = 500.0f;  // farthest zoom distance
    float minCameraDistance = 150.0f;  // nearest zoom distance
    float zoomSpeed = 1.0f;            // 1: a pinch scales the distance as the fingers' spread; the wheel 15 % a step
    float moveSpeed = 1.0f;            // 1: the ground under the finger follows it
    float rotationSpeed = 0.25f;       // degrees per pixel of a turning drag
    float keySpeed = 1.2f;             // key pan speed in zoom distances per second
    float keyRotationSpeed = 90.0f;    // degrees per second of Q / E
    float startDistance = 40.0f;       // the zoom distance at start
    float boundsMargin = 0.0f;         // how far past the terrain's edges the pivot may go (negative: inside)
    bool invertPan = false;            // a drag moves the camera instead of the ground
    bool invertRotate = false;         // turning drags reversed
    bool invertZoom = false;           // the wheel zooms the other way
    engine::Ref<engine::Button> modeButton;  // the rotate-mode button (ChangeMode is added to its clicks)
    // Where the mode button stands while a side panel is open: left of it (20 + 360 units from the right
    // edge, and a gap).
    static constexpr float kModeButtonBesidePanelX = -392.0f;
    engine::Ref<engine::Image> buttonImage;  // its icon
    std::string rotateSprite = "UI/Skin/Rotate";
    std::string moveSprite = "UI/Skin/Move";

    // Class-wide switches: other parts freeze the camera (placement while a building is grabbed).
    static bool forceNoMovement;
    static bool CanMoveCamera;  // the camera may pan and turn this frame

    // Run-time state.
    bool rotateMode = false;
    engine::Ref<engine::GameObject> cam, rot;    // the camera and the pivot
    engine::Ref<engine::Rigidbody> movementRb;  // the rig's body
    engine::Ref<CameraWallPass> camWallPass;     // holds the zoom distance (maxDistance)
    glm::vec2 mouseDelta{0.0f};                  // the pointer's last position
    glm::vec3 velocity{0.0f};                    // the rig's coasting speed (world units per second)
    float yaw = 0.0f, pitch = -40.0f;            // the pivot's angles
    float zoomTarget = 40.0f;                    // where the wheel is taking the zoom distance
    glm::vec3 zoomAnchor{0.0f};                  // the ground point the wheel zooms toward
    glm::vec2 zoomPointer{0.0f};                 // and where it stays on the screen
    float groundHeight = 0.0f;                   // the ground or sea height under the pivot

    // The rotate-mode button.
    void ChangeMode();
    // The stored settings (defaults: the scene's values) applied to the fields above.
    void ApplySettings();
    CameraSettings CurrentSettings() const;
    // Looks at the spot of that map (its position: the ground point in the middle of the view; its
    // rotation: the pivot's angles) from the start zoom, with the rig at rest. Map travel calls it;
    // start-up does it for the current map. Each map scene keeps its spot: its root named "CameraSpot".
    void PlaceForMap(int mapIndex);
    static engine::GameObject* MapSpot(int mapIndex);

    // Puts the rig over (x, z) at once: no coasting, the pivot at its height, the camera at the zoom
    // distance (or in front of what is in the way).
    void JumpTo(glm::vec2 xz);

    // The zoom distance (the wall pass's maxDistance) and the camera's present distance behind the pivot.
    float Zoom() const;
    float CameraDistance() const;
    void SetZoom(float distance);
    // Eases the zoom distance toward `distance` about the middle of the screen, as the wheel eases (the
    // player's own zoom or a held building takes over); Zooming() while it is on its way.
    void EaseZoomTo(float distance);
    bool Zooming() const { return zooming_; }
    glm::vec3 RigPosition() const { return transform().position(); }
    // Where the ray through a screen point meets the ground plane under the pivot (capped far away for rays
    // at or above the horizon).
    glm::vec3 GroundPoint(glm::vec2 screenPoint) const;

    // Internal steps (public for tests and benchmarks).
    void AlturaEixoRotacao(float dt);  // the pivot's height
    void movecamera(glm::vec2 from, glm::vec2 to, float dt);  // a one-finger pan between two screen points
    void rotatecamera(glm::vec2 delta);                        // a turn by a pointer movement in pixels
    void ApplyPose();                                          // yaw and pitch onto the pivot

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    // The scene's camera rig (engine::SceneService<CameraTouchControl>) while enabled; while enabled it
    // also takes the map's bounds again whenever a scene is loaded or unloaded.
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    static void ResetStatics();

private:
    glm::vec2 modeButtonHome_{0.0f};  // the mode button's place in the scene
    bool modeButtonHomeKnown_ = false;
    engine::Camera* CameraComponent() const;
    void FindRig();
    void Controls(float dt);  // one frame of the player's touches, buttons, wheel and keys
    void FindBounds();
    // The zoom distance becomes newDistance (clamped to the range), and the rig slides so that the ground
    // point anchor shows at screenPoint (a zoom toward the pointer, or a pinch's zoom and pan in one).
    void ZoomAbout(float newDistance, glm::vec3 anchor, glm::vec2 screenPoint);
    void ClampToBounds();
    bool StartedOnInterface(int fingerId) const;

    std::vector<int> interfaceFingers_;           // fingers that went down on the interface
    int panFinger_ = -1;                          // the finger panning, -1 when none
    glm::vec3 panVelocity_{0.0f};                 // smoothed speed of the finger's pan
    bool mouseTurning_ = false;                   // a right or middle drag that began on the world
    bool zooming_ = false;                        // the wheel's zoom is easing toward zoomTarget
    engine::Ref<engine::GameObject> boundsOf_;    // the terrain the bounds were taken from
    glm::vec2 boundsMin_{-1e9f}, boundsMax_{1e9f};
    bool boundsSearched_ = false;                 // since the latest scene change
    engine::SceneSubscription scenes_;
    std::optional<CameraSettings> sceneDefaults_;  // the scene's values, the defaults of the stored ones
};
