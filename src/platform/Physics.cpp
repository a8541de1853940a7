// The physics world: the engine system that steps it, the reading of transforms into it, ignored pairs,
// and the registration of the physics components. Collider components and their shapes:
// PhysicsShapes.cpp; bodies and joints: PhysicsBodies.cpp; queries: PhysicsQueries.cpp, with the exact
// ray and sweep tests of PhysicsGeometry.cpp.
//
// Sections:
//   Registration and the world's life
//   Components coming and going
//   Transforms into the world
//   The step
//   Ignored pairs
//   World settings
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/PhysicsInternal.h"
#include "platform/Time.h"
#include "platform/WorldInternal.h"

#include "platform/Content.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------
// Registration and the world's life

VI_REGISTER_COMPONENT(BoxCollider);
VI_REGISTER_COMPONENT(SphereCollider);
VI_REGISTER_COMPONENT(CapsuleCollider);
VI_REGISTER_COMPONENT(MeshCollider);
VI_REGISTER_COMPONENT(TerrainCollider);
VI_REGISTER_COMPONENT(Rigidbody);
VI_REGISTER_COMPONENT(FixedJoint);
VI_REGISTER_COMPONENT(HingeJoint);
VI_REGISTER_COMPONENT(CharacterJoint);

namespace detail {

// The library's own filter goes first, so the ignored-pair lookup runs only for pairs that would
// otherwise collide.
bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    return btCollisionDispatcher::needsCollision(a, b) && !world_->Ignored(a, b);
}

// Only awake non-static bodies get their box refreshed at a step. Standalone colliders and
// sleeping bodies are passed over, so code that moves one must call updateSingleAabb itself, as
// PlaceStandalone and TeleportBody do.
void DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (b->isActive()) updateSingleAabb(b);
    }
}

namespace {
PhysicsWorld* g_world = nullptr;

// The tolerance grows with the reference scale b but never falls below 1e-5: at scale 100 a
// difference of 0.001 still counts as equal, at scale 0.5 only 0.00001 does. It keeps float noise
// in the world scale from rebuilding a shape.
bool NearScale(glm::vec3 a, glm::vec3 b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f * std::max(1.0f, std::fabs(b[i]))) return false;
    return true;
}
// The limits are squared lengths, so 1e-10 means 1e-5 units for the origin and the same for each
// row of the rotation.
bool NearPose(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    for (int r = 0; r < 3; ++r)
        if ((a.getBasis()[r] - b.getBasis()[r]).length2() > 1e-10f) return false;
    return true;
}
}  // namespace

btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

// The slot index fills the upper 32 bits and the generation goes in below: slot 3 with generation
// 2 gives 0x0000000300000002. Ignored pairs are keyed by this number and not by pointer.
uint64_t ColliderId(const Collider* c) {
    return (static_cast<uint64_t>(c->SlotIndex()) << 32) | c->Generation();
}

// A collider is in one of three states: standing alone with its own object, a child of a body's
// compound, or not placed yet. In the second case child is relative to the centre of mass, which
// is where the body's own transform sits; in the last the pose comes straight from the transform.
btTransform ColliderEntry::ShapeTransform() const {
    if (object) return object->getWorldTransform();
    if (body) return body->body->getWorldTransform() * child;
    return PoseOf(*transform) * offset;
}

// The library keeps a body's origin at its centre of mass, so the object's pose lies com back
// along the body's own axes. With com (0,1,0) and an unrotated body at (0,5,0) the object is at
// (0,4,0). TeleportBody applies the opposite shift.
btTransform BodyEntry::PoseFromBody() const {
    return body->getWorldTransform() * btTransform(btMatrix3x3::getIdentity(), -com);
}

PhysicsWorld& PhysicsWorld::Get() {
    if (!g_world) {
        // Never deleted: components destroyed at exit may still call in.
        g_world = new PhysicsWorld();
        Engine::RegisterSystem(g_world, 100);
    }
    return *g_world;
}
// Unlike Get, this creates nothing and returns null until the first Get.
PhysicsWorld* PhysicsWorld::IfExists() { return g_world; }

PhysicsWorld::PhysicsWorld() { CreateWorld(); }
PhysicsWorld::~PhysicsWorld() = default;

// The world holds plain pointers to the other four parts, so they are built before it, and Reset
// destroys it before them.
void PhysicsWorld::CreateWorld() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get(), this);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(ToBt(gravity));
    world->setForceUpdateAllAabbs(false);
    world->getSolverInfo().m_numIterations = 20;
}

