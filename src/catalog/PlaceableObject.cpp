/*
 * Runs a building's placement from the first red look to the confirmed spot. Each frame Update
 * turns the pointer into a Movement step, applies the wanted yaw and judges again when that yaw
 * changed; Judge stores the verdict and SetValidPos turns it into a look. Place judges once more
 * and sets Placed, which the next Update answers by clearing the placing flag and disabling the
 * component. The camera freeze is shared by all buildings through s_dragging and forceNoMovement,
 * while freezing_ marks the one that holds it. Initialise must run before the first change of
 * look, because it saves the building's own materials.
 */
#include "catalog/PlaceableObject.h"

#include <limits>

#include "catalog/AdjustRedMesh.h"
#include "core/GameManagerClasses.h"
#include "input/CameraTouchControl.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "world/RiverController.h"

bool PlaceableObject::s_dragging = false;

namespace {

// One material for every slot of one look: translucent, lit, glowing in its own colour.
std::shared_ptr<engine::Material> LookMaterial(int status) {
    const glm::vec4 colour = status == PlaceableObject::ValidLook ? glm::vec4(0, 1, 0, 1) : glm::vec4(1, 0, 0, 1);
    auto m = engine::Material::Make(colour, status == PlaceableObject::ValidLook ? "Placement valid" : "Placement invalid");
    // The alpha is lowered only after Make, and the glow takes just the colour's red, green and
    // blue.
    m->color.w = 0.55f;
    m->SetTransparent(true);
    m->emission = glm::vec3(colour) * 0.6f;
    return m;
}

}  // namespace

void PlaceableObject::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("placeOnTerrain", placeOnTerrain);
    v("Placed", Placed);
    v("staticObject", staticObject);
    v("Rotation", Rotation);
}

// Runs once: a second pass after a change of look would save the green or red material as the
// building's own. current and materialsBackup are filled together, so index i means the same
// renderer in both.
void PlaceableObject::Initialise() {
    if (initialised_) return;
    initialised_ = true;
    if (RedMesh.empty())
        for (AdjustRedMesh* area : GetComponentsInChildren<AdjustRedMesh>(true)) RedMesh.emplace_back(area);
    Ancoras = PlacementCheck::AnchorsOf(*gameObject());
    current.clear();
    materialsBackup.clear();
    for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>(true)) {
        current.emplace_back(r);
        materialsBackup.push_back(r->materials);
    }
}

// The yaw found in the scene replaces the reflected Rotation. Setting LastRotation to match keeps
// the first Update from seeing a turn that never happened.
void PlaceableObject::Start() {
    Initialise();
    if (!Placed) SetMaterials(InvalidLook);
    Rotation = transform().eulerAngles().y;
    LastRotation = Rotation;
    if (!Placed) Judge();
}

// Also covers a building disabled in the middle of a drag, which would otherwise leave the view
// frozen and taps ignored.
void PlaceableObject::OnDisable() {
    GameManagerClasses::SetIsPlacingObject(false);
    SetCameraFreeze(false);
}

// Only the building that froze the view may free it: an unheld one passes false here too, and
// without freezing_ it would end another's drag.
void PlaceableObject::SetCameraFreeze(bool frozen) {
    if (frozen) {
        freezing_ = true;
        s_dragging = true;
        CameraTouchControl::forceNoMovement = true;
    } else if (freezing_) {
        freezing_ = false;
        s_dragging = false;
        CameraTouchControl::forceNoMovement = false;
    }
}

// Being static, this leaves the holder's freezing_ set; the holder's next SetCameraFreeze(false)
// clears it and writes the same shared values again.
void PlaceableObject::ReleaseCamera() {
    s_dragging = false;
    CameraTouchControl::forceNoMovement = false;
}

// A touch takes precedence over the mouse, whose id is -1. In the frame a touch ends it counts as
// released and not held, so that frame moves nothing.
PlaceableObject::Pointer PlaceableObject::PrimaryPointer() {
    Pointer p;
    if (engine::Input::touchCount() > 0) {
        const engine::Touch t = engine::Input::GetTouch(0);
        p.id = t.fingerId;
        p.position = t.position;
        p.released = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
        p.held = !p.released;
    } else {
        p.id = -1;
        p.position = engine::Input::mousePosition();
        p.held = engine::Input::GetMouseButton(0);
        p.released = engine::Input::GetMouseButtonUp(0);
    }
    return p;
}

