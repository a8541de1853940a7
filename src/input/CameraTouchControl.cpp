#include "input/CameraTouchControl.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "input/CameraWallPass.h"
#include "input/TapOnObject.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Sprites.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/WindowManager.h"

namespace {

constexpr float kWheelStep = 1.15f;       // one wheel step zooms by 15 % (times the zoom speed)
constexpr float kWheelEase = 12.0f;       // the wheel's zoom eases at this rate per second
constexpr float kKeyEase = 10.0f;         // key pans reach their speed at this rate per second
constexpr float kDefaultDrag = 4.0f;      // coasting slows at this rate without a rig body
constexpr float kStopSpeed = 0.05f;       // slower than this, coasting stops
constexpr float kPanSmoothing = 0.45f;    // weight of the newest frame in the finger's speed
constexpr float kMaxCoastPerZoom = 4.0f;  // coasting speed cap, in zoom distances per second
constexpr float kMaxPanPerScreen = 3.0f;  // pan cap: zoom distances per screen height of drag

bool IsGround(const engine::GameObject* go) { return go && (go->CompareTag("Terrain") || go->CompareTag("Ocean")); }

float Horizontal(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

bool CameraTouchControl::forceNoMovement = false;
bool CameraTouchControl::CanMoveCamera = true;

void CameraTouchControl::ResetStatics() {
    forceNoMovement = false;
    CanMoveCamera = true;
}

// ---------------------------------------------------------------------------------------------------
// Set-up

void CameraTouchControl::FindRig() {
    if (!rot && transform().childCount() > 0) rot = transform().GetChild(0)->gameObject();
    if (!camWallPass)
        if (engine::GameObject* pivot = rot.Get())
            camWallPass = pivot->GetComponentInChildren<CameraWallPass>(true);
    if (!cam)
        if (CameraWallPass* pass = camWallPass.Get())
            if (pass->transform().childCount() > 0) cam = pass->transform().GetChild(0)->gameObject();
    if (!movementRb) movementRb = GetComponent<engine::Rigidbody>();
}

void CameraTouchControl::Awake() {
    FindRig();
    if (!rot || !camWallPass || !cam)
        engine::Log::Error("{}: the camera rig needs a pivot child, a CameraWallPass under it and a camera under that",
                           transform().Path());
    if (const engine::GameObject* pivot = rot.Get()) {
        const glm::vec3 e = pivot->transform().localEulerAngles();
        pitch = std::clamp(e.x > 180.0f ? e.x - 360.0f : e.x, kMinPitch, kMaxPitch);
        yaw = e.y;
    }
}

void CameraTouchControl::OnEnable() {
    engine::SceneService<CameraTouchControl>::Enter(this);
    boundsSearched_ = false;
    scenes_ = engine::SceneManager::Subscribe([this](const engine::SceneChange&) { boundsSearched_ = false; });
}

void CameraTouchControl::OnDisable() {
    engine::SceneService<CameraTouchControl>::Leave(this);
    scenes_.Reset();
}

void CameraTouchControl::Start() {
    if (!windowManager) windowManager = engine::SceneService<WindowManager>::Get();
    if (!tapWindow) tapWindow = engine::SceneService<TapOnObject>::Get();
    ApplySettings();
    if (engine::Button* button = modeButton.Get()) {
        const engine::Ref<CameraTouchControl> self(this);
        button->onClick.push_back([self] {
            if (CameraTouchControl* c = self.Get()) c->ChangeMode();
        });
    }
    if (engine::Image* image = buttonImage.Get()) image->SetSprite(engine::Sprite::Load(rotateSprite));
    PlaceForMap(GameManager::CurrentMapIndex);
}

CameraSettings CameraTouchControl::CurrentSettings() const {
    CameraSettings s;
    s.moveSpeed = moveSpeed;
    s.rotationSpeed = rotationSpeed;
    s.zoomSpeed = zoomSpeed;
    s.keySpeed = keySpeed;
    s.minDistance = minCameraDistance;
    s.maxDistance = maxCameraDistance;
    s.invertPan = invertPan;
    s.invertRotate = invertRotate;
    s.invertZoom = invertZoom;
    return s;
}

void CameraTouchControl::ApplySettings() {
    if (!sceneDefaults_) sceneDefaults_ = CurrentSettings();
    const CameraSettings s = CameraSettings::Load(*sceneDefaults_);
    moveSpeed = s.moveSpeed;
    rotationSpeed = s.rotationSpeed;
    zoomSpeed = s.zoomSpeed;
    keySpeed = s.keySpeed;
    minCameraDistance = s.minDistance;
    maxCameraDistance = s.maxDistance;
    invertPan = s.invertPan;
    invertRotate = s.invertRotate;
    invertZoom = s.invertZoom;
    if (camWallPass) SetZoom(Zoom());
}

engine::GameObject* CameraTouchControl::MapSpot(int mapIndex) {
    const engine::Scene scene = engine::SceneManager::GetSceneByBuildIndex(mapIndex);
    if (!scene.isLoaded()) return nullptr;
    for (engine::GameObject* root : scene.GetRootGameObjects())
        if (root->name() == "CameraSpot") return root;
    return nullptr;
}

void CameraTouchControl::PlaceForMap(int mapIndex) {
    FindRig();
    glm::vec3 position = transform().position();
    if (const engine::GameObject* spot = MapSpot(mapIndex)) {
        position = spot->transform().position();
        const glm::vec3 e = spot->transform().localEulerAngles();
        pitch = std::clamp(e.x > 180.0f ? e.x - 360.0f : e.x, kMinPitch, kMaxPitch);
        yaw = e.y;
    }
    ApplyPose();
    SetZoom(startDistance);
    boundsSearched_ = false;  // the map's terrain may have changed
    // The pivot stands above the ground: the rig goes back along the heading so that the line of sight
    // through the pivot meets the ground at the spot.
    glm::vec2 rigAt(position.x, position.z);
    if (const CameraWallPass* pass = camWallPass.Get()) {
        const glm::vec3 look = pass->transform().forward() * -pass->directionMultiplier;
        if (look.y < -0.05f) rigAt -= glm::vec2(look.x, look.z) * (kPivotHeight / -look.y);
    }
    JumpTo(rigAt);
}

void CameraTouchControl::JumpTo(glm::vec2 xz) {
    FindRig();
    transform().SetPosition({xz.x, 0.0f, xz.y});
    velocity = panVelocity_ = glm::vec3(0.0f);
    panFinger_ = -1;
    zooming_ = false;
    zoomTarget = Zoom();
    FindBounds();
    ClampToBounds();
    AlturaEixoRotacao(1.0f);  // straight to its height
    // The camera straight to the zoom distance, without easing out from where it was.
    if (CameraWallPass* pass = camWallPass.Get()) pass->Place(1.0f / std::max(pass->movementSmoothness, 1e-3f));
}

// Searched once after each scene change (or once the terrain they came from is gone): a map scene without
// terrain leaves the rig unbounded until the next one.
void CameraTouchControl::FindBounds() {
    if (boundsSearched_ && (boundsOf_ || boundsOf_.IsUnset())) return;
    boundsSearched_ = true;
    boundsOf_.Reset();
    boundsMin_ = glm::vec2(-1e9f);
    boundsMax_ = glm::vec2(1e9f);
    engine::Bounds all;
    engine::GameObject* terrain = engine::ColliderBoundsOfTagged("Terrain", all);
    if (!terrain) return;
    boundsMin_ = glm::vec2(all.min.x, all.min.z) - glm::vec2(boundsMargin);
    boundsMax_ = glm::vec2(all.max.x, all.max.z) + glm::vec2(boundsMargin);
    boundsMax_ = glm::max(boundsMax_, boundsMin_);
    boundsOf_ = terrain;
}

// ---------------------------------------------------------------------------------------------------
// Geometry

engine::Camera* CameraTouchControl::CameraComponent() const {
    const engine::GameObject* c = cam.Get();
    return c ? c->GetComponent<engine::Camera>() : nullptr;
}

float CameraTouchControl::Zoom() const {
    const CameraWallPass* pass = camWallPass.Get();
    return pass ? pass->maxDistance : 0.0f;
}

float CameraTouchControl::CameraDistance() const {
    const CameraWallPass* pass = camWallPass.Get();
    return pass ? pass->CurrentDistance() : 0.0f;
}

void CameraTouchControl::SetZoom(float distance) {
    const float d = std::clamp(distance, minCameraDistance, std::max(minCameraDistance, maxCameraDistance));
    if (CameraWallPass* pass = camWallPass.Get()) pass->maxDistance = d;
    zoomTarget = d;
}

void CameraTouchControl::EaseZoomTo(float distance) {
    zoomTarget = std::clamp(distance, minCameraDistance, std::max(minCameraDistance, maxCameraDistance));
    if (zooming_) return;  // toward the ground point chosen when the ease began
    zoomPointer = glm::vec2(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())) * 0.5f;
    zoomAnchor = GroundPoint(zoomPointer);
    zooming_ = true;
}

glm::vec3 CameraTouchControl::GroundPoint(glm::vec2 screenPoint) const {
    const engine::Camera* camera = CameraComponent();
    if (!camera) return transform().position();
    const engine::Ray ray = camera->ScreenPointToRay(screenPoint);
    const float cap = 4.0f * std::max(maxCameraDistance, Zoom());
    float t = cap;
    if (ray.direction.y < -1e-4f) t = std::min(cap, (groundHeight - ray.origin.y) / ray.direction.y);
    glm::vec3 p = ray.GetPoint(std::max(t, 0.0f));
    p.y = groundHeight;
    return p;
}

void CameraTouchControl::ApplyPose() {
    if (engine::GameObject* pivot = rot.Get()) pivot->transform().SetLocalEulerAngles({pitch, yaw, 0.0f});
}

void CameraTouchControl::AlturaEixoRotacao(float dt) {
    engine::GameObject* pivot = rot.Get();
    if (!pivot) return;
    engine::Transform& p = pivot->transform();
    const glm::vec3 at = p.position();
    bool found = false;
    float highest = 0.0f;
    for (const engine::RaycastHit& hit :
         engine::Physics::SphereCastAll(engine::Ray(at + glm::vec3(0.0f, 200.0f, 0.0f), {0.0f, -1.0f, 0.0f}), 0.5f,
                                        engine::Physics::Infinity, engine::Physics::AllLayers, false)) {
        if (!IsGround(hit.gameObject())) continue;
        if (!found || hit.point.y > highest) highest = hit.point.y;
        found = true;
    }
    if (!found) return;
    groundHeight = highest;
    const float t = std::clamp(5.0f * dt, 0.0f, 1.0f);
    // Smoothly, but never closer to the ground than half the height: a fast pan up a steep slope would
    // otherwise take the pivot into the hill.
    const float y = std::max(at.y + (highest + kPivotHeight - at.y) * t, highest + kPivotHeight * 0.5f);
    p.SetPosition({at.x, y, at.z});
}

// ---------------------------------------------------------------------------------------------------
// Moves

void CameraTouchControl::movecamera(glm::vec2 from, glm::vec2 to, float dt) {
    glm::vec3 move = (GroundPoint(from) - GroundPoint(to)) * moveSpeed * (invertPan ? -1.0f : 1.0f);
    move.y = 0.0f;
    // Near the horizon a pixel spans a long way of ground: there the pan goes no faster than a few zoom
    // distances per screen height, so that a small drag cannot fling the view across the map.
    const float most = kMaxPanPerScreen * std::max(Zoom(), 1.0f) * glm::length(to - from) /
                       static_cast<float>(std::max(engine::Screen::height(), 1));
    if (const float length = glm::length(move); length > most && length > 0.0f) move *= most / length;
    transform().Translate(move);
    if (dt > 0.0f) panVelocity_ += (move / dt - panVelocity_) * kPanSmoothing;
}

void CameraTouchControl::rotatecamera(glm::vec2 delta) {
    const float s = rotationSpeed * (invertRotate ? -1.0f : 1.0f);
    pitch = std::clamp(pitch - delta.y * s, kMinPitch, kMaxPitch);
    yaw = std::fmod(yaw + delta.x * s, 360.0f);
    if (yaw < 0.0f) yaw += 360.0f;
    ApplyPose();
}

void CameraTouchControl::ZoomAbout(float newDistance, glm::vec3 anchor, glm::vec2 screenPoint) {
    CameraWallPass* pass = camWallPass.Get();
    const float d = Zoom();
    const float nd = std::clamp(newDistance, minCameraDistance, std::max(minCameraDistance, maxCameraDistance));
    if (!pass || d <= 0.0f) return;
    if (nd != d) pass->SetZoomDistance(nd);
    // Then the rig slides so that the anchor shows at the screen point again.
    glm::vec3 shift = anchor - GroundPoint(screenPoint);
    shift.y = 0.0f;
    transform().Translate(shift);
}

void CameraTouchControl::ClampToBounds() {
    const glm::vec3 p = transform().position();
    const glm::vec2 c = glm::clamp(glm::vec2(p.x, p.z), boundsMin_, boundsMax_);
    if (c.x != p.x) velocity.x = panVelocity_.x = 0.0f;
    if (c.y != p.z) velocity.z = panVelocity_.z = 0.0f;
    if (c.x != p.x || c.y != p.z) transform().SetPosition({c.x, p.y, c.y});
}

bool CameraTouchControl::StartedOnInterface(int fingerId) const {
    return std::find(interfaceFingers_.begin(), interfaceFingers_.end(), fingerId) != interfaceFingers_.end();
}

void CameraTouchControl::ChangeMode() {
    rotateMode = !rotateMode;
    // The button shows the mode its next press selects.
    if (engine::Image* image = buttonImage.Get())
        image->SetSprite(engine::Sprite::Load(rotateMode ? moveSprite : rotateSprite));
}

// ---------------------------------------------------------------------------------------------------
// The frame

void CameraTouchControl::Update() {
    const float dt = engine::Time::deltaTime();
    // The mode button shares the screen's bottom-right corner with the windows: it gives way to a full
    // window (the camera does not move under one), and steps left of a side panel (the build and connection
    // windows, while the view may still turn).
    if (engine::Button* button = modeButton.Get()) {
        const WindowManager* manager = windowManager.Get();
        const int open = manager ? manager->currentOpenWindow : -1;
        const bool beside = open >= 0 && WindowManager::IsSidePanel(open);
        const bool show = open < 0 || beside;
        if (button->gameObject()->activeSelf() != show) button->gameObject()->SetActive(show);
        if (engine::RectTransform* r = engine::RectTransform::Of(button->gameObject())) {
            if (!modeButtonHomeKnown_) modeButtonHome_ = r->anchoredPosition(), modeButtonHomeKnown_ = true;
            const glm::vec2 want = beside ? glm::vec2(kModeButtonBesidePanelX, modeButtonHome_.y) : modeButtonHome_;
            if (r->anchoredPosition() != want) r->SetAnchoredPosition(want);
        }
    }
    FindRig();
    FindBounds();
    Controls(dt);
    ClampToBounds();
    // The pivot's height last, over where this frame's moves took it.
    AlturaEixoRotacao(dt);
}

void CameraTouchControl::Controls(float dt) {
    namespace Input = engine::Input;
    const bool frozen = forceNoMovement;  // a building held by the finger
    const std::vector<engine::Touch>& touches = Input::touches();

    // Fingers that went down on the interface never move the camera.
    std::erase_if(interfaceFingers_, [&](int id) {
        return std::none_of(touches.begin(), touches.end(), [&](const engine::Touch& t) { return t.fingerId == id; });
    });
    for (const engine::Touch& t : touches)
        if (t.phase == engine::TouchPhase::Began && Input::IsPointerOverUI(t.fingerId)) interfaceFingers_.push_back(t.fingerId);

    const int pointer = touches.empty() ? -1 : touches[0].fingerId;
    const bool overInterface = Input::IsPointerOverUI(pointer);
    CanMoveCamera = !frozen && !overInterface && Input::selectedObject() == nullptr;

    // A press on the world closes the open window and the building panel.
    const bool pressed = (!touches.empty() && touches[0].phase == engine::TouchPhase::Began) || Input::GetMouseButtonDown(0);
    if (pressed && !overInterface) {
        bool closed = false;
        if (WindowManager* manager = windowManager.Get()) {
            const int open = manager->currentOpenWindow;
            manager->CloseAll();
            closed = open != -1 && manager->currentOpenWindow == -1;
        }
        if (TapOnObject* tap = tapWindow.Get()) {
            closed = closed || tap->PanelOpen();
            tap->CloseUI();
            // The press that closed something does nothing else: its release opens no building.
            if (closed) tap->SwallowPress();
        }
    }

    if (frozen) {
        velocity = panVelocity_ = glm::vec3(0.0f);
        panFinger_ = -1;
        zooming_ = mouseTurning_ = false;
        return;
    }

    bool movedByTouch = false;
    bool fingerPanning = false;

    // Two fingers: zoom about the point between them (spreading them brings the camera closer), and pan
    // with that point.
    if (touches.size() == 2 && !StartedOnInterface(touches[0].fingerId) && !StartedOnInterface(touches[1].fingerId)) {
        const engine::Touch& a = touches[0];
        const engine::Touch& b = touches[1];
        const glm::vec2 pa = a.position - a.deltaPosition, pb = b.position - b.deltaPosition;
        const float before = glm::length(pa - pb), now = glm::length(a.position - b.position);
        const glm::vec2 midBefore = (pa + pb) * 0.5f, midNow = (a.position + b.position) * 0.5f;
        // The ground under the fingers' middle stays under it.
        const glm::vec3 anchor = GroundPoint(midBefore);
        if (before > 1.0f && now > 1.0f && before != now) {
            engine::Log::Debug("camera pinch: {:.2f}", before - now);
            ZoomAbout(Zoom() * std::pow(before / now, zoomSpeed), anchor, CanMoveCamera ? midNow : midBefore);
            zoomTarget = Zoom();
            zooming_ = false;
            movedByTouch = true;
        } else if (CanMoveCamera && midBefore != midNow) {
            movecamera(midBefore, midNow, dt);
            movedByTouch = true;
        }
        panFinger_ = -1;
        panVelocity_ = glm::vec3(0.0f);
    }

    // One finger (the left button is one too): pan, or turn in rotate mode.
    if (touches.size() == 1) {
        const engine::Touch& t = touches[0];
        const bool moved = t.deltaPosition != glm::vec2(0.0f) &&
                           (t.phase == engine::TouchPhase::Moved || t.phase == engine::TouchPhase::Ended);
        if (CanMoveCamera && !StartedOnInterface(t.fingerId) && t.phase != engine::TouchPhase::Canceled) {
            if (moved) {
                if (rotateMode) {
                    rotatecamera(t.deltaPosition);
                } else {
                    movecamera(t.position - t.deltaPosition, t.position, dt);
                    fingerPanning = true;
                    panFinger_ = t.fingerId;
                    velocity = glm::vec3(0.0f);
                }
                movedByTouch = true;
            } else if (panFinger_ == t.fingerId && t.phase == engine::TouchPhase::Stationary) {
                panVelocity_ += (glm::vec3(0.0f) - panVelocity_) * kPanSmoothing;  // a resting finger slows the coast
                fingerPanning = true;
            }
        }
        if (panFinger_ == t.fingerId && (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled)) {
            velocity = panVelocity_;
            panFinger_ = -1;
            fingerPanning = false;
        }
    }
    if (panFinger_ >= 0 && std::none_of(touches.begin(), touches.end(), [&](const engine::Touch& t) { return t.fingerId == panFinger_; })) {
        velocity = panVelocity_;
        panFinger_ = -1;
    }
    if (panFinger_ < 0) panVelocity_ = glm::vec3(0.0f);
    if (movedByTouch)
        if (TapOnObject* tap = tapWindow.Get()) tap->movedCamera = true;

    // The right or middle button turns, when the drag began on the world.
    const bool turnPressed = Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2);
    if (turnPressed && !Input::IsPointerOverUI(-1)) mouseTurning_ = true;
    if (!Input::GetMouseButton(1) && !Input::GetMouseButton(2)) mouseTurning_ = false;
    // (The interface's selection does not hold it back: it stays on the last button pressed until the next
    // press, which the right button does not make.) The press's own frame turns nothing: its movement is the
    // pointer's jump to where the button went down (a pointer that just entered the window, or moved fast
    // with no frame between), not a drag.
    if (mouseTurning_ && !turnPressed && !Input::IsPointerOverUI(-1) && Input::mouseDelta() != glm::vec2(0.0f))
        rotatecamera(Input::mouseDelta());
    mouseDelta = Input::mousePosition();

