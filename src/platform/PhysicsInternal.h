// The physics world behind the components of Physics.h. Private to src/platform/Physics*.cpp: it is the
// only place the collision library's types are seen.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace engine::detail {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// The pose frame of a transform: world rotation and position, no scale.
btTransform PoseOf(const Transform& t);
// Identity of a collider for ignored pairs: slot and generation.
uint64_t ColliderId(const Collider* c);

enum class ShapeKind : uint8_t { None, Box, Sphere, Capsule, Hull, Mesh, Terrain };

// btCollisionObject user index: what the user pointer points to.
inline constexpr int kColliderObject = 1;  // ColliderEntry
inline constexpr int kBodyObject = 2;      // BodyEntry

// A copy of a terrain's heights (the shape reads it) and what the ray walk needs.
struct TerrainData {
    int nx = 0, nz = 0;  // samples
    std::vector<float> heights;
    float minH = 0.0f, maxH = 0.0f;
    glm::vec3 cell{1.0f};  // world size of one grid unit along x, y (height) and z, scale included
    int chunk = 16;        // cells per side of a chunk
    int chunksX = 0, chunksZ = 0;
    std::vector<glm::vec2> chunkRange;  // min and max height of every chunk (its border samples included)

    float H(int i, int j) const { return heights[static_cast<size_t>(j) * nx + i]; }
    void BuildChunks();
};

// Height plane of one triangle in grid units: h = a + b·fx + c·fz, fx, fz in [0, 1] inside cell (i, j).
struct CellPlane {
    float a, b, c;
};
// The triangle of cell (i, j) holding (fx, fz), as split by TerrainCollider.
CellPlane TerrainPlaneAt(const float* heights, int nx, int i, int j, float fx, float fz);
// The first hit from above of o + d·t, t in [0, tMax], in grid units (x, z in cells, y in heights);
// gridNormal is the upward normal of the plane hit, in grid units.
bool TerrainRay(const TerrainData& T, glm::vec3 o, glm::vec3 d, float tMax, float& t, glm::vec3& gridNormal);
// A sphere of radius r swept along o + d·t in the terrain's pose frame with its scale (sample (i, j) at
// (i·cell.x, h·cell.y, j·cell.z)); false when it overlaps the surface at t = 0.
bool TerrainSweep(const TerrainData& T, glm::vec3 o, glm::vec3 d, float r, float tMax, float& t, glm::vec3& n);

// Exact tests in a shape's own frame, d of unit length. Rays: t of the entry point and the outward normal
// there; a ray starting inside does not hit. Sweeps of a sphere of radius r: t of the first touch and the
// outward normal of the surface at the touch point (the point is o + d·t − n·r); a sphere overlapping the
// shape at t = 0 does not hit.
namespace geom {
bool RayBox(glm::vec3 o, glm::vec3 d, glm::vec3 half, float tMax, float& t, glm::vec3& n);
bool RaySphere(glm::vec3 o, glm::vec3 d, glm::vec3 center, float r, float tMax, float& t, glm::vec3& n);
bool RayCapsule(glm::vec3 o, glm::vec3 d, glm::vec3 p, glm::vec3 q, float r, float tMax, float& t, glm::vec3& n);
bool RayHull(glm::vec3 o, glm::vec3 d, const std::vector<btVector4>& planes, float tMax, float& t, glm::vec3& n);
bool SweepBox(glm::vec3 o, glm::vec3 d, float r, glm::vec3 half, float tMax, float& t, glm::vec3& n);
bool SweepTriangle(glm::vec3 o, glm::vec3 d, float r, glm::vec3 a, glm::vec3 b, glm::vec3 c, float tMax, float& t,
                   glm::vec3& n);
glm::vec3 ClosestOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c);
}  // namespace geom

struct BodyEntry;

struct ColliderEntry {
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    uint32_t index = 0;     // in PhysicsWorld::colliders
    uint64_t id = 0;        // ColliderId
    uint64_t version = 0;   // transform version last read
    bool queued = false;    // in PhysicsWorld::dirtyColliders
    bool rebuildShape = true;
    bool trigger = false;
    uint32_t layerBit = 1;
    bool follower = false;  // standalone, but under a body

