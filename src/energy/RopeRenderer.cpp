/*
 * Simulates a rope as a chain of point nodes and draws it through a LineRenderer. Init creates the
 * nodes and must come before HangBetween or Pin, which do nothing on an empty rope. Each Update
 * moves the nodes, restores the segment lengths, lifts nodes out of the ground and then copies
 * them to the line. nodes_ holds the simulated state and transforms the matching scene objects, so
 * both lists must keep the same length and order. PermanentlyFreezeRope ends the simulation and
 * leaves just the drawn line.
 */
#include "energy/RopeRenderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/Content.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Time.h"


namespace {

constexpr int kIterations = 12;         // segment-length passes per frame
constexpr float kDamping = 0.985f;      // velocity kept per frame
constexpr float kGroundFriction = 0.3f;  // horizontal velocity lost per frame on the ground
constexpr float kReprobe = 0.5f;        // a node looks for its ground again after moving this far sideways
// Longer frames count as this much time. Gravity grows with the square of the step, so an uncapped
// 0.2 s frame would pull 36 times as far as one of 1/30 s.
constexpr float kMaxStep = 1.0f / 30.0f;

// The first collider tagged `tag` straight below p (from 500 above), as the rope's nodes find the ground.
bool ProbeGround(glm::vec3 p, std::string_view tag, engine::RaycastHit& out) {
    // Starting high above lets a node that has sunk below the surface still find it.
    const engine::Ray down(p + glm::vec3(0.0f, 500.0f, 0.0f), {0.0f, -1.0f, 0.0f});
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(down)) {
        if (hit.gameObject() && hit.gameObject()->CompareTag(tag)) {
            out = hit;
            return true;
        }
    }
    return false;
}

}  // namespace

void RopeRenderer::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("nodesNumber", nodesNumber);
    v("distance", distance);
    v("direction", direction);
    v("updateRope", updateRope);
}

void RopeRenderer::Init() {
    engine::LineRenderer* line = GetComponent<engine::LineRenderer>();
    if (!line) line = gameObject()->AddComponent<engine::LineRenderer>();
    lineRenderer = line;
    // All children go, not just earlier nodes, so Init can run again. The loop ends because an
    // immediate destroy lowers childCount at once.
    engine::Transform& self = transform();
    while (self.childCount() > 0) engine::DestroyImmediate(self.GetChild(self.childCount() - 1)->gameObject());
    transforms.clear();
    nodes_.clear();

    const glm::vec3 origin = self.position();
    for (int32_t i = 0; i < nodesNumber; ++i) {
        // The i + 1 puts node 0 one step away from the origin: with distance 2 along x, the nodes
        // start at 2, 4, 6 and so on.
        glm::vec3 p = origin + direction * distance * static_cast<float>(i + 1);
        engine::RaycastHit hit;
        if (ProbeGround(p, groundTag_, hit)) p = hit.point + glm::vec3(0.0f, 2.0f, 0.0f);
        engine::GameObject* node = engine::GameObject::Create(fmt::format("Node {}", i), &self);
        node->transform().SetPosition(p);
        transforms.emplace_back(node);
        Node n;
        // Velocity is the difference between position and previous, so equal values start the node
        // at rest.
        n.position = n.previous = p;
        nodes_.push_back(n);
    }
    currentDistance = distance;
    currentNodesN = nodesNumber;
    currentDirection = direction;
    CopyNodesToLine();
}

void RopeRenderer::ignoreCollisionWithAllExceptTag(std::string_view tag) {
    groundTag_ = std::string(tag);
    // Dropping the cached ground makes each node probe again with the new tag.
    for (Node& n : nodes_) n.ground = {};
}