    // The wheel zooms toward the point under the pointer, eased.
    const float wheel = Input::mouseScrollDelta().y;
    if (wheel != 0.0f && !Input::IsPointerOverUI(-1)) {
        const float steps = invertZoom ? -wheel : wheel;
        zoomTarget = std::clamp((zooming_ ? zoomTarget : Zoom()) * std::pow(kWheelStep, -steps * zoomSpeed), minCameraDistance,
                                std::max(minCameraDistance, maxCameraDistance));
        zoomPointer = Input::mousePosition();
        zoomAnchor = GroundPoint(zoomPointer);
        zooming_ = true;
    }
    if (zooming_) {
        const float d = Zoom();
        float nd = d + (zoomTarget - d) * (1.0f - std::exp(-kWheelEase * dt));
        if (std::fabs(nd - zoomTarget) < 0.01f) {
            nd = zoomTarget;
            zooming_ = false;
        }
        ZoomAbout(nd, zoomAnchor, zoomPointer);
    }

    // Keys: W A S D or the arrows pan along the view, Q and E turn.
    const glm::vec2 keys(static_cast<float>((Input::GetKey("d") || Input::GetKey("right")) - (Input::GetKey("a") || Input::GetKey("left"))),
                         static_cast<float>((Input::GetKey("w") || Input::GetKey("up")) - (Input::GetKey("s") || Input::GetKey("down"))));
    const float turn = static_cast<float>(Input::GetKey("e") - Input::GetKey("q"));
    if (turn != 0.0f) {
        yaw = std::fmod(yaw + turn * keyRotationSpeed * dt + 360.0f, 360.0f);
        ApplyPose();
    }
    const bool keyPanning = keys != glm::vec2(0.0f);
    if (keyPanning) {
        const float r = glm::radians(yaw);
        const glm::vec3 forward(std::sin(r), 0.0f, std::cos(r)), right(std::cos(r), 0.0f, -std::sin(r));
        const glm::vec3 wanted = glm::normalize(forward * keys.y + right * keys.x) * keySpeed * Zoom();
        velocity += (wanted - velocity) * (1.0f - std::exp(-kKeyEase * dt));
    }