void PhysicsWorld::Reset() {
    // Every component has left already (objects are destroyed first); drop whatever is left anyway.
    for (auto& j : joints) {
        // Constraints have to leave while the world still exists. The handles go back to -1 here
        // and below because the Add methods return at once for a component whose handle is 0 or
        // more.
        if (j->constraint) world->removeConstraint(j->constraint.get());
        j->joint->handle_ = -1;
    }
    // The world's destructor still visits the collision objects registered with it, so it must run
    // before the collider and body entries that own them are cleared.
    world.reset();
    for (auto& e : colliders) e->collider->handle_ = -1;
    parked.clear();
    for (auto& b : bodies) b->rb->handle_ = -1;
    joints.clear();
    colliders.clear();
    bodies.clear();
    dirtyColliders.clear();
    dirtyBodies.clear();
    graveyard.clear();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
    ignored.clear();
    ignoredBy.clear();
    // Gravity is put back before CreateWorld, which hands it to the new world.
    gravity = glm::vec3(0.0f, -9.81f, 0.0f);
    autoSync = false;
    // No real frame has this number, so the next query does a full sync. contentVersion is raised
    // and not zeroed, so a number remembered from before the reset doesn't match the new world.
    syncedFrame = ~0ull;
    fullSyncPending = true;
    followers = 0;
    ++contentVersion;
    sweepMemo = {};
    CreateWorld();
}

// ---------------------------------------------------------------------------------------------------
// Components coming and going

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->handle_ >= 0) return;
    std::unique_ptr<ColliderEntry> e;
    // A collider removed with keepShape left its entry here. Taking it back saves building the
    // shape again, unless rebuildShape was set meanwhile or the scale has changed, which
    // ProcessCollider checks.
    if (auto it = parked.find(c); it != parked.end()) {
        e = std::move(it->second);  // its shape as it was, unless something changed since
        parked.erase(it);
        e->queued = false;
        // A collider that takes its triangles from the object's mesh follows the mesh, which may have
        // changed without telling it.
        if (auto* mc = dynamic_cast<MeshCollider*>(c); mc && mc->vertices().empty()) e->rebuildShape = true;
    } else {
        e = std::make_unique<ColliderEntry>();
    }
    e->collider = c;
    e->transform = &c->transform();
    World::FollowMoves(*e->transform);
    e->index = static_cast<uint32_t>(colliders.size());
    e->id = ColliderId(c);
    e->trigger = c->isTrigger_;
    // Layers outside 0 to 31 are clamped before the shift: layer 40 uses bit 31, layer -1 uses bit
    // 0.
    e->layerBit = 1u << std::clamp(c->layer_, 0, 31);
    c->handle_ = static_cast<int32_t>(e->index);
    // The queue stores the entry's plain address. Moving the unique_ptr into the list afterwards
    // doesn't change that address.
    QueueCollider(e.get());
    colliders.push_back(std::move(e));
}

// With keepShape the entry is parked for a later AddCollider; without it the shape goes to the
// graveyard, and an entry parked earlier is dropped too, even if the collider isn't in the world
// now.
void PhysicsWorld::RemoveCollider(Collider* c, bool keepShape) {
    if (auto it = parked.find(c); !keepShape && it != parked.end()) {
        if (it->second->shape) graveyard.push_back(std::move(it->second->shape));  // a compound may hold it still
        parked.erase(it);
    }
    ColliderEntry* e = Entry(c);
    if (!e) return;
    ++contentVersion;
    Detach(*e);
    RemoveStandalone(*e);
    if (e->follower) --followers;
    e->follower = false;
    // The queue holds plain pointers, so a queued entry must be taken out before it is parked or
    // destroyed.
    if (e->queued) std::erase(dirtyColliders, e);
    e->queued = false;
    uint32_t i = e->index;
    // The entry keeps its shape (nothing else refers to it now: a body's compound lets go of it when
    // the body rebuilds, which Detach asked for). A destroyed collider's shape waits for the sync.
    if (keepShape) {
        parked[c] = std::move(colliders[i]);
    } else if (e->shape) {
        graveyard.push_back(std::move(e->shape));
    }
    // Removal moves the last entry into the gap: with five entries, removing index 1 puts entry 4
    // at index 1, and both its index and its component's handle become 1. The order of the list is
    // therefore not kept. Bodies and joints are removed the same way.
    if (i + 1 != colliders.size()) {
        colliders[i] = std::move(colliders.back());
        colliders[i]->index = i;
        colliders[i]->collider->handle_ = static_cast<int32_t>(i);
    }
    colliders.pop_back();
    c->handle_ = -1;
}

void PhysicsWorld::ColliderChanged(Collider* c, bool shape) {
    ColliderEntry* e = Entry(c);
    if (!e) {
        // While parked, only a shape change has to be remembered, because AddCollider reads the
        // trigger flag and layer afresh.
        if (auto it = parked.find(c); it != parked.end() && shape) it->second->rebuildShape = true;
        return;
    }
    e->trigger = c->isTrigger_;
    e->layerBit = 1u << std::clamp(c->layer_, 0, 31);
    ++contentVersion;
    if (shape) e->rebuildShape = true;
    QueueCollider(e);
}

