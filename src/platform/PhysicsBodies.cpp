// Rigid bodies and joints: the components and the constraints built from them.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/PhysicsInternal.h"
#include "platform/Time.h"

namespace engine {

using detail::BodyEntry;
using detail::PhysicsWorld;
using detail::ToBt;
using detail::ToGlm;

// ---------------------------------------------------------------------------------------------------
// Rigidbody

namespace {
// The body, placed in the world (a body added this frame is placed first).
BodyEntry* Placed(const Rigidbody* r) {
    // Sync runs only for a body not in the world yet, and the entry is looked up again afterwards.
    // Callers get null when the body is still not placed, and then do nothing or fall back to the
    // transform.
    PhysicsWorld& w = PhysicsWorld::Get();
    BodyEntry* b = w.Entry(r);
    if (b && !b->inWorld) {
        w.Sync(false);
        b = w.Entry(r);
    }
    return b && b->inWorld ? b : nullptr;
}
}  // namespace

Rigidbody::~Rigidbody() {
    // After OnDisable this is a second RemoveBody for the same body. With no physics world there
    // is nothing to remove.
    if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->RemoveBody(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().RemoveBody(this); }

void Rigidbody::PropsChanged() {
    // A negative handle means the body is not live. The setters then only store the value in its
    // field.
    if (handle_ >= 0) PhysicsWorld::Get().BodyChanged(this);
}

void Rigidbody::SetMass(float m) {
    mass_ = m;
    PropsChanged();
}
void Rigidbody::SetDrag(float d) {
    drag_ = d;
    PropsChanged();
}
void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = d;
    PropsChanged();
}
void Rigidbody::SetUseGravity(bool g) {
    useGravity_ = g;
    PropsChanged();
}
void Rigidbody::SetIsKinematic(bool k) {
    isKinematic_ = k;
    PropsChanged();
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    PropsChanged();
}

glm::vec3 Rigidbody::velocity() const {
    // While the body has an entry, the simulation holds the velocity and velocity_ is not updated.
    // The field answers only when there is no entry.
    BodyEntry* b = PhysicsWorld::Get().Entry(this);
    return b ? ToGlm(b->body->getLinearVelocity()) : velocity_;
}
void Rigidbody::SetVelocity(glm::vec3 v) {
    if (BodyEntry* b = PhysicsWorld::Get().Entry(this)) {
        // The linear factor masks the velocity per world axis: (3, 4, 5) with factor (1, 0, 1)
        // becomes (3, 0, 5).
        b->body->setLinearVelocity(ToBt(v) * b->body->getLinearFactor());
        // Setting a velocity does not wake a sleeping body, so it would stay put without this.
        // Passing true forces activation even on a kinematic body, hence the check.
        if (!isKinematic_) b->body->activate(true);
    } else {
        velocity_ = v;
    }
}
glm::vec3 Rigidbody::angularVelocity() const {
    BodyEntry* b = PhysicsWorld::Get().Entry(this);
    return b ? ToGlm(b->body->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::SetAngularVelocity(glm::vec3 w) {
    if (BodyEntry* b = PhysicsWorld::Get().Entry(this)) {
        b->body->setAngularVelocity(ToBt(w) * b->body->getAngularFactor());
        if (!isKinematic_) b->body->activate(true);
    } else {
        angularVelocity_ = w;
    }
}

glm::vec3 Rigidbody::position() const {
    BodyEntry* b = PhysicsWorld::Get().Entry(this);
    // The library's body origin is the centre of mass, so PoseFromBody is needed to get back to
    // the transform's origin. Before the body is placed, the transform is the only valid pose.
    return b && b->inWorld ? ToGlm(b->PoseFromBody().getOrigin()) : transform().position();
}
glm::quat Rigidbody::rotation() const {
    BodyEntry* b = PhysicsWorld::Get().Entry(this);
    return b && b->inWorld ? ToGlm(b->body->getWorldTransform().getRotation()) : transform().rotation();
}
glm::vec3 Rigidbody::worldCenterOfMass() const {
    // Goes through Placed, unlike position(), so asking for the centre of mass may run a Sync.
    BodyEntry* b = Placed(this);
    return b ? ToGlm(b->body->getCenterOfMassPosition()) : transform().position();
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    BodyEntry* b = Placed(this);
    // Forces on a kinematic body, or on one that cannot be placed, are dropped and not kept for
    // later.
    if (!b || isKinematic_) return;
    btRigidBody& body = *b->body;
    btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force: body.applyCentralForce(f); break;
    // Multiplying by the mass cancels the library's division by it: acceleration 3 on mass 2
    // applies force 6, and 6 / 2 is 3 again. The floor keeps the factor above zero for a zero or
    // negative mass.
    case ForceMode::Acceleration: body.applyCentralForce(f * std::max(mass_, 1e-6f)); break;
    case ForceMode::Impulse: body.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body.applyCentralImpulse(f * std::max(mass_, 1e-6f)); break;
    }
    // Applying a force does not wake the body by itself, and a sleeping body is not integrated.
    body.activate(true);
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    BodyEntry* b = Placed(this);
    if (!b || isKinematic_) return;
    btRigidBody& body = *b->body;
    btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force: body.applyTorque(t); break;
    case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
        // Whatever the inertia: scale by the inverse of the inverse inertia where it is finite.
        btVector3 inv = body.getInvInertiaDiagLocal();
        // The inverse inertia is diagonal only in the body's own axes, so the torque is turned
        // into them, scaled there and turned back. The basis is a pure rotation, so its transpose
        // is its inverse.
        btVector3 local = body.getWorldTransform().getBasis().transpose() * t;
        // With inverse inertia 0.5, a wanted 3 becomes torque 6, which the library turns back into
        // 3. An inverse of 0 marks an axis that cannot turn: it gets no torque, and the division
        // by zero is avoided.
        for (int a = 0; a < 3; ++a) local[a] = inv[a] > 0.0f ? local[a] / inv[a] : 0.0f;
        btVector3 scaled = body.getWorldTransform().getBasis() * local;
        if (mode == ForceMode::Acceleration)
            body.applyTorque(scaled);
        else
            body.applyTorqueImpulse(scaled);
        break;
    }
    }
    body.activate(true);
}