void RopeRenderer::Pin(int node, const engine::Transform* at) {
    if (node < 0 || static_cast<size_t>(node) >= nodes_.size() || !at) return;
    Node& n = nodes_[static_cast<size_t>(node)];
    n.pinned = true;
    // Simulate follows this object every frame; once it is gone, the node stays pinned at its last
    // place.
    n.pinnedTo = at->gameObject();
    n.position = n.previous = at->position();
    if (engine::GameObject* go = transforms[static_cast<size_t>(node)].Get()) go->transform().SetPosition(n.position);
}

void RopeRenderer::HangBetween(const engine::Transform* from, const engine::Transform* to) {
    // Two nodes are the minimum, as t below is divided by the node count minus one.
    if (!from || !to || nodes_.size() < 2) return;
    const glm::vec3 a = from->position();
    const glm::vec3 b = to->position();
    // The slack bulges sideways in a parabola of about the rope's length, so that the rope starts
    // neither stretched nor pushed together and falls into a smooth curve on the ground.
    const glm::vec3 chord = b - a;
    const float span = glm::length(chord);
    const float length = distance * static_cast<float>(nodes_.size() - 1);
    glm::vec3 side = glm::cross(chord, glm::vec3(0.0f, 1.0f, 0.0f));
    // A vertical chord has no sideways direction and its cross product is zero, which cannot be
    // normalized, so the x axis is used.
    side = glm::length(side) > 1e-4f ? glm::normalize(side) : glm::vec3(1.0f, 0.0f, 0.0f);
    // A shallow parabola of height h is about span + 8h² / (3 span) long, solved here for h.
    // Eleven nodes 1 apart give length 10; over a span of 8 the bulge is sqrt(6), about 2.45. The
    // 0.1 minimum keeps a bulge when both ends coincide.
    const float bulge = length > span ? std::sqrt(3.0f * std::max(span, 0.1f) * (length - span) / 8.0f) : 0.0f;
    const float last = static_cast<float>(nodes_.size() - 1);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const float t = static_cast<float>(i) / last;
        Node& n = nodes_[i];
        // The factor 4t(1 - t) is 0 at both ends and 1 in the middle.
        n.position = n.previous = a + chord * t + side * (4.0f * bulge * t * (1.0f - t));
        if (engine::GameObject* go = transforms[i].Get()) go->transform().SetPosition(n.position);
    }
    Pin(0, from);
    Pin(static_cast<int>(nodes_.size() - 1), to);
    CopyNodesToLine();
}

bool RopeRenderer::GroundHeight(Ground& g, glm::vec3 p, float& height) const {
    const glm::vec2 xz(p.x, p.z);
    // The ray is cast again only for a first probe, after enough sideways movement, or when the
    // terrain found earlier no longer exists. A miss is cached too, so a node without ground
    // doesn't cast every frame.
    if (!g.probed || glm::distance(xz, g.probedAt) > kReprobe || (g.terrain.RawGeneration() != 0 && !g.terrain)) {
        engine::RaycastHit hit;
        g.probed = true;
        g.probedAt = xz;
        g.found = ProbeGround(p, groundTag_, hit);
        if (g.found) {
            g.point = hit.point;
            // GroundHeight divides by normal.y, so a nearly vertical face is treated as level
            // ground.
            g.normal = hit.normal.y > 0.05f ? hit.normal : glm::vec3(0.0f, 1.0f, 0.0f);
            g.terrain = dynamic_cast<engine::TerrainCollider*>(hit.collider);
        }
    }
    if (!g.found) return false;
    if (const engine::TerrainCollider* terrain = g.terrain.Get()) {
        height = terrain->SampleHeight(p);
        return true;
    }
    // Any other ground: the plane through the probed point.
    const glm::vec3 d = p - g.point;
    // With normal (-0.6, 0.8, 0), moving 0.4 along x raises the ground by 0.6 * 0.4 / 0.8 = 0.3.
    height = g.point.y - (g.normal.x * d.x + g.normal.z * d.z) / g.normal.y;
    return true;
}