    // Shape, built from the component's fields and the transform's lossy scale (baked in).
    ShapeKind kind = ShapeKind::None;
    std::unique_ptr<btCollisionShape> shape;
    glm::vec3 scale{0.0f};
    btTransform offset = btTransform::getIdentity();  // shape frame in the collider's pose frame
    glm::vec3 half{0.0f};                              // box half extents
    float radius = 0.0f;                               // sphere, capsule
    float halfSegment = 0.0f;                          // capsule: half the distance between cap centres
    int axis = 1;                                      // capsule
    std::vector<btVector4> planes;                     // hull faces n·x + w = 0, n outwards
    glm::vec3 localMin{0.0f}, localMax{0.0f};          // box around the shape in the shape frame
    std::vector<glm::vec3> meshVertices;               // triangle mesh, scaled
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<TerrainData> terrain;

    // Where it lives: its own static object, or a child of a body's compound.
    std::unique_ptr<btCollisionObject> object;
    BodyEntry* body = nullptr;
    btTransform relative = btTransform::getIdentity();  // member: shape frame in the body's pose frame
    btTransform child = btTransform::getIdentity();     // member: compound child transform

    bool Solid() const {
        return kind == ShapeKind::Box || kind == ShapeKind::Sphere || kind == ShapeKind::Capsule ||
               kind == ShapeKind::Hull;
    }
    // World transform of the shape; valid while it is placed (object or body).
    btTransform ShapeTransform() const;
};

struct JointEntry;

struct BodyEntry {
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;
    uint32_t index = 0;
    uint64_t version = 0;
    bool queued = false;
    bool rebuild = true;  // compound, mass, flags
    bool inWorld = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderEntry*> members;
    btVector3 com{0, 0, 0};  // centre of mass in the pose frame
    bool movePending = false, rotatePending = false;
    glm::vec3 movePosition{0.0f};
    glm::quat moveRotation{1.0f, 0.0f, 0.0f, 0.0f};

    btTransform PoseFromBody() const;  // the transform's pose the body's frame stands for
};

struct JointEntry {
    Joint* joint = nullptr;
    uint32_t index = 0;
    bool dirty = true;
    bool warned = false;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyEntry* a = nullptr;
    BodyEntry* b = nullptr;  // null: the world
    btTransform frameA = btTransform::getIdentity();
    btTransform frameB = btTransform::getIdentity();
};

struct PhysicsWorld;

// Pairs whose colliders were told to ignore each other never reach the narrow phase.
class Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, const PhysicsWorld* world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

private:
    const PhysicsWorld* world_;
};

// Static colliders get their boxes from the sync when they move, so a step only refreshes the boxes of
// awake bodies (the library's default walks every object).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
};

// One query hit before it becomes a RaycastHit.
struct QueryHit {
    float t = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    ColliderEntry* entry = nullptr;
};

struct PhysicsWorld final : EngineSystem {
    static PhysicsWorld& Get();
    static PhysicsWorld* IfExists();

    PhysicsWorld();
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;
    bool Resting() const;
    void Reset() override;

    // Components.
    ColliderEntry* Entry(const Collider* c) const {
        return c && c->handle_ >= 0 ? colliders[static_cast<size_t>(c->handle_)].get() : nullptr;
    }
    BodyEntry* Entry(const Rigidbody* r) const {
        return r && r->handle_ >= 0 ? bodies[static_cast<size_t>(r->handle_)].get() : nullptr;
    }
    JointEntry* Entry(const Joint* j) const {
        return j && j->handle_ >= 0 ? joints[static_cast<size_t>(j->handle_)].get() : nullptr;
    }
    void AddCollider(Collider* c);
    // keepShape: the collider is only disabled; its entry (with the built shape) waits for its return,
    // so enabling it again does not rebuild the shape unless its fields or scale changed meanwhile.
    void RemoveCollider(Collider* c, bool keepShape = false);
    void ColliderChanged(Collider* c, bool shape);
    void ForgetCollider(const Collider* c);  // destroyed: drop its ignored pairs
    void AddBody(Rigidbody* r);
    void RemoveBody(Rigidbody* r);
    void BodyChanged(Rigidbody* r);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void JointChanged(Joint* j);

