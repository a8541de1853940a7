// Whether a building may stand at a spot, and why not: the one rule behind the placement's green and red,
// the build window's confirm and the console's `spawn`.
//
// A building claims the ground under its red areas; their vertices are its anchors (in its local space).
// The spot is refused
//   - off the map: no ground under its middle;
//   - on water: a land building whose middle or a corner of its claimed rectangle has the sea or the river
//     at or above the land there (with no water surface hit, ground at height 0 or below is the sea);
//   - out of the river: a river building without the river under its middle, or with land the first thing
//     a 0.5 sphere from above meets at one of its anchors;
//   - on land not bought yet: a blocker of an unbought plot (tagged "PlaceableObject" under "Terrenos")
//     under it;
//   - too close to something: another object tagged "PlaceableObject" (a building, a tree, a rock) touched
//     by a 0.1 sphere swept down at an anchor, on the vertical line at its middle, or inside the rectangle
//     its anchors span.
// A building with a fixed place in the scene (PlaceableObject::staticObject) is judged on the plots alone.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace PlacementCheck {

enum class Refusal { None, OffTheMap, OnWater, OutOfTheRiver, UnboughtLand, TooClose };

struct Verdict {
    Refusal refusal = Refusal::None;
    engine::Ref<engine::GameObject> blocker;  // what stands in the way (TooClose, UnboughtLand)

    bool Free() const { return refusal == Refusal::None; }
};

// The words the build window shows for a refusal, in the current language ("" when the spot is free).
std::string Reason(const Verdict& verdict);

// The anchors of a building (a template or a copy in a scene) in its local space: every vertex of its red
// areas, hidden ones too. Reads the meshes only: a template is left as it is.
std::vector<glm::vec3> AnchorsOf(const engine::GameObject& building);

// The rectangle the anchors span in the building's local x and z: its middle and half its size. Without
// anchors, the box colliders of the building's root, else 1.5 each way.
struct Footprint {
    glm::vec2 centre{0.0f};
    glm::vec2 half{1.5f};
};
Footprint FootprintOf(const std::vector<glm::vec3>& anchors, const engine::GameObject& building);

// The verdict for `building` standing at `position` (its ground point) turned by `rotation`. `anchors` in
// its local space (AnchorsOf); `ignore`: objects looked through with their children (the building itself,
// the one a move takes away).
Verdict Judge(const engine::GameObject& building, const std::vector<glm::vec3>& anchors, glm::vec3 position,
              glm::quat rotation, std::initializer_list<const engine::GameObject*> ignore = {});

}  // namespace PlacementCheck