void Rigidbody::AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
    BodyEntry* b = Placed(this);
    if (!b || isKinematic_) return;
    btRigidBody& body = *b->body;
    btVector3 f = ToBt(force);
    // The lever arm runs from the centre of mass, in world axes. A force (0, 0, 10) applied 2
    // units to the right gives the torque (2, 0, 0) × (0, 0, 10) = (0, -20, 0).
    btVector3 rel = ToBt(worldPoint) - body.getCenterOfMassPosition();
    // Acceleration and VelocityChange scale by mass alone here, so the linear part is independent
    // of the mass while the turning still depends on the inertia.
    float m = std::max(mass_, 1e-6f);
    switch (mode) {
    case ForceMode::Force: body.applyForce(f, rel); break;
    case ForceMode::Acceleration: body.applyForce(f * m, rel); break;
    case ForceMode::Impulse: body.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: body.applyImpulse(f * m, rel); break;
    }
    body.activate(true);
}

void Rigidbody::MovePosition(glm::vec3 worldPosition) {
    // Only records the target, so a second call before it is used replaces the first. Position and
    // rotation have separate flags and can be requested independently. Without an entry the call
    // has no effect.
    if (BodyEntry* b = PhysicsWorld::Get().Entry(this)) {
        b->movePending = true;
        b->movePosition = worldPosition;
    }
}
void Rigidbody::MoveRotation(glm::quat worldRotation) {
    if (BodyEntry* b = PhysicsWorld::Get().Entry(this)) {
        b->rotatePending = true;
        // The rotation is stored at unit length, so callers may pass an unnormalised quaternion.
        b->moveRotation = glm::normalize(worldRotation);
    }
}

