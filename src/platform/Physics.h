// Physics: colliders, rigid bodies and joints as components, and the queries against them (rays,
// sphere sweeps, overlaps). A collision library runs behind these types; none of its types appear here.
//
// Conventions: +X right, +Y up, +Z forward, like the scene graph; distances in world units, angles of
// joint limits in degrees, angular velocities in radians per second.
//
// Colliders follow their object: world position, rotation and lossy scale (negative scale is taken as
// positive), and its active and enabled state (an inactive object or a disabled collider is not hit and
// does not collide). Transforms are read when the physics steps (every Time::fixedDeltaTime) and at the
// first query of each frame; a transform changed later in the same frame is seen by queries from the
// next frame on, or at once after Physics::SyncTransforms() (or with SetAutoSyncTransforms(true)).
// Changes made through this interface (adding, enabling, disabling colliders, setting their fields,
// moving bodies with MovePosition) are seen by the next query.
//
// A collider belongs to the nearest live Rigidbody on its object or above it; the solid colliders of a
// body (box, sphere, capsule, convex mesh; not triggers) make up its shape. Triangle meshes and
// terrains never move with dynamics: under a body they only follow its transform.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Render.h"  // Bounds, Mesh

namespace engine {

class Collider;
class Rigidbody;
namespace detail {
struct PhysicsWorld;
}

// A half-line: the direction is normalised by the constructor (and by every query).
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    Ray(glm::vec3 o, glm::vec3 d);
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
    glm::vec3 point{0.0f};   // where the surface was hit (a sweep: where the sphere touched it)
    glm::vec3 normal{0.0f};  // surface normal at the hit, facing the query
    float distance = 0.0f;   // along the ray from its origin (a sweep: how far the centre travelled)
    Collider* collider = nullptr;

    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;  // the collider's attached body, or null
};

// Bit i selects colliders on layer i (0..31).
using LayerMask = uint32_t;

// ---------------------------------------------------------------------------------------------------
// Colliders

class Collider : public Component {
    VI_COMPONENT(Collider)
public:
    ~Collider() override;

    // Triggers are hit by queries that ask for them but never collide with bodies.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // 0..31; queries filter by layer mask.
    int layer() const { return layer_; }
    void SetLayer(int layer);

    // The Rigidbody this collider belongs to (nearest live one on its object or a parent), or null.
    Rigidbody* attachedRigidbody() const;
    // The world box around the collider; empty while it is not live (disabled, inactive, no shape).
    Bounds bounds() const;

    void Reflect(FieldVisitor& v) override;  // isTrigger, layer
    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    // Derived setters call it: the shape is rebuilt before the next query or step.
    void ShapeChanged();

private:
    friend struct detail::PhysicsWorld;
    bool isTrigger_ = false;
    int layer_ = 0;
    int32_t handle_ = -1;  // entry in the physics world while live
};

// The world box around the live colliders of the first object tagged `tag` that has any (the terrain of the
// loaded map, say); null, and `out` left empty, when none has.
GameObject* ColliderBoundsOfTagged(std::string_view tag, Bounds& out);

