// The placement of a building: while a bought building is being placed (or an existing one moved), the
// player drags it with a finger over the terrain; it keeps to the ground (or the water surface), turns to
// the build window's rotation, and after every step judges whether its spot is free: translucent green
// when it is, red when not. Place() ends the placement at a valid spot and gives the building its own look.
//
// The anchor test: from 500 units above every anchor (the vertices of the building's red areas, taken once
// in its local space) a sphere of radius 0.1 is swept straight down; any other object tagged
// "PlaceableObject" it touches (another building, an unbought land plot) makes the spot invalid. A river
// building also needs water under every anchor: a 0.5 sphere from the same start must meet something other
// than "Terrain" first.
//
// While unplaced the component keeps GameManagerClasses::IsPlacingObject set (the tap detection ignores
// taps); while the player holds the building, IsDragging() is true and the camera stands still
// (CameraTouchControl::forceNoMovement).
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

class AdjustRedMesh;
class RiverController;

class PlaceableObject : public engine::Component {
    VI_COMPONENT(PlaceableObject)
public:
    // Looks of SetMaterials.
    static constexpr int OwnLook = 0;
    static constexpr int ValidLook = 1;
    static constexpr int InvalidLook = 2;

    // Template fields.
    bool placeOnTerrain = true;  // false: a building that stands in the river (the water wheel)
    bool Placed = false;         // the building stands at its final place
    bool staticObject = false;   // a fixed place in the scene: only its validity is judged
    float Rotation = 0.0f;       // wanted yaw in degrees (the build window's slider)

    // Working state.
    float LastRotation = 0.0f;
    std::vector<std::vector<std::shared_ptr<engine::Material>>> materialsBackup;  // one array per renderer
    std::vector<engine::Ref<engine::MeshRenderer>> current;                      // every renderer of the building
    std::vector<glm::vec3> Ancoras;  // anchors in the building's local space
    bool atValidPosition = false;
    int currentMaterial = OwnLook;
    bool MousePressed = false;  // the player holds the building
    glm::vec3 TerrainPoint{0.0f};
    std::vector<engine::Ref<AdjustRedMesh>> RedMesh;
    std::string terrainTag = "Terrain";
    engine::Ref<RiverController> river;

    // Judges the spot (validity only, the over-water test skipped); when valid ends the placement with the
    // building's own look and returns true, else returns false and changes nothing else.
    bool Place();
    bool IsAtValidPosition() const { return atValidPosition; }
    // Sets the result and switches the look to green or red when it differs.
    void SetValidPos(bool ok);
    // The movement step for the primary pointer's position.
    void Movement(bool firstCheck) { Movement(firstCheck, false); }
    void Movement(bool firstCheck, bool purchaseCheck);
    // The movement step itself: grab, validity at the present pose, then the move to the ground under
    // screenPoint (firstCheck: validity only; purchaseCheck: the over-water rule is not applied).
    void Movement(bool firstCheck, bool purchaseCheck, glm::vec2 screenPoint);
    // A static building: red over an unbought land plot, else green.
    void StaticObjectCheck();
    // 0 the own materials, 1 translucent green, 2 translucent red.
    void SetMaterials(int status);
    // The anchor test at the present pose.
    bool AnchorsFree() const;

    // Renderers, materials, red areas and anchors, taken once (the first frame runs it; a move or a test
    // that needs them earlier may call it).
    void Initialise();

    // True while a building is held by the player's finger: the camera does not move.
    static bool IsDragging() { return s_dragging; }
    // The build window's cancel (and the end of a move) lets the camera go whoever held it.
    static void ReleaseCamera();
    static void ResetStatics() { s_dragging = false; }

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void SetCameraFreeze(bool frozen);
    // The primary pointer: held now, released this frame, and where it is.
    struct Pointer {
        bool held = false;
        bool released = false;
        int id = -1;
        glm::vec2 position{0.0f};
    };
    static Pointer PrimaryPointer();

    bool initialised_ = false;
    bool freezing_ = false;  // this building holds the camera freeze
    bool riverLooked_ = false;
    static bool s_dragging;
};