// Each ignored pair is stored three times: once in ignored and once in ignoredBy under each
// partner. Forgetting 7 when it ignores 9 erases {7,9}, the list of 7, and 7 from the list of 9,
// which goes too if it is then empty.
void PhysicsWorld::ForgetCollider(const Collider* c) {
    auto it = ignoredBy.find(ColliderId(c));
    if (it == ignoredBy.end()) return;
    // The id is copied and the partner list moved out first, since erasing the map entry ends the
    // life of both.
    uint64_t id = it->first;
    std::vector<uint64_t> partners = std::move(it->second);
    ignoredBy.erase(it);
    for (uint64_t p : partners) {
        ignored.erase({std::min(id, p), std::max(id, p)});
        auto pit = ignoredBy.find(p);
        if (pit == ignoredBy.end()) continue;
        std::erase(pit->second, id);
        if (pit->second.empty()) ignoredBy.erase(pit);
    }
}

void PhysicsWorld::AddBody(Rigidbody* r) {
    if (r->handle_ >= 0) return;
    auto b = std::make_unique<BodyEntry>();
    b->rb = r;
    b->transform = &r->transform();
    World::FollowMoves(*b->transform);
    b->index = static_cast<uint32_t>(bodies.size());
    // The body starts with an empty compound and placeholder mass and inertia. It joins the world
    // only in RebuildBody, which gives it its real shape and properties.
    b->compound = std::make_unique<btCompoundShape>(false, 0);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b->compound.get(), btVector3(0.1f, 0.1f, 0.1f));
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(b.get());
    b->body->setUserIndex(kBodyObject);
    b->body->setLinearVelocity(ToBt(r->velocity_));
    b->body->setAngularVelocity(ToBt(r->angularVelocity_));
    r->handle_ = static_cast<int32_t>(b->index);
    BodyEntry* raw = b.get();
    bodies.push_back(std::move(b));
    QueueBody(raw);
    // Colliders on this object and below may now belong to the new body, so they are queued to
    // look for their owner again. Joints that sit here or name this body as their partner are
    // rebuilt at the next step.
    MarkSubtree(r->gameObject());
    for (auto& j : joints)
        if (j->joint->gameObject() == r->gameObject() || j->joint->connectedBody_ == r) j->dirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* r) {
    BodyEntry* b = Entry(r);
    if (!b) return;
    ++contentVersion;
    // Constraints refer to the body, so they are dropped before it leaves the world. The joints
    // stay listed as dirty and are tried again at the next step.
    for (auto& j : joints)
        if (j->a == b || j->b == b || j->joint->gameObject() == r->gameObject()) {
            DropConstraint(*j);
            j->dirty = true;
        }
    if (b->inWorld) world->removeRigidBody(b->body.get());
    // The velocities are saved in the component, and AddBody gives them to the new library body if
    // this one comes back.
    r->velocity_ = ToGlm(b->body->getLinearVelocity());
    r->angularVelocity_ = ToGlm(b->body->getAngularVelocity());
    // Former members lose their owner and are queued, so the next sync gives them to a body
    // further up or lets them stand alone as static colliders.
    for (ColliderEntry* m : b->members) {
        m->body = nullptr;
        QueueCollider(m);
    }
    if (b->queued) std::erase(dirtyBodies, b);
    graveyard.push_back(std::move(b->compound));
    uint32_t i = b->index;
    if (i + 1 != bodies.size()) {
        bodies[i] = std::move(bodies.back());
        bodies[i]->index = i;
        bodies[i]->rb->handle_ = static_cast<int32_t>(i);
    }
    bodies.pop_back();
    r->handle_ = -1;
}

void PhysicsWorld::BodyChanged(Rigidbody* r) {
    if (BodyEntry* b = Entry(r)) {
        b->rebuild = true;
        QueueBody(b);
    }
}

void PhysicsWorld::AddJoint(Joint* j) {
    if (j->handle_ >= 0) return;
    auto e = std::make_unique<JointEntry>();
    e->joint = j;
    e->index = static_cast<uint32_t>(joints.size());
    j->handle_ = static_cast<int32_t>(e->index);
    joints.push_back(std::move(e));
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    JointEntry* e = Entry(j);
    if (!e) return;
    DropConstraint(*e);
    uint32_t i = e->index;
    if (i + 1 != joints.size()) {
        joints[i] = std::move(joints.back());
        joints[i]->index = i;
        joints[i]->joint->handle_ = static_cast<int32_t>(i);
    }
    joints.pop_back();
    j->handle_ = -1;
}

void PhysicsWorld::JointChanged(Joint* j) {
    if (JointEntry* e = Entry(j)) e->dirty = true;
}

void PhysicsWorld::MarkSubtree(GameObject* go) {
    for (Collider* c : go->GetComponentsInChildren<Collider>(true))
        if (ColliderEntry* e = Entry(c)) QueueCollider(e);
}