class BoxCollider final : public Collider {
    VI_COMPONENT(BoxCollider)
public:
    glm::vec3 center() const { return center_; }
    void SetCenter(glm::vec3 c);
    glm::vec3 size() const { return size_; }
    void SetSize(glm::vec3 s);
    void Reflect(FieldVisitor& v) override;  // center, size

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
    VI_COMPONENT(SphereCollider)
public:
    glm::vec3 center() const { return center_; }
    void SetCenter(glm::vec3 c);
    // Scaled by the largest component of the lossy scale.
    float radius() const { return radius_; }
    void SetRadius(float r);
    void Reflect(FieldVisitor& v) override;  // center, radius

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
    VI_COMPONENT(CapsuleCollider)
public:
    glm::vec3 center() const { return center_; }
    void SetCenter(glm::vec3 c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    // Total height, caps included (never less than twice the radius).
    float height() const { return height_; }
    void SetHeight(float h);
    // Axis of the capsule: 0 X, 1 Y, 2 Z.
    int direction() const { return direction_; }
    void SetDirection(int axis);
    void Reflect(FieldVisitor& v) override;  // center, radius, height, direction

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A triangle mesh (static: it never moves with dynamics, and rays hit only the side its triangles face,
// the outward normal being cross(b - a, c - a)) or, with convex set, the convex hull of the vertices
// (which can belong to a moving body). Without vertices of its own it takes the mesh of a MeshFilter on
// the same object when it is enabled.
class MeshCollider final : public Collider {
    VI_COMPONENT(MeshCollider)
public:
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
    void SetMesh(const Mesh& mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool convex);
    void Reflect(FieldVisitor& v) override;  // vertices, indices, convex

private:
    std::vector<glm::vec3> vertices_;
    std::vector<uint32_t> indices_;
    bool convex_ = false;
};

// A height field over the object's local XZ plane: sample (i, j) stands at local
// (i × spacing, heights[j × samplesX + i], j × spacing). Each grid cell is split into two triangles along
// the diagonal from (i, j) to (i + 1, j + 1) when i + j is even, and from (i + 1, j) to (i, j + 1) when
// odd (the cells of BuildTerrainMesh). Rays hit it from above only.
class TerrainCollider final : public Collider {
    VI_COMPONENT(TerrainCollider)
public:
    // samplesX, samplesZ ≥ 2, spacing > 0, heights.size() == samplesX × samplesZ; otherwise an error is
    // logged and the terrain keeps its previous heights.
    void SetHeights(int samplesX, int samplesZ, float spacing, std::vector<float> heights);
    int samplesX() const { return samplesX_; }
    int samplesZ() const { return samplesZ_; }
    float spacing() const { return spacing_; }
    const std::vector<float>& heights() const { return heights_; }

    // World height of the surface (the triangles above) at the world x/z of worldPos, clamped to the
    // grid; the object's position.y when there are no heights.
    float SampleHeight(glm::vec3 worldPos) const;
    void Reflect(FieldVisitor& v) override;  // samplesX, samplesZ, spacing, heights

private:
    int samplesX_ = 0;
    int samplesZ_ = 0;
    float spacing_ = 1.0f;
    std::vector<float> heights_;
};

// ---------------------------------------------------------------------------------------------------
// Bodies

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
VI_ENUM_MEMBERS(RigidbodyConstraints, None, FreezePositionX, FreezePositionY, FreezePositionZ, FreezeRotationX,
                FreezeRotationY, FreezeRotationZ, FreezePosition, FreezeRotation, FreezeAll);
VI_ENUM_FLAGS(RigidbodyConstraints);
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool Any(RigidbodyConstraints c) { return static_cast<int>(c) != 0; }

enum class ForceMode : int {
    Force = 0,           // mass × distance / s², over the next step
    Impulse = 1,         // mass × distance / s, at once
    VelocityChange = 2,  // distance / s, at once, whatever the mass
    Acceleration = 5,    // distance / s², over the next step, whatever the mass
};

// A body moved by the simulation (dynamic) or by its transform and MovePosition (kinematic). A dynamic
// body writes its pose to its Transform after every step; moving the Transform teleports the body.
// Freezes hold world axes.
class Rigidbody final : public Component {
    VI_COMPONENT(Rigidbody)
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float m);
    // Velocity lost per second, as a rate (0: none).
    float drag() const { return drag_; }
    void SetDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool k);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints c);

    glm::vec3 velocity() const;
    void SetVelocity(glm::vec3 v);
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(glm::vec3 w);
    // The body's pose as the simulation has it (the transform's origin).
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 worldCenterOfMass() const;

    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
    // Moves the body to the pose at the next step: kinematic bodies sweep there (pushing what they
    // meet), dynamic ones are placed there.
    void MovePosition(glm::vec3 worldPosition);
    void MoveRotation(glm::quat worldRotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void Reflect(FieldVisitor& v) override;  // mass, drag, angularDrag, useGravity, isKinematic, constraints
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::PhysicsWorld;
    void PropsChanged();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    glm::vec3 velocity_{0.0f};  // kept while the body is not live
    glm::vec3 angularVelocity_{0.0f};
    int32_t handle_ = -1;
};

// ---------------------------------------------------------------------------------------------------
// Joints. A joint sits on an object with a Rigidbody and ties it to connectedBody, or to a fixed point in
// the world when connectedBody was never set. A joint whose connected body has been destroyed holds
// nothing. The joined bodies do not collide with each other unless enableCollision.

class Joint : public Component {
    VI_COMPONENT(Joint)
public:
    ~Joint() override;

    Rigidbody* connectedBody() const { return connectedBody_.Get(); }
    // Null ties the joint to the world.
    void SetConnectedBody(Rigidbody* body);
    // The joint's point in this object's local space.
    glm::vec3 anchor() const { return anchor_; }
    void SetAnchor(glm::vec3 a);
    // The same point in the connected body's local space (world space without one). With
    // autoConfigureConnectedAnchor it is computed when the joint starts or gets a new connected body, so
    // that both points coincide then.
    glm::vec3 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(glm::vec3 a);
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void SetAutoConfigureConnectedAnchor(bool on);
    // Main axis in this object's local space: the hinge axis, or the twist axis of a character joint.
    glm::vec3 axis() const { return axis_; }
    void SetAxis(glm::vec3 a);
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool on);

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Joint() = default;
    void JointChanged();

private:
    friend struct detail::PhysicsWorld;
    void Configure();  // auto-configured anchor and rest orientation from the present poses

