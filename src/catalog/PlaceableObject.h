// The placement of a building: while a bought building is being placed (or an existing one moved), the
// player drags it with a finger over the terrain; it keeps to the ground (or the water surface), turns to
// the build window's rotation, and after every step judges whether its spot is free: translucent green
// when it is, red when not. Place() ends the placement at a valid spot and gives the building its own look.
//
// The spot is judged by PlacementCheck at the building's present place and heading (water, the river,
// unbought plots, other buildings and scenery on its claimed ground), the same rule the console's `spawn`
// asks; a copy being moved looks through the building it moves (movedFrom). The last verdict's reason is
// what the build window shows under a red building.
//
// While unplaced the component keeps GameManagerClasses::IsPlacingObject set (the tap detection ignores
// taps); while the player holds the building, IsDragging() is true and the camera stands still
// (CameraTouchControl::forceNoMovement).
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

#include "catalog/PlacementCheck.h"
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
    engine::Ref<engine::GameObject> movedFrom;  // a move's copy: the building it takes the place of
    PlacementCheck::Verdict verdict;             // the last judgement of the spot

    // Judges the spot where the building stands now; when free ends the placement with the building's own
    // look and returns true, else returns false and changes nothing else (where the pointer is does not
    // matter: the confirm button is under it by then).
    bool Place();
    bool IsAtValidPosition() const { return atValidPosition; }
    // Sets the result and switches the look to green or red when it differs.
    void SetValidPos(bool ok);
    // The movement step for the primary pointer's position.
    void Movement(bool firstCheck);
    // The movement step itself: grab, the move to the ground (or the water) under screenPoint, then the
    // judgement of the new spot (firstCheck: only the judgement of the present spot, whatever the pointer).
    void Movement(bool firstCheck, glm::vec2 screenPoint);
    // Judges the present spot: verdict, atValidPosition and the look.
    void Judge();
    // The verdict for the present spot, changing nothing.
    PlacementCheck::Verdict Check() const;
    // Why the last judgement refused the spot, in the current language ("" when it is free).
    std::string RefusalReason() const { return PlacementCheck::Reason(verdict); }
    // A static building: red over an unbought land plot, else green.
    void StaticObjectCheck() { Judge(); }
    // 0 the own materials, 1 translucent green, 2 translucent red.
    void SetMaterials(int status);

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