void PhysicsWorld::MarkJointsOf(const BodyEntry* b) {
    for (auto& j : joints)
        if (j->a == b || j->b == b) j->dirty = true;
}

// ---------------------------------------------------------------------------------------------------
// Transforms into the world

void PhysicsWorld::QueueCollider(ColliderEntry* e) {
    // The flag keeps an entry in the queue once at most, however many changes it gets between
    // syncs. It is cleared when the entry is processed. QueueBody works the same way.
    if (e->queued) return;
    e->queued = true;
    dirtyColliders.push_back(e);
}

void PhysicsWorld::QueueBody(BodyEntry* b) {
    if (b->queued) return;
    b->queued = true;
    dirtyBodies.push_back(b);
}

// The search for moved transforms runs for the first query of a frame, when one is pending, or for
// each query with autoSync on. Otherwise only queued changes are applied, so a transform moved
// after the frame's first query goes unseen until the next full sync.
void PhysicsWorld::PrepareQuery() {
    if (autoSync || fullSyncPending || syncedFrame != Time::frameCount())
        Sync(true);
    else if (!dirtyColliders.empty() || !dirtyBodies.empty())
        Sync(false);
}

void PhysicsWorld::Sync(bool full) {
    if (full) {
        syncedFrame = Time::frameCount();
        fullSyncPending = false;
        // Only the transforms that moved since the last sync: resting colliders cost nothing.
        World::TakeMovedTransforms(moved);
        for (Transform* t : moved) {
            for (const auto& component : t->gameObject()->components()) {
                if (auto* c = dynamic_cast<Collider*>(component.get())) {
                    // FixedStep stores the new version after writing a pose, so transforms moved
                    // by the simulation itself don't match here and aren't queued as if the game
                    // had moved them.
                    if (ColliderEntry* e = Entry(c); e && !e->queued && t->worldVersion() != e->version) QueueCollider(e);
                } else if (auto* r = dynamic_cast<Rigidbody*>(component.get())) {
                    if (BodyEntry* b = Entry(r); b && !b->queued && t->worldVersion() != b->version) QueueBody(b);
                }
            }
        }
    }
    // Colliders first (they decide which body they belong to), then the bodies they changed. A body
    // change can send its colliders round once more.
    for (int round = 0; round < 8 && (!dirtyColliders.empty() || !dirtyBodies.empty()); ++round) {
        // Each list is swapped out before it is walked, because processing adds new entries to the
        // queues. The limit of eight rounds ends the loop even if changes keep causing others;
        // what remains waits for the next sync.
        std::vector<ColliderEntry*> cs;
        cs.swap(dirtyColliders);
        for (ColliderEntry* e : cs) ProcessCollider(*e);
        std::vector<BodyEntry*> bs;
        bs.swap(dirtyBodies);
        for (BodyEntry* b : bs) ProcessBody(*b);
    }
    // Old shapes and compounds are freed only after the rounds, because a body may point at them
    // until it has been rebuilt.
    graveyard.clear();
}

// The nearest body wins, starting with the collider's own object and going up through the parents.
// A Rigidbody without an entry is passed over.
BodyEntry* PhysicsWorld::FindBody(const Collider* c) const {
    for (const GameObject* go = c->gameObject(); go; go = go->parentObject())
        if (BodyEntry* b = Entry(go->GetComponent<Rigidbody>())) return b;
    return nullptr;
}

void PhysicsWorld::ProcessCollider(ColliderEntry& e) {
    e.queued = false;
    e.version = e.transform->worldVersion();
    // Only the size of the scale counts, so a mirrored object with scale -2 gets the same shape
    // dimensions as one with scale 2.
    glm::vec3 s = glm::abs(e.transform->lossyScale());
    bool shapeChanged = false;
    if (e.rebuildShape || !NearScale(s, e.scale)) {
        BuildShape(e, s);
        e.rebuildShape = false;
        shapeChanged = true;
    }
    BodyEntry* owner = FindBody(e.collider);
    // A solid, non-trigger shape under a body becomes part of its compound. A follower is under a
    // body too but keeps its own object, being a trigger or not solid, so the simulation doesn't
    // carry it along.
    bool member = owner && e.shape && e.Solid() && !e.trigger;
    bool follower = owner && !member && e.shape;
    // The difference of the two flags keeps the count right: +1 on becoming a follower, -1 on
    // ceasing to be one, 0 when nothing changed.
    followers += static_cast<int>(follower) - static_cast<int>(e.follower);
    e.follower = follower;
    if (member) {
        RemoveStandalone(e);
        // This is the shape's pose in the owner's space. A body at x = 10 with a child at x = 12
        // gives 2, and still 2 after both move by 5, so moving the whole object doesn't rebuild
        // the compound.
        btTransform rel = PoseOf(*owner->transform).inverseTimes(PoseOf(*e.transform) * e.offset);
        if (e.body != owner) {
            Detach(e);
            e.body = owner;
            owner->members.push_back(&e);
            owner->rebuild = true;
            QueueBody(owner);
        } else if (shapeChanged || !NearPose(rel, e.relative)) {
            // A new shape needs a rebuild even at the same relative pose, because the compound
            // still points at the old one.
            owner->rebuild = true;
            QueueBody(owner);
        }
        e.relative = rel;
    } else {
        Detach(e);
        if (PlaceStandalone(e, shapeChanged)) ++contentVersion;
    }
}