    Ref<Rigidbody> connectedBody_;
    glm::vec3 anchor_{0.0f};
    glm::vec3 connectedAnchor_{0.0f};
    glm::vec3 axis_{1.0f, 0.0f, 0.0f};
    bool autoConfigure_ = true;
    bool enableCollision_ = false;
    glm::quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};  // this body's rotation in the connected frame at rest
    bool configured_ = false;
    int32_t handle_ = -1;
};

// Holds the two bodies in their relative pose.
class FixedJoint final : public Joint {
    VI_COMPONENT(FixedJoint)
};

struct JointLimits {
    float min = 0.0f;  // degrees
    float max = 0.0f;
    void Reflect(FieldVisitor& v);
};
struct JointMotor {
    float targetVelocity = 0.0f;  // degrees per second
    float force = 0.0f;           // the most torque it may use
    void Reflect(FieldVisitor& v);
};

// Turns about axis through anchor.
class HingeJoint final : public Joint {
    VI_COMPONENT(HingeJoint)
public:
    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool on);
    JointLimits limits() const { return limits_; }
    void SetLimits(JointLimits l);
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool on);
    JointMotor motor() const { return motor_; }
    void SetMotor(JointMotor m);
    // Degrees turned from the rest pose; 0 while the joint is not built.
    float angle() const;
    void Reflect(FieldVisitor& v) override;

private:
    friend struct detail::PhysicsWorld;
    bool useLimits_ = false;
    JointLimits limits_;
    bool useMotor_ = false;
    JointMotor motor_;
};

// A ball joint with limits: twist about axis, swing about swingAxis (swing1) and about
// axis × swingAxis (swing2). Projection puts the bodies back within projectionDistance of each other
// after each step when the solver leaves them further apart.
class CharacterJoint final : public Joint {
    VI_COMPONENT(CharacterJoint)
public:
    glm::vec3 swingAxis() const { return swingAxis_; }
    void SetSwingAxis(glm::vec3 a);
    float lowTwistLimit() const { return lowTwist_; }
    float highTwistLimit() const { return highTwist_; }
    void SetTwistLimits(float low, float high);
    float swing1Limit() const { return swing1_; }
    float swing2Limit() const { return swing2_; }
    void SetSwingLimits(float swing1, float swing2);
    bool enableProjection() const { return enableProjection_; }
    void SetEnableProjection(bool on);
    float projectionDistance() const { return projectionDistance_; }
    void SetProjectionDistance(float d);
    void Reflect(FieldVisitor& v) override;

private:
    friend struct detail::PhysicsWorld;
    glm::vec3 swingAxis_{0.0f, 1.0f, 0.0f};
    float lowTwist_ = -20.0f;
    float highTwist_ = 70.0f;
    float swing1_ = 40.0f;
    float swing2_ = 40.0f;
    bool enableProjection_ = false;
    float projectionDistance_ = 0.1f;
};

// ---------------------------------------------------------------------------------------------------
// Queries and world settings

namespace Physics {

inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr LayerMask AllLayers = 0xFFFFFFFFu;

// The first collider along the ray. A ray that starts inside a solid (box, sphere, capsule, convex
// mesh) does not hit it; meshes and terrains are hit only from the side their surface faces.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity, LayerMask layerMask = AllLayers,
             bool hitTriggers = true);
// Every collider along the ray (its first hit each), nearest first.
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity, LayerMask layerMask = AllLayers,
                                   bool hitTriggers = true);
// A sphere of the radius swept from ray.origin along the ray. Colliders the sphere overlaps where it
// starts are not reported.
bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Infinity,
                LayerMask layerMask = AllLayers, bool hitTriggers = true);
std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = Infinity,
                                      LayerMask layerMask = AllLayers, bool hitTriggers = true);
// Colliders touching or inside the volume, each once, in no particular order.
std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, LayerMask layerMask = AllLayers,
                                     bool hitTriggers = true);
std::vector<Collider*> OverlapBox(glm::vec3 center, glm::vec3 halfExtents,
                                  glm::quat orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                  LayerMask layerMask = AllLayers, bool hitTriggers = true);
bool CheckSphere(glm::vec3 center, float radius, LayerMask layerMask = AllLayers, bool hitTriggers = true);

// Stops (or allows again) contacts between two colliders. The setting lasts until one of them is
// destroyed. Colliders of the same two bodies count as one pair of bodies.
void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
bool GetIgnoreCollision(const Collider* a, const Collider* b);

// Default (0, -9.81, 0).
void SetGravity(glm::vec3 g);
glm::vec3 gravity();

// Reads every changed transform now.
void SyncTransforms();
// When on, every query reads the changed transforms first (costs a pass over all colliders per query).
void SetAutoSyncTransforms(bool on);
bool autoSyncTransforms();
// Collider shapes built since the process started (a measure of the work behind enabling, resizing and
// rescaling colliders; a re-enabled collider that did not change builds none).
uint64_t ShapesBuilt();

}  // namespace Physics

}  // namespace engine