bool Rigidbody::IsSleeping() const {
    BodyEntry* b = PhysicsWorld::Get().Entry(this);
    // A body that is not placed yet counts as awake, and asking does not place it.
    return b && b->inWorld && b->body->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::WakeUp() {
    if (BodyEntry* b = Placed(this); b && !isKinematic_) b->body->activate(true);
}
void Rigidbody::Sleep() {
    if (BodyEntry* b = Placed(this); b && !isKinematic_) {
        // Velocities are cleared first, otherwise the body would resume its old motion when
        // something wakes it.
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->body->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::Reflect(FieldVisitor& v) {
    // The visitor may read or write the fields. Comparing with these copies means a visit that
    // only reads does not touch the simulated body.
    float m = mass_, d = drag_, ad = angularDrag_;
    bool g = useGravity_, k = isKinematic_;
    RigidbodyConstraints c = constraints_;
    v("mass", mass_);
    v("drag", drag_);
    v("angularDrag", angularDrag_);
    v("useGravity", useGravity_);
    v("isKinematic", isKinematic_);
    v("constraints", constraints_);
    if (m != mass_ || d != drag_ || ad != angularDrag_ || g != useGravity_ || k != isKinematic_ || c != constraints_)
        PropsChanged();
}

// ---------------------------------------------------------------------------------------------------
// Joints

Joint::~Joint() {
    if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->RemoveJoint(this);
}

void Joint::OnEnable() {
    // Runs before AddJoint so that the anchor and rest rotation are ready when the constraint is
    // built. Each enable captures the poses anew: a joint re-enabled after its bodies moved takes
    // their new relative pose as rest.
    Configure();
    PhysicsWorld::Get().AddJoint(this);
}
void Joint::OnDisable() { PhysicsWorld::Get().RemoveJoint(this); }

void Joint::JointChanged() {
    if (handle_ >= 0) PhysicsWorld::Get().JointChanged(this);
}

// Works from the transforms, not from the simulated bodies. The rest rotation is captured even
// when the connected anchor is set by hand.
void Joint::Configure() {
    const Transform& t = transform();
    glm::vec3 worldAnchor = t.TransformPoint(anchor_);
    glm::quat qa = t.rotation();
    if (Rigidbody* cb = connectedBody_.Get()) {
        // The connected body's scale is divided out here and multiplied in again by BuildJoint.
        // For an unrotated body at (0, 2, 0) with scale 2, the world anchor (0, 4, 0) becomes (0,
        // 1, 0).
        if (autoConfigure_) connectedAnchor_ = cb->transform().InverseTransformPoint(worldAnchor);
        // Chosen so that connected rotation × restRotation_ equals this body's rotation at this
        // moment.
        restRotation_ = glm::inverse(cb->transform().rotation()) * qa;
    } else {
        if (autoConfigure_) connectedAnchor_ = worldAnchor;
        restRotation_ = qa;
    }
    configured_ = true;
}

void Joint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    // Needed even without auto-configuration, since the rest rotation is relative to the connected
    // body. A connected anchor set by hand is then kept.
    Configure();
    JointChanged();
}
void Joint::SetAnchor(glm::vec3 a) {
    anchor_ = a;
    // Moves the connected anchor along with the new point. It also takes the present relative
    // rotation as the new rest rotation.
    if (autoConfigure_) Configure();
    JointChanged();
}
void Joint::SetConnectedAnchor(glm::vec3 a) {
    connectedAnchor_ = a;
    JointChanged();
}
void Joint::SetAutoConfigureConnectedAnchor(bool on) {
    // Switching this on does not recompute the connected anchor at once; the next Configure does.
    autoConfigure_ = on;
    JointChanged();
}
void Joint::SetAxis(glm::vec3 a) {
    axis_ = a;
    JointChanged();
}
void Joint::SetEnableCollision(bool on) {
    enableCollision_ = on;
    JointChanged();
}

void Joint::Reflect(FieldVisitor& v) {
    // Copies for the comparison below, so the joint is marked changed only when the visitor wrote
    // a different value.
    Ref<Rigidbody> cb = connectedBody_;
    glm::vec3 a = anchor_, ca = connectedAnchor_, ax = axis_;
    bool ac = autoConfigure_, ec = enableCollision_;
    v("connectedBody", connectedBody_);
    v("anchor", anchor_);
    v("connectedAnchor", connectedAnchor_);
    v("autoConfigureConnectedAnchor", autoConfigure_);
    v("axis", axis_);
    v("enableCollision", enableCollision_);
    if (!(cb == connectedBody_) || a != anchor_ || ca != connectedAnchor_ || ax != axis_ || ac != autoConfigure_ ||
        ec != enableCollision_)
        JointChanged();
}

void JointLimits::Reflect(FieldVisitor& v) {
    v("min", min);
    v("max", max);
}
void JointMotor::Reflect(FieldVisitor& v) {
    v("targetVelocity", targetVelocity);
    v("force", force);
}

void HingeJoint::SetUseLimits(bool on) {
    useLimits_ = on;
    JointChanged();
}
void HingeJoint::SetLimits(JointLimits l) {
    limits_ = l;
    JointChanged();
}
void HingeJoint::SetUseMotor(bool on) {
    useMotor_ = on;
    JointChanged();
}
void HingeJoint::SetMotor(JointMotor m) {
    motor_ = m;
    JointChanged();
}
float HingeJoint::angle() const {
    // The angle comes from the built constraint, whose two frames coincide in the rest pose, so it
    // reads 0 there. The library gives radians.
    detail::JointEntry* e = PhysicsWorld::Get().Entry(this);
    if (!e || !e->constraint) return 0.0f;
    auto* h = dynamic_cast<btHingeConstraint*>(e->constraint.get());
    return h ? glm::degrees(static_cast<float>(h->getHingeAngle())) : 0.0f;
}
void HingeJoint::Reflect(FieldVisitor& v) {
    // The base compares and reports its own fields, so a visit that changes both sets of fields
    // calls JointChanged twice.
    Joint::Reflect(v);
    bool ul = useLimits_, um = useMotor_;
    JointLimits l = limits_;
    JointMotor m = motor_;
    v("useLimits", useLimits_);
    v("limits", limits_);
    v("useMotor", useMotor_);
    v("motor", motor_);
    if (ul != useLimits_ || um != useMotor_ || l.min != limits_.min || l.max != limits_.max ||
        m.targetVelocity != motor_.targetVelocity || m.force != motor_.force)
        JointChanged();
}

void CharacterJoint::SetSwingAxis(glm::vec3 a) {
    swingAxis_ = a;
    JointChanged();
}
void CharacterJoint::SetTwistLimits(float low, float high) {
    // Accepts the limits in either order: (70, -20) is stored as low -20 and high 70.
    lowTwist_ = std::min(low, high);
    highTwist_ = std::max(low, high);
    JointChanged();
}
void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
    swing1_ = swing1;
    swing2_ = swing2;
    JointChanged();
}
void CharacterJoint::SetEnableProjection(bool on) {
    enableProjection_ = on;
    JointChanged();
}
void CharacterJoint::SetProjectionDistance(float d) {
    projectionDistance_ = d;
    JointChanged();
}
void CharacterJoint::Reflect(FieldVisitor& v) {
    Joint::Reflect(v);
    glm::vec3 sa = swingAxis_;
    float lt = lowTwist_, ht = highTwist_, s1 = swing1_, s2 = swing2_, pd = projectionDistance_;
    bool ep = enableProjection_;
    v("swingAxis", swingAxis_);
    v("lowTwistLimit", lowTwist_);
    v("highTwistLimit", highTwist_);
    v("swing1Limit", swing1_);
    v("swing2Limit", swing2_);
    v("enableProjection", enableProjection_);
    v("projectionDistance", projectionDistance_);
    if (sa != swingAxis_ || lt != lowTwist_ || ht != highTwist_ || s1 != swing1_ || s2 != swing2_ ||
        pd != projectionDistance_ || ep != enableProjection_)
        JointChanged();
}

namespace detail {

namespace {
// The matrix constructor takes its elements row by row, so each row gathers one component of the
// three vectors.
btMatrix3x3 FromColumns(const btVector3& x, const btVector3& y, const btVector3& z) {
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}
// Orthonormal frame whose columns are: primary, the part of secondary across it, their cross product.
void Frame(glm::vec3 primary, glm::vec3 secondary, btVector3& x, btVector3& y, btVector3& z) {
    x = ToBt(primary);
    // A zero axis cannot be normalised, so X stands in for it.
    if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
    x.normalize();
    y = ToBt(secondary);
    // Removes the part of secondary that lies along x. With x (1, 0, 0) and secondary (1, 1, 0), y
    // becomes (0, 1, 0) and z (0, 0, 1).
    y -= x * x.dot(y);
    // When secondary is parallel to primary nothing is left of it, as for a hinge about Y, whose
    // secondary is also Y. Any perpendicular serves then.
    if (y.length2() < 1e-12f) btPlaneSpace1(x, y, z);
    y.normalize();
    z = x.cross(y);
}
}  // namespace

void PhysicsWorld::DropConstraint(JointEntry& j) {
    if (j.constraint) {
        // The world keeps a plain pointer to the constraint, so it must be removed there before
        // the entry destroys it.
        world->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    // Clearing the bodies makes ProjectJoints skip this entry until it is built again.
    j.a = j.b = nullptr;
}

void PhysicsWorld::BuildJoint(JointEntry& j) {
    // The old constraint goes first, so each early return below leaves the joint without one,
    // holding nothing.
    DropConstraint(j);
    j.dirty = false;
    Joint& jt = *j.joint;
    BodyEntry* a = Entry(jt.GetComponent<Rigidbody>());
    if (!a) {
        // Warns once per entry, however often the build is tried.
        if (!j.warned) Log::Warning("{} on '{}' needs a Rigidbody on its object", jt.TypeName(), jt.transform().Path());
        j.warned = true;
        return;
    }
    BodyEntry* b = nullptr;
    // A connected body that was never set means the world. One that was set but is gone must not
    // fall into that case, or the joint would pin its body to a point in space.
    if (!jt.connectedBody_.IsUnset()) {
        b = Entry(jt.connectedBody_.Get());
        if (!b || b == a) return;  // destroyed, not live yet, or itself
    }
    if (!a->inWorld || (b && !b->inWorld)) return;
    if (!jt.configured_) jt.Configure();

    btVector3 x, y, z;
    btMatrix3x3 basis = btMatrix3x3::getIdentity();
    auto* hinge = dynamic_cast<HingeJoint*>(&jt);
    auto* character = dynamic_cast<CharacterJoint*>(&jt);
    if (hinge) {
        Frame(jt.axis_, glm::vec3(0.0f, 1.0f, 0.0f), x, y, z);
        // Moving the columns round in a cycle keeps the frame right-handed.
        basis = FromColumns(y, z, x);  // the library turns about the frame's third axis
    } else if (character) {
        Frame(jt.axis_, character->swingAxis_, x, y, z);
        basis = FromColumns(x, y, z);  // twist about the first axis, swings about the others
    }
    glm::vec3 sa = glm::abs(a->transform->lossyScale());
    // The library measures frames from the centre of mass, without scale. Anchor (0, 1, 0) under
    // scale 2 with com (0, 0.5, 0) gives the origin (0, 1.5, 0).
    btTransform fa(basis, ToBt(sa * jt.anchor_) - a->com);
    // Turns this body's local frame into the connected one, so both constraint frames have the
    // same world orientation in the rest pose.
    btMatrix3x3 rest(ToBt(jt.restRotation_));
    btTransform fb;
    if (b)
        fb = btTransform(rest * basis, ToBt(glm::abs(b->transform->lossyScale()) * jt.connectedAnchor_) - b->com);
    else
        fb = btTransform(rest * basis, ToBt(jt.connectedAnchor_));
    btRigidBody& A = *a->body;
    // The library's fixed body stands at the world origin, which is why frame B takes the world
    // anchor without scale or centre of mass.
    btRigidBody& B = b ? *b->body : btTypedConstraint::getFixedBody();

    std::unique_ptr<btTypedConstraint> c;
    if (hinge) {
        auto h = std::make_unique<btHingeConstraint>(A, B, fa, fb, false);
        if (hinge->useLimits_)
            h->setLimit(glm::radians(std::min(hinge->limits_.min, hinge->limits_.max)),
                        glm::radians(std::max(hinge->limits_.min, hinge->limits_.max)));
        // The library limits the motor by impulse per step, so the torque is multiplied by the
        // step length: 10 at a step of 0.02 allows 0.2. The product is fixed at build time, so a
        // later change of fixedDeltaTime counts only after a rebuild.
        if (hinge->useMotor_)
            h->enableAngularMotor(true, glm::radians(hinge->motor_.targetVelocity),
                                  std::max(hinge->motor_.force, 0.0f) * Time::fixedDeltaTime);
        c = std::move(h);
    } else if (character) {
        // The library's twist limit is symmetric: turn frame A to the middle of the range.
        float mid = glm::radians(0.5f * (character->lowTwist_ + character->highTwist_));
        // Limits -20 and 70 give the middle 25 and the span 45, since 25 ± 45 is that range again.
        // Reflect can store low above high, and the absolute value keeps the span positive then.
        float span = glm::radians(0.5f * std::fabs(character->highTwist_ - character->lowTwist_));
        fa.setBasis(basis * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid)));
        auto ct = std::make_unique<btConeTwistConstraint>(A, B, fa, fb);
        // Its first swing span turns about the frame's third axis, the second about the second.
        ct->setLimit(glm::radians(std::fabs(character->swing2_)), glm::radians(std::fabs(character->swing1_)), span);
        c = std::move(ct);
    } else {
        auto f = std::make_unique<btFixedConstraint>(A, B, fa, fb);
        // Axes 0 to 2 are linear, 3 to 5 angular. ERP 0.8 asks the solver to correct 80% of the
        // error per step, so 0.1 apart asks for 0.08 back; CFM 0 adds no softness.
        for (int axis = 0; axis < 6; ++axis) {
            f->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
            f->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
        }
        c = std::move(f);
    }
    // The second argument disables collisions between the joined bodies, hence the negation.
    world->addConstraint(c.get(), !jt.enableCollision_);
    j.constraint = std::move(c);
    j.a = a;
    j.b = b;
    // ProjectJoints needs the frame origins to find both anchor points in the world.
    j.frameA = fa;
    j.frameB = fb;
    // Sleeping bodies would not react to the new constraint until something else woke them.
    A.activate(true);
    if (b) B.activate(true);
}

void PhysicsWorld::ProjectJoints() {
    // A body with all linear axes frozen cannot be shifted, so it counts as immovable here, like a
    // static or kinematic one.
    auto movable = [](const btRigidBody& r) {
        return !r.isStaticOrKinematicObject() && r.getLinearFactor().length2() > 0.0f;
    };
    // Shifts by the linear factor, so frozen axes stay put. The interpolation pose is set as well,
    // or it would still hold the place before the shift.
    auto shift = [](btRigidBody& r, const btVector3& delta) {
        btTransform xf = r.getWorldTransform();
        xf.setOrigin(xf.getOrigin() + delta * r.getLinearFactor());
        r.setWorldTransform(xf);
        r.setInterpolationWorldTransform(xf);
    };
    for (auto& jp : joints) {
        JointEntry& j = *jp;
        auto* cj = dynamic_cast<CharacterJoint*>(j.joint);
        if (!cj || !cj->enableProjection_ || !j.constraint || !j.a) continue;
        btRigidBody& A = *j.a->body;
        btRigidBody* B = j.b ? j.b->body.get() : nullptr;
        btVector3 pa = A.getWorldTransform() * j.frameA.getOrigin();
        btVector3 pb = B ? B->getWorldTransform() * j.frameB.getOrigin() : j.frameB.getOrigin();
        // Points from the connected anchor to this body's anchor, so moving A against it or B
        // along it closes the gap.
        btVector3 err = pa - pb;
        float len = err.length(), allowed = std::max(cj->projectionDistance_, 0.0f);
        // The second test prevents a division by zero when the allowed distance is 0 and the
        // anchors coincide.
        if (len <= allowed || len < 1e-6f) continue;
        // Only the excess is corrected: 0.5 apart with 0.1 allowed shifts by 0.4 and leaves 0.1.
        btVector3 n = err / len, corr = n * (len - allowed);
        btVector3 vb = B ? B->getLinearVelocity() : btVector3(0, 0, 0);
        // One body takes the whole correction. A is preferred, and B moves only when A cannot.
        if (movable(A)) {
            shift(A, -corr);
            // Speed at which the anchors separate, from linear velocities only. Only a positive
            // value is removed, so motion that closes the gap is kept. With A at 3 and B at 1
            // along n, s is 2 and A drops to 1.
            float s = (A.getLinearVelocity() - vb).dot(n);
            if (s > 0.0f) A.setLinearVelocity(A.getLinearVelocity() - n * s * A.getLinearFactor());
        } else if (B && movable(*B)) {
            shift(*B, corr);
            float s = (A.getLinearVelocity() - vb).dot(n);
            // The mirror case: B is brought up to A's speed along n, from 1 to 3 in the same
            // example.
            if (s > 0.0f) B->setLinearVelocity(vb + n * s * B->getLinearFactor());
        }
    }
}

}  // namespace detail
}  // namespace engine