void PhysicsWorld::Detach(ColliderEntry& e) {
    if (!e.body) return;
    std::erase(e.body->members, &e);
    e.body->rebuild = true;
    QueueBody(e.body);
    e.body = nullptr;
}

namespace {
// Bodies resting on something that moves or goes away must not stay asleep in the air.
void WakeBodiesIn(btBroadphaseInterface& bp, const btVector3& mn, const btVector3& mx) {
    struct Waker final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            // Only dynamic bodies are woken. Returning true makes the search go on to the next
            // overlapping box.
            if (o->getUserIndex() == kBodyObject && !o->isStaticOrKinematicObject()) o->activate(true);
            return true;
        }
    } waker;
    // The margin also catches bodies that rest on the surface with a small gap and so lie just
    // outside the box.
    btVector3 pad(0.05f, 0.05f, 0.05f);
    bp.aabbTest(mn - pad, mx + pad, waker);
}
}  // namespace

// Returns whether the world's contents changed, which the caller counts in contentVersion. A
// changed shape gets a fresh object, a changed pose moves the existing one, and an unchanged pose
// does nothing and wakes nobody.
bool PhysicsWorld::PlaceStandalone(ColliderEntry& e, bool shapeChanged) {
    if (!e.shape) {
        RemoveStandalone(e);
        return true;
    }
    btTransform xf = PoseOf(*e.transform) * e.offset;
    if (e.object && shapeChanged) RemoveStandalone(e);
    if (!e.object) {
        e.object = std::make_unique<btCollisionObject>();
        e.object->setUserPointer(&e);
        e.object->setUserIndex(kColliderObject);
        e.object->setCollisionShape(e.shape.get());
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        e.object->setCollisionFlags(flags);
        // Friction combines by product: 1 here leaves a body's own friction on static ground.
        e.object->setFriction(1.0f);
        e.object->setWorldTransform(xf);
        // Static colliders pair only with dynamic bodies; triggers with nothing (queries still see them).
        int group = e.trigger ? 64 : btBroadphaseProxy::StaticFilter;
        int mask = e.trigger ? 0 : btBroadphaseProxy::DefaultFilter;
        world->addCollisionObject(e.object.get(), group, mask);
        btVector3 mn, mx;
        e.object->getCollisionShape()->getAabb(xf, mn, mx);
        WakeBodiesIn(*broadphase, mn, mx);
        return true;
    }
    if (NearPose(xf, e.object->getWorldTransform())) return false;
    btBroadphaseProxy* p = e.object->getBroadphaseHandle();
    // Bodies are woken at the old place, where they may lose their support, and at the new one,
    // where the collider may push into them. The proxy stays the same and its box is updated in
    // between.
    WakeBodiesIn(*broadphase, p->m_aabbMin, p->m_aabbMax);
    e.object->setWorldTransform(xf);
    world->updateSingleAabb(e.object.get());
    WakeBodiesIn(*broadphase, p->m_aabbMin, p->m_aabbMax);
    return true;
}

void PhysicsWorld::RemoveStandalone(ColliderEntry& e) {
    if (!e.object) return;
    if (btBroadphaseProxy* p = e.object->getBroadphaseHandle()) {
        // The box is copied first, since removing the object also destroys its proxy.
        btVector3 mn = p->m_aabbMin, mx = p->m_aabbMax;
        world->removeCollisionObject(e.object.get());
        WakeBodiesIn(*broadphase, mn, mx);
    }
    e.object.reset();
}

void PhysicsWorld::ProcessBody(BodyEntry& b) {
    b.queued = false;
    uint64_t v = b.transform->worldVersion();
    if (b.rebuild || v != b.version) ++contentVersion;
    // A rebuild ends with a teleport to the current transform, so one of the two is enough even
    // when both the members and the pose changed.
    if (b.rebuild)
        RebuildBody(b);
    else if (v != b.version)
        TeleportBody(b);
    b.version = v;
}

void PhysicsWorld::TeleportBody(BodyEntry& b) {
    btTransform xf = PoseOf(*b.transform) * btTransform(btMatrix3x3::getIdentity(), b.com);
    b.body->setWorldTransform(xf);
    // Setting the interpolation transform as well makes this a jump. Otherwise a kinematic body's
    // velocity would be worked out from the distance between the two.
    b.body->setInterpolationWorldTransform(xf);
    if (b.inWorld) {
        world->updateSingleAabb(b.body.get());
        if (!b.rb->isKinematic_) b.body->activate(true);
    }
}