void RopeRenderer::Simulate(float dt) {
    if (nodes_.size() != transforms.size() || dt <= 0.0f) return;
    dt = std::min(dt, kMaxStep);
    const glm::vec3 gravity = engine::Physics::gravity() * dt * dt;
    for (Node& n : nodes_) {
        if (n.pinned) {
            // Setting previous as well leaves a pinned node without velocity, however far its
            // target moved.
            if (const engine::GameObject* at = n.pinnedTo.Get()) n.position = at->transform().position();
            n.previous = n.position;
            continue;
        }
        const glm::vec3 velocity = (n.position - n.previous) * kDamping;
        n.previous = n.position;
        n.position += velocity + gravity;
    }
    const float rest = distance;
    // Correcting one segment disturbs its neighbours, so repeated passes bring the whole chain
    // closer to its rest lengths.
    for (int k = 0; k < kIterations; ++k) {
        for (size_t i = 1; i < nodes_.size(); ++i) {
            Node& a = nodes_[i - 1];
            Node& b = nodes_[i];
            const glm::vec3 d = b.position - a.position;
            const float len = glm::length(d);
            // Nodes at the same spot give no direction to push along, and the correction would
            // divide by zero.
            if (len <= 1e-6f) continue;
            const float wa = a.pinned ? 0.0f : 1.0f;
            const float wb = b.pinned ? 0.0f : 1.0f;
            if (wa + wb == 0.0f) continue;
            // The error is shared by the free ends: at rest 1 and length 1.5, two free nodes move
            // 0.25 each, while beside a pinned node the free one moves the full 0.5.
            const glm::vec3 correction = d * ((len - rest) / (len * (wa + wb)));
            a.position += correction * wa;
            b.position -= correction * wb;
        }
    }
    // The ground comes after the length passes so that they can't pull a node back under it in the
    // same frame.
    for (Node& n : nodes_) {
        if (n.pinned) continue;
        float ground = 0.0f;
        if (!GroundHeight(n.ground, n.position, ground)) continue;
        const float floor = ground + kNodeRadius;
        if (n.position.y < floor) {
            n.position.y = floor;
            // Without raising previous too, the lift would count as upward velocity in the next
            // frame and make the node hop.
            if (n.previous.y < floor) n.previous.y = floor;
            // Friction: the node keeps only part of its sideways motion while it lies on the ground.
            n.previous.x += (n.position.x - n.previous.x) * kGroundFriction;
            n.previous.z += (n.position.z - n.previous.z) * kGroundFriction;
        }
    }
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (engine::GameObject* go = transforms[i].Get()) go->transform().SetPosition(nodes_[i].position);
}

void RopeRenderer::CopyNodesToLine() {
    engine::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    line->SetPositionCount(static_cast<int>(transforms.size()));
    for (size_t i = 0; i < transforms.size(); ++i) {
        const glm::vec3 p = i < nodes_.size() ? nodes_[i].position
                            : transforms[i] ? transforms[i]->transform().position()
                                            : glm::vec3(0.0f);
        line->SetPosition(static_cast<int>(i), p);
    }
}

void RopeRenderer::Update() {
    Simulate(engine::Time::deltaTime());
    if (updateRope && lineRenderer) CopyNodesToLine();
}

void RopeRenderer::PermanentlyFreezeRope() {
    CopyNodesToLine();  // the line keeps the nodes' last places
    // An Update after the lists are emptied could set the line's point count to 0, so the
    // component is switched off before that.
    SetEnabled(false);
    for (const engine::Ref<engine::GameObject>& node : transforms)
        if (engine::GameObject* n = node.Get()) engine::Destroy(n);
    transforms.clear();
    nodes_.clear();
    engine::Destroy(this);
}

// The rope may be destroyed during the wait, so a Ref is held and checked afterwards instead of a
// plain pointer.
engine::Routine RopeRenderer::FreezeAfter(engine::Ref<RopeRenderer> rope, float seconds) {
    co_await engine::WaitSeconds(seconds);
    if (RopeRenderer* r = rope.Get()) r->PermanentlyFreezeRope();
}