void PlaceableObject::Update() {
    terrainTag = placeOnTerrain ? "Terrain" : "River";
    // The lookup is tried once, even if it finds no river, so it is not repeated every frame.
    if (!placeOnTerrain && !riverLooked_) {
        riverLooked_ = true;
        river = engine::SceneService<RiverController>::Get();
    }
    if (Placed) {
        GameManagerClasses::SetIsPlacingObject(false);
        SetCameraFreeze(false);
        SetEnabled(false);
        return;
    }
    Initialise();
    GameManagerClasses::SetIsPlacingObject(true);
    const Pointer pointer = PrimaryPointer();
    if (pointer.held && !engine::Input::IsPointerOverUI(pointer.id) && !engine::Input::selectedObject()) {
        Movement(false, pointer.position);
        for (const engine::Ref<AdjustRedMesh>& area : RedMesh)
            if (AdjustRedMesh* a = area.Get(); a && a->isActiveAndEnabled()) a->DeformMesh();
    }
    // A river building is left out because CorrectRotation sets its heading; writing Rotation here
    // would undo that.
    if (placeOnTerrain && !staticObject) {
        const glm::vec3 e = transform().eulerAngles();
        transform().SetEulerAngles({e.x, Rotation, e.z});
    }
    // Ending the grab means the next press must hit the building again before it can be moved.
    if (pointer.released) {
        MousePressed = false;
        SetCameraFreeze(false);
    }
    // Movement judged with the old yaw, so a turn needs its own judgement after the new yaw is on
    // the transform.
    if (Rotation != LastRotation) Judge();
    LastRotation = Rotation;
}

void PlaceableObject::Movement(bool firstCheck) { Movement(firstCheck, PrimaryPointer().position); }

// Being const, it cannot fill the anchor cache, so before Initialise it works the anchors out
// afresh.
PlacementCheck::Verdict PlaceableObject::Check() const {
    const engine::GameObject* self = gameObject();
    return PlacementCheck::Judge(*self, initialised_ ? Ancoras : PlacementCheck::AnchorsOf(*self), transform().position(),
                                 transform().rotation(), {self, movedFrom.Get()});
}

void PlaceableObject::Judge() {
    verdict = Check();
    SetValidPos(verdict.Free());
}

void PlaceableObject::Movement(bool firstCheck, glm::vec2 screenPoint) {
    if (staticObject || firstCheck) {
        Judge();
        return;
    }
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(camera->ScreenPointToRay(screenPoint));
    if (hits.empty()) return;
    engine::GameObject* self = gameObject();
    // Any hit along the ray counts, not just the nearest, so a building behind something else can
    // be grabbed. Once made, the grab lasts until release, even when the finger runs ahead of the
    // building.
    if (!MousePressed)
        for (const engine::RaycastHit& hit : hits)
            if (const engine::GameObject* go = hit.gameObject(); go && (go == self || go->transform().IsChildOf(&self->transform()))) {
                MousePressed = true;
                break;
            }
    if (!MousePressed) {
        SetCameraFreeze(false);
        return;
    }
    SetCameraFreeze(MousePressed);  // only a building in the finger holds the view

    bool ground = false;
    // No water under the finger until a hit says so (a surface may lie below 0, as the valley's low river).
    glm::vec3 water(0.0f, -std::numeric_limits<float>::infinity(), 0.0f);
    // For a river building terrainTag is "River" and land counts as a rival surface: with the
    // river at 2 and its bed at -1 the building lies at 2, with land at 3 it lies at 3. For a land
    // building over ground at 4, a river at 5 lifts it to 5.
    for (const engine::RaycastHit& hit : hits) {
        const engine::GameObject* go = hit.gameObject();
        if (!go) continue;
        if (go->CompareTag(terrainTag)) TerrainPoint = hit.point, ground = true;
        if (placeOnTerrain && go->CompareTag("River")) water = hit.point;
        if (go->CompareTag("Ocean")) water = hit.point;
    }
    if (!placeOnTerrain)
        for (const engine::RaycastHit& hit : hits)
            if (hit.gameObject() && hit.gameObject()->CompareTag("Terrain") && hit.point.y > water.y) water = hit.point;
    // With no ground under the finger the building stays where it was, still held.
    if (!ground) return;

    // Over water the building lies on the surface (and the judgement finds it there).
    transform().SetPosition(water.y >= TerrainPoint.y ? water : TerrainPoint);
    // A building placed on the river turns to face along it.
    if (const RiverController* r = river.Get(); r && !placeOnTerrain) r->CorrectRotation(transform());
    Judge();
}

// The comparison avoids making a new material for every judgement that ends the same way.
void PlaceableObject::SetValidPos(bool ok) {
    atValidPosition = ok;
    const int look = ok ? ValidLook : InvalidLook;
    if (look != currentMaterial) SetMaterials(look);
}

// Initialise comes first so that the own materials are saved before being overwritten. In the
// coloured looks all slots share one material, and a renderer with no slots gets one so that it
// shows the colour too.
void PlaceableObject::SetMaterials(int status) {
    Initialise();
    if (status == OwnLook) {
        for (size_t i = 0; i < current.size(); ++i)
            if (engine::MeshRenderer* r = current[i].Get()) r->materials = materialsBackup[i];
    } else {
        const std::shared_ptr<engine::Material> look = LookMaterial(status);
        for (const engine::Ref<engine::MeshRenderer>& ref : current)
            if (engine::MeshRenderer* r = ref.Get())
                r->materials.assign(std::max<size_t>(r->materials.size(), 1), look);
    }
    currentMaterial = status;
}

// Colliders are brought up to the present transforms before the judgement queries them. The own
// look must come after Judge, which may have just painted the building green.
bool PlaceableObject::Place() {
    Initialise();
    engine::Physics::SyncTransforms();
    Judge();
    if (!atValidPosition) return false;
    Placed = true;
    SetMaterials(OwnLook);
    return true;
}