namespace {
// A capsule is a cylinder plus one full sphere: radius 0.5 and halfSegment 0.5 give about 0.785 +
// 0.524 = 1.309. Other kinds use the volume of their local bounding box. The results serve as
// weights for the centre of mass and the shares of the mass.
float Volume(const ColliderEntry& e) {
    constexpr float pi = 3.14159265f;
    switch (e.kind) {
    case ShapeKind::Box: return 8.0f * e.half.x * e.half.y * e.half.z;
    case ShapeKind::Sphere: return 4.0f / 3.0f * pi * e.radius * e.radius * e.radius;
    case ShapeKind::Capsule:
        return pi * e.radius * e.radius * (2.0f * e.halfSegment) + 4.0f / 3.0f * pi * e.radius * e.radius * e.radius;
    default: {
        glm::vec3 s = e.localMax - e.localMin;
        return s.x * s.y * s.z;
    }
    }
}
btVector3 LocalCenter(const ColliderEntry& e) { return ToBt((e.localMin + e.localMax) * 0.5f); }
}  // namespace

void PhysicsWorld::RebuildBody(BodyEntry& b) {
    b.rebuild = false;
    if (b.inWorld) {
        world->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    if (b.compound) graveyard.push_back(std::move(b.compound));
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.members.size()));
    // Centre of mass: the volume-weighted centre of the solids.
    btVector3 sum(0, 0, 0);
    float volume = 0.0f;
    for (ColliderEntry* m : b.members) {
        // The small floor gives flat shapes a weight too, so the total is above zero as soon as
        // there is one member. Volumes 1 and 3 centred at x = 0 and x = 4 give a centre of 12 / 4
        // = 3.
        float v = std::max(Volume(*m), 1e-9f);
        sum += (m->relative * LocalCenter(*m)) * v;
        volume += v;
    }
    b.com = volume > 0.0f ? sum / volume : btVector3(0, 0, 0);
    btTransform shift(btMatrix3x3::getIdentity(), -b.com);
    for (ColliderEntry* m : b.members) {
        // Children are stored relative to the centre of mass. ApplyBodyProps reads these poses for
        // the inertia and TeleportBody needs the new com, so both come after this loop.
        m->child = shift * m->relative;
        b.compound->addChildShape(m->child, m->shape.get());
    }
    b.body->setCollisionShape(b.compound.get());
    ApplyBodyProps(b);
    TeleportBody(b);
    bool kinematic = b.rb->isKinematic_;
    // Kinematic bodies pair only with dynamic ones, not with static colliders or each other.
    int group = kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
    int mask = kinematic ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::AllFilter;
    world->addRigidBody(b.body.get(), group, mask);
    b.inWorld = true;
    if (!kinematic && b.rb->useGravity_) b.body->setGravity(ToBt(gravity));
    if (!kinematic) b.body->activate(true);
    MarkJointsOf(&b);
}

void PhysicsWorld::ApplyBodyProps(BodyEntry& b) {
    const Rigidbody& r = *b.rb;
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags();
    if (r.isKinematic_) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        // Setting zero mass marks the body static in the library, so the flags are written after
        // it to leave the body kinematic only.
        body.setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        float mass = std::max(r.mass_, 1e-6f);
        btVector3 inertia(0, 0, 0);
        if (b.members.empty()) {
            inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
        } else {
            float volume = 0.0f;
            for (ColliderEntry* m : b.members) volume += std::max(Volume(*m), 1e-9f);
            for (ColliderEntry* m : b.members) {
                // The mass is shared out by volume: mass 8 over volumes 1 and 3 gives 2 and 6. The
                // floor matches the one in the sum above, so the shares add up to the whole mass.
                float mi = mass * std::max(Volume(*m), 1e-9f) / volume;
                btVector3 li;
                m->shape->calculateLocalInertia(mi, li);
                const btMatrix3x3& R = m->child.getBasis();
                btVector3 d = m->child.getOrigin();
                for (int j = 0; j < 3; ++j) {
                    float rot = 0.0f;
                    // Turns the member's own inertia into the body's axes, keeping the diagonal
                    // only. The next line adds the parallel-axis term: a share of 2 at distance 3
                    // along x adds 18 about y and z and nothing about x.
                    for (int k = 0; k < 3; ++k) rot += R[j][k] * R[j][k] * li[k];
                    inertia[j] += rot + mi * (d.length2() - d[j] * d[j]);
                }
            }
        }
        body.setCollisionFlags(flags & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
        body.setMassProps(mass, inertia);
        // A plain setActivationState is ignored while deactivation is disabled, so a body that was
        // kinematic has to be forced back to the ordinary state before it can sleep again.
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    auto c = static_cast<int>(r.constraints_);
    // A set bit locks an axis: 2, 4 and 8 for movement along x, y and z; 16, 32 and 64 for
    // rotation about them. A value of 10 locks movement along x and z. Existing velocity on a
    // locked axis is removed at once below.
    btVector3 lin((c & 2) ? 0.0f : 1.0f, (c & 4) ? 0.0f : 1.0f, (c & 8) ? 0.0f : 1.0f);
    btVector3 ang((c & 16) ? 0.0f : 1.0f, (c & 32) ? 0.0f : 1.0f, (c & 64) ? 0.0f : 1.0f);
    body.setLinearFactor(lin);
    body.setAngularFactor(ang);
    body.setLinearVelocity(body.getLinearVelocity() * lin);
    body.setAngularVelocity(body.getAngularVelocity() * ang);
    // Drag as a rate: v ← v / (1 + drag·dt) each step, which the library's damping (v ← v·(1 − d)^dt)
    // matches with d = 1 − (1 + drag·dt)^(−1/dt).
    auto damping = [](float drag) {
        if (drag <= 0.0f) return 0.0f;
        const float dt = Time::fixedDeltaTime;
        // With drag 1 and dt 0.02 this is 1 - 1.02^-50, about 0.63, and the library's factor for
        // one step then comes back to 1 / 1.02.
        return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
    };
    body.setDamping(damping(r.drag_), damping(r.angularDrag_));
    if (r.useGravity_ && !r.isKinematic_) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(gravity));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setSleepingThresholds(0.1f, 0.1f);
    body.setFriction(0.6f);
}