    // Transforms into the world.
    void PrepareQuery();
    void Sync(bool full);
    void QueueCollider(ColliderEntry* e);
    void QueueBody(BodyEntry* b);
    void ProcessCollider(ColliderEntry& e);
    void ProcessBody(BodyEntry& b);
    void BuildShape(ColliderEntry& e, glm::vec3 scale);
    bool PlaceStandalone(ColliderEntry& e, bool shapeChanged);  // false: it stood there already
    void RemoveStandalone(ColliderEntry& e);
    void Detach(ColliderEntry& e);
    void RebuildBody(BodyEntry& b);
    void ApplyBodyProps(BodyEntry& b);
    BodyEntry* FindBody(const Collider* c) const;
    void TeleportBody(BodyEntry& b);
    void MarkSubtree(GameObject* go);
    void MarkJointsOf(const BodyEntry* b);

    // Joints (built before a step).
    void BuildJoint(JointEntry& j);
    void DropConstraint(JointEntry& j);
    void ProjectJoints();

    // Ignored pairs.
    bool Ignored(const btCollisionObject* a, const btCollisionObject* b) const;
    void SetIgnore(const Collider* a, const Collider* b, bool ignore);
    bool IsIgnored(uint64_t a, uint64_t b) const;

    // Narrow phase of one collider, in world space.
    bool RayEntry(ColliderEntry& e, const btCollisionObject* obj, glm::vec3 o, glm::vec3 d, float tMax,
                  QueryHit& hit) const;
    bool SweepEntry(ColliderEntry& e, const btCollisionObject* obj, glm::vec3 o, glm::vec3 d, float radius,
                    float tMax, QueryHit& hit);
    bool SweepByLibrary(ColliderEntry& e, const btCollisionObject* obj, const btTransform& xf, glm::vec3 o, glm::vec3 d,
                        float radius, float tMax, QueryHit& hit);
    bool Overlaps(ColliderEntry& e, btCollisionObject& probe);
    bool Accept(const ColliderEntry& e, LayerMask mask, bool triggers) const {
        return (mask & e.layerBit) != 0 && (triggers || !e.trigger);
    }
    // Ray segment limit for an unbounded query: where the ray leaves the world box.
    float ClipToWorld(glm::vec3 o, glm::vec3 d, float maxDistance, float margin) const;
    void RayQuery(glm::vec3 o, glm::vec3 d, float maxDistance, LayerMask mask, bool triggers, bool all,
                  std::vector<QueryHit>& out);
    void SweepQuery(glm::vec3 o, glm::vec3 d, float radius, float maxDistance, LayerMask mask, bool triggers,
                    bool all, std::vector<QueryHit>& out);
    void OverlapQuery(btConvexShape& shape, const btTransform& xf, LayerMask mask, bool triggers, bool firstOnly,
                      std::vector<ColliderEntry*>& out);

    // Bullet.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<DynamicsWorld> world;
    void CreateWorld();

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<ColliderEntry*> dirtyColliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<BodyEntry*> dirtyBodies;
    std::vector<Transform*> moved;  // reused by every sync
    std::vector<std::unique_ptr<JointEntry>> joints;
    std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // replaced shapes, freed after a sync
    // Entries of disabled colliders, keeping their shapes for when they are enabled again.
    std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> parked;

    struct PairHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& p) const {
            return std::hash<uint64_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
        }
    };
    std::unordered_set<std::pair<uint64_t, uint64_t>, PairHash> ignored;
    std::unordered_map<uint64_t, std::vector<uint64_t>> ignoredBy;

    // Moves on with every change a query could see (a collider placed, moved, changed or removed, a body
    // moved or rebuilt, a step taken): queries asked again of the same content give the same answers.
    uint64_t contentVersion = 0;
    // The last few sphere sweeps for all hits, with the content they were asked of (the camera asks the
    // same ones every frame while nothing moves).
    struct SweepAsked {
        glm::vec3 origin{0.0f}, direction{0.0f};
        float radius = 0.0f, maxDistance = 0.0f;
        LayerMask mask = 0;
        bool triggers = false;
        bool operator==(const SweepAsked&) const = default;
    };
    struct SweepMemo {
        static constexpr size_t kSize = 4;
        struct Slot {
            bool valid = false;
            uint64_t version = 0;
            SweepAsked asked;
            std::vector<RaycastHit> hits;
        };
        std::array<Slot, kSize> slots;
        size_t next = 0;
    };
    SweepMemo sweepMemo;

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool autoSync = false;
    uint64_t syncedFrame = ~0ull;
    bool fullSyncPending = true;
    int followers = 0;
};

}  // namespace engine::detail