    // Coasting: the rig keeps its speed and slows at its body's drag.
    if (!fingerPanning && !keyPanning) {
        const float drag = movementRb ? movementRb->drag() : kDefaultDrag;
        velocity *= std::exp(-drag * dt);
    }
    const float cap = kMaxCoastPerZoom * std::max(Zoom(), 1.0f);
    if (const float speed = Horizontal(velocity); speed > cap) velocity *= cap / speed;
    if (Horizontal(velocity) < kStopSpeed && !keyPanning) velocity = glm::vec3(0.0f);
    velocity.y = 0.0f;
    if (velocity != glm::vec3(0.0f)) transform().Translate(velocity * dt);
}

void CameraTouchControl::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("windowManager", windowManager);
    v("tapWindow", tapWindow);
    v("maxCameraDistance", maxCameraDistance);
    v("minCameraDistance", minCameraDistance);
    v("zoomSpeed", zoomSpeed);
    v("moveSpeed", moveSpeed);
    v("rotationSpeed", rotationSpeed);
    v("keySpeed", keySpeed);
    v("keyRotationSpeed", keyRotationSpeed);
    v("startDistance", startDistance);
    v("boundsMargin", boundsMargin);
    v("modeButton", modeButton);
    v("buttonImage", buttonImage);
    v("rotateSprite", rotateSprite);
    v("moveSprite", moveSprite);
    v("invertPan", invertPan);
    v("invertRotate", invertRotate);
    v("invertZoom", invertZoom);
    v("rotateMode", rotateMode);
}