// ---------------------------------------------------------------------------------------------------
// The step

// A step changes nothing while no joint holds, every dynamic body sleeps and every kinematic one stands
// where it stood at the last step, unmoved since and with nothing pending: the library's per-object passes
// (islands, activation) cost the whole world, every step.
bool PhysicsWorld::Resting() const {
    if (!joints.empty()) return false;
    for (const auto& bp : bodies) {
        const BodyEntry& b = *bp;
        if (!b.inWorld) continue;
        const btRigidBody& body = *b.body;
        if (!b.rb->isKinematic_) {
            if (body.isActive()) return false;
            continue;
        }
        // After a kinematic move the velocity derived from it is still set, so the next step has
        // to run as well: it finds no further movement and brings the velocity to zero.
        if (b.movePending || b.rotatePending || !body.getLinearVelocity().isZero() || !body.getAngularVelocity().isZero() ||
            !(body.getWorldTransform() == body.getInterpolationWorldTransform()))
            return false;
    }
    return true;
}

void PhysicsWorld::FixedStep(float dt) {
    Sync(true);
    // Joints are built after the sync, which may have rebuilt their bodies and marked them dirty.
    for (auto& j : joints)
        if (j->dirty) BuildJoint(*j);
    for (auto& bp : bodies) {
        BodyEntry& b = *bp;
        if (!b.inWorld || (!b.movePending && !b.rotatePending)) continue;
        // Starting from the current pose lets a move without a rotation keep the rotation, and a
        // rotation without a move keep the position.
        btTransform pose = b.PoseFromBody();
        if (b.movePending) pose.setOrigin(ToBt(b.movePosition));
        if (b.rotatePending) pose.setRotation(ToBt(b.moveRotation));
        btTransform xf = pose * btTransform(btMatrix3x3::getIdentity(), b.com);
        b.body->setWorldTransform(xf);  // a kinematic body sweeps there: its velocity comes from the move
        // A dynamic body jumps to the target without gaining velocity, and its request ends here.
        // A kinematic body keeps its flags through the step: they stop Resting from skipping it
        // and tell the loop below to write its pose back.
        if (!b.rb->isKinematic_) {
            b.body->setInterpolationWorldTransform(xf);
            b.body->activate(true);
            b.movePending = b.rotatePending = false;
        }
    }
    if (Resting()) {
        // Nothing would move: the step is skipped, only the broadphase keeps its trees in shape.
        broadphase->calculateOverlappingPairs(dispatcher.get());
        return;
    }
    ++contentVersion;  // bodies may move
    // With zero substeps allowed, the library takes exactly one step of length dt and doesn't
    // divide it or save up time.
    world->stepSimulation(dt, 0);
    ProjectJoints();
    // Poses back into the transforms.
    bool moved = false;
    for (auto& bp : bodies) {
        BodyEntry& b = *bp;
        if (!b.inWorld) continue;
        if (b.rb->isKinematic_) {
            if (!b.movePending && !b.rotatePending) continue;
            b.movePending = b.rotatePending = false;
        } else if (!b.body->isActive()) {
            continue;
        }
        btTransform pose = b.PoseFromBody();
        b.transform->SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
        // Recording the versions of the body and its members keeps the next sync from taking the
        // simulation's own movement for a teleport, which would wake the body each time.
        b.version = b.transform->worldVersion();
        for (ColliderEntry* m : b.members) m->version = m->transform->worldVersion();
        // The step computed its boxes before moving the bodies, so they are refreshed here for
        // queries made before the next step.
        world->updateSingleAabb(b.body.get());
        moved = true;
    }
    // Followers have moved with their parents' transforms, but their own objects haven't. This
    // makes the next query do a full sync, even if the frame already had one.
    if (moved && followers > 0) fullSyncPending = true;
}

