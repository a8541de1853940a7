// The rope of a new cable: a chain of nodes that falls onto the terrain and settles; while it lives, the
// cable's line follows its nodes. After 5 seconds the cable freezes the rope for good
// (GenericEnergyTechnology::ConnectCable), and the line keeps its last points.
//
// The chain is simulated here (position-based: gravity, damping, fixed segment lengths, the two end
// nodes pinned to the plugs) and meets only the terrain: each node rests on the surface of the colliders
// tagged with the ground tag below it. Ropes are short-lived and many can settle at once, so they are not
// bodies of the physics world: that keeps a hundred settling cables well inside a frame and means they
// can never push, or be pushed by, buildings and other cables.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace engine {
class LineRenderer;
class TerrainCollider;
}  // namespace engine

class RopeRenderer : public engine::Component {
    VI_COMPONENT(RopeRenderer)
public:
    int32_t nodesNumber = 10;
    float distance = 4.0f;
    glm::vec3 direction{0.0f, -1.0f, 0.0f};
    bool updateRope = true;
    std::vector<engine::Ref<engine::GameObject>> transforms;  // the nodes, in order
    engine::Ref<engine::LineRenderer> lineRenderer;
    float currentDistance = 0.0f;
    int32_t currentNodesN = 0;
    glm::vec3 currentDirection{0.0f};

    // How far a node's centre stays above the ground.
    static constexpr float kNodeRadius = 0.15f;

    // Builds the nodes: node i at the rope's position + direction × distance × (i + 1), dropped to 2
    // units above the terrain below it; consecutive nodes are held `distance` apart.
    void Init();
    // The nodes rest on colliders whose object carries this tag, and on nothing else.
    void ignoreCollisionWithAllExceptTag(std::string_view tag);
    // Pins a node (by index) to a transform: it follows that point and does not fall.
    void Pin(int node, const engine::Transform* at);
    // Hangs the rope between two points: the end nodes pinned there, the others spread evenly on the
    // line between them, from where they fall and settle (a rope laid out beyond its far end would fold
    // back on itself).
    void HangBetween(const engine::Transform* from, const engine::Transform* to);
    // Ends the simulation: the nodes and this component go, the line keeps its last points.
    void PermanentlyFreezeRope();
    // Waits seconds, then freezes the rope (if it still exists).
    static engine::Routine FreezeAfter(engine::Ref<RopeRenderer> rope, float seconds);

    // Moves the nodes one frame on; the line follows them.
    void Update() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    struct Ground {
        bool probed = false;
        bool found = false;
        glm::vec2 probedAt{0.0f};
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f, 1.0f, 0.0f};
        engine::Ref<engine::TerrainCollider> terrain;  // exact heights when the ground is a height field
    };
    struct Node {
        glm::vec3 position{0.0f};
        glm::vec3 previous{0.0f};
        engine::Ref<engine::GameObject> pinnedTo;  // set: the node follows this object
        bool pinned = false;
        Ground ground;
    };

    void Simulate(float dt);
    // The ground height below p, or false when there is none.
    bool GroundHeight(Ground& g, glm::vec3 p, float& height) const;
    void CopyNodesToLine();

    std::vector<Node> nodes_;
    std::string groundTag_ = "Terrain";
};