// ---------------------------------------------------------------------------------------------------
// Ignored pairs

bool PhysicsWorld::IsIgnored(uint64_t a, uint64_t b) const {
    // Pairs are stored with the smaller id first, so asking for (9, 7) or (7, 9) looks up the same
    // {7,9}.
    return ignored.count({std::min(a, b), std::max(a, b)}) != 0;
}

// A body stands for all its members here: a single ignored pair between the two objects makes the
// whole object pair ignored. Colliders without ignored partners are skipped early through
// ignoredBy.
bool PhysicsWorld::Ignored(const btCollisionObject* a, const btCollisionObject* b) const {
    if (ignored.empty()) return false;
    auto forIds = [](const btCollisionObject* o, auto&& fn) {
        if (o->getUserIndex() == kColliderObject) {
            fn(static_cast<const ColliderEntry*>(o->getUserPointer())->id);
        } else if (o->getUserIndex() == kBodyObject) {
            for (const ColliderEntry* m : static_cast<const BodyEntry*>(o->getUserPointer())->members) fn(m->id);
        }
    };
    bool hit = false;
    forIds(a, [&](uint64_t ia) {
        if (hit || !ignoredBy.count(ia)) return;
        forIds(b, [&](uint64_t ib) { hit = hit || IsIgnored(ia, ib); });
    });
    return hit;
}

void PhysicsWorld::SetIgnore(const Collider* a, const Collider* b, bool ignore) {
    uint64_t ia = ColliderId(a), ib = ColliderId(b);
    if (ia == ib) return;
    std::pair<uint64_t, uint64_t> key{std::min(ia, ib), std::max(ia, ib)};
    if (!ignore) {
        // If the pair wasn't stored there is nothing in ignoredBy to undo either; likewise a pair
        // that is already ignored isn't added to the lists twice.
        if (!ignored.erase(key)) return;
        for (auto [x, y] : {std::pair{ia, ib}, std::pair{ib, ia}}) {
            auto it = ignoredBy.find(x);
            if (it == ignoredBy.end()) continue;
            std::erase(it->second, y);
            if (it->second.empty()) ignoredBy.erase(it);
        }
        return;
    }
    if (!ignored.insert(key).second) return;
    ignoredBy[ia].push_back(ib);
    ignoredBy[ib].push_back(ia);
    // Drop a contact the two may have now.
    auto objectOf = [](const ColliderEntry* e) -> btCollisionObject* {
        if (!e) return nullptr;
        if (e->object) return e->object.get();
        return e->body && e->body->inWorld ? e->body->body.get() : nullptr;
    };
    btCollisionObject* oa = objectOf(Entry(a));
    btCollisionObject* ob = objectOf(Entry(b));
    // Removing the pair also drops its cached contact, so the change doesn't wait for the boxes to
    // separate. Two members of one body share an object and have no pair to remove.
    if (oa && ob && oa != ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
        broadphase->getOverlappingPairCache()->removeOverlappingPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle(),
                                                                     dispatcher.get());
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------------
// World settings

namespace Physics {

void IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b) return;
    detail::PhysicsWorld::Get().SetIgnore(a, b, ignore);
}

bool GetIgnoreCollision(const Collider* a, const Collider* b) {
    if (!a || !b) return false;
    return detail::PhysicsWorld::Get().IsIgnored(detail::ColliderId(a), detail::ColliderId(b));
}

void SetGravity(glm::vec3 g) {
    auto& w = detail::PhysicsWorld::Get();
    w.gravity = g;
    w.world->setGravity(detail::ToBt(g));
    // The library skips sleeping bodies; wake them with the new pull.
    for (auto& b : w.bodies)
        if (b->inWorld && b->rb->useGravity() && !b->rb->isKinematic()) {
            // Bodies outside the world are skipped, as RebuildBody gives them the current gravity
            // when they join.
            b->body->setGravity(detail::ToBt(g));
            b->body->activate(true);
        }
}
glm::vec3 gravity() { return detail::PhysicsWorld::Get().gravity; }

// Brings moved transforms into the world at once, for queries that must see a change made after
// the frame's first sync.
void SyncTransforms() { detail::PhysicsWorld::Get().Sync(true); }
void SetAutoSyncTransforms(bool on) { detail::PhysicsWorld::Get().autoSync = on; }
bool autoSyncTransforms() { return detail::PhysicsWorld::Get().autoSync; }

}  // namespace Physics

}  // namespace engine
