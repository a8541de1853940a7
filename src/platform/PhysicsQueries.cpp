// Ray casts, sphere sweeps and overlap tests. The broad phase finds the candidates; rays and sweeps
// against boxes, spheres, capsules and terrains (and rays against convex hulls) are solved exactly
// (PhysicsGeometry.cpp), the rest and the overlap tests by the library.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/PhysicsInternal.h"

namespace engine {

using detail::ColliderEntry;
using detail::PhysicsWorld;
using detail::QueryHit;
using detail::ToBt;
using detail::ToGlm;

// Scales the direction to unit length, so (0, 0, 5) becomes (0, 0, 1). A zero vector is kept as
// given, because dividing by its length would give NaN; Direction() turns such a ray away later.
Ray::Ray(glm::vec3 o, glm::vec3 d) : origin(o), direction(d) {
    float len = glm::length(d);
    if (len > 0.0f) direction = d / len;
}

// A result without a collider answers null here and in the two accessors below, so a default
// RaycastHit can be asked as well.
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

namespace detail {

namespace {

// Start value of the minimum in DepthResult: when no contact is reported it stays infinite, and
// both tests that read it then find no overlap.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The part [t0, t1] of o + d·t inside the box, within [0, tMax]; false when it misses.
bool ClipToBox(glm::vec3 o, glm::vec3 d, const btVector3& mn, const btVector3& mx, float tMax, float& t0, float& t1) {
    // The interval starts as the whole allowed path and each axis can only shorten it. Starting t0
    // at 0 also means an origin inside the box yields t0 = 0 and not a negative distance.
    t0 = 0.0f;
    t1 = tMax;
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to this pair of faces never crosses them, so it misses unless the origin
        // already lies between them. Dividing here could give 0/0.
        if (std::fabs(d[a]) < 1e-12f) {
            if (o[a] < mn[a] || o[a] > mx[a]) return false;
            continue;
        }
        // Distances to the two faces of this axis. With o = -5, d = 1 and faces at -1 and 1 they
        // are 4 and 6; for a negative direction they come out reversed and are swapped.
        float ta = (mn[a] - o[a]) / d[a], tb = (mx[a] - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        // The ray leaves one pair of faces before it enters another, so no point of it is inside
        // all three.
        if (t0 > t1) return false;
    }
    return true;
}

// Keeps the nearest hit the library reports. The fraction starts at 1, the end of the tested
// segment, and a hit must be strictly below it to count.
struct MeshRayResult final : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    // Triangles are hit from their front side only; a ray coming from behind passes through.
    MeshRayResult() { m_flags = btTriangleRaycastCallback::kF_FilterBackfaces; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            // hasHit() looks at this pointer, so RayEntry would see a miss if it were not set.
            m_collisionObject = r.m_collisionObject;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        }
        // The library gets the nearest fraction so far back and can drop anything farther away.
        return m_closestHitFraction;
    }
};

// Counterpart of MeshRayResult for a moving convex shape. It takes a hit at fraction 1 too, and
// the flag tells a real hit there from the untouched start value.
struct SweepResult final : btCollisionWorld::ConvexResultCallback {
    btVector3 point{0, 0, 0}, normal{0, 0, 0};
    bool hit = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            point = r.m_hitPointLocal;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            hit = true;
        }
        return m_closestHitFraction;
    }
};

// Remembers the smallest distance among the contacts of one pair. Negative values are penetration,
// so the minimum is the deepest contact.
struct DepthResult final : btCollisionWorld::ContactResultCallback {
    float minDistance = kInf;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        minDistance = std::min(minDistance, static_cast<float>(cp.getDistance()));
        return 0;
    }
};

}  // namespace

// Solves the ray in the shape's own frame, where boxes, spheres and capsules are centred on the
// origin, and turns the result back to the world. The frame differs only by rotation and
// translation, with scale already built into the shape, so t is the same distance in both. The hit
// is written only when the result is true.
bool PhysicsWorld::RayEntry(ColliderEntry& e, const btCollisionObject* obj, glm::vec3 o, glm::vec3 d, float tMax,
                            QueryHit& hit) const {
    btTransform xf = e.ShapeTransform();
    const btMatrix3x3& basis = xf.getBasis();
    glm::vec3 lo = ToGlm(xf.invXform(ToBt(o)));
    // A direction has no position, so only the rotation is undone; for a rotation the transpose is
    // the inverse.
    glm::vec3 ld = ToGlm(basis.transpose() * ToBt(d));
    float t = 0.0f;
    glm::vec3 n(0.0f);
    bool ok = false;
    switch (e.kind) {
    case ShapeKind::Box: ok = geom::RayBox(lo, ld, e.half, tMax, t, n); break;
    case ShapeKind::Sphere: ok = geom::RaySphere(lo, ld, glm::vec3(0.0f), e.radius, tMax, t, n); break;
    case ShapeKind::Capsule: {
        glm::vec3 q(0.0f);
        // The capsule's core is the segment from -q to q. With axis 1 and halfSegment 0.5 it runs
        // from (0, -0.5, 0) to (0, 0.5, 0).
        q[e.axis] = e.halfSegment;
        ok = geom::RayCapsule(lo, ld, -q, q, e.radius, tMax, t, n);
        break;
    }
    case ShapeKind::Terrain: {
        const TerrainData& T = *e.terrain;
        // The walk works in grid units, with samples one apart and sample (0, 0) at the origin.
        // With nx = 5 and cell.x = 2, the shape's middle, lo.x = 0, maps to 0 / 2 + 2 = 2, the
        // middle sample.
        glm::vec3 centre(0.5f * static_cast<float>(T.nx - 1), 0.5f * (T.minH + T.maxH), 0.5f * static_cast<float>(T.nz - 1));
        glm::vec3 gn;
        // The direction is divided by the cell but not normalised again, so t still counts world
        // distance and tMax needs no conversion.
        ok = TerrainRay(T, lo / T.cell + centre, ld / T.cell, tMax, t, gn);
        // Normals scale by the inverse of what points scale by. A grid slope with normal (-1, 1,
        // 0) and cell (2, 1, 2) is half as steep in the world, and its normal is (-0.5, 1, 0)
        // before normalising.
        if (ok) n = glm::normalize(gn / T.cell);
        break;
    }
    case ShapeKind::Hull:
        // The planes are empty when BuildShape got no polyhedron from the points, for example with
        // fewer than four; the library then does the test.
        if (!e.planes.empty()) {
            ok = geom::RayHull(lo, ld, e.planes, tMax, t, n);
            break;
        }
        [[fallthrough]];
    case ShapeKind::Mesh: {
        // The library's own test, on the part of the ray inside the shape's box.
        btVector3 mn, mx;
        e.shape->getAabb(xf, mn, mx);
        // A flat mesh has a box without thickness. The pad keeps a segment of some length to test
        // when the ray crosses it head-on.
        btVector3 pad(1e-3f, 1e-3f, 1e-3f);
        float t0, t1;
        if (!ClipToBox(o, d, mn - pad, mx + pad, tMax, t0, t1)) return false;
        btTransform from(btMatrix3x3::getIdentity(), ToBt(o + d * t0)), to(btMatrix3x3::getIdentity(), ToBt(o + d * t1));
        MeshRayResult r;
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(obj), e.shape.get(), xf, r);
        if (!r.hasHit()) return false;
        // The fraction counts along the clipped segment, not the whole ray: with t0 = 10, t1 = 14
        // and a fraction of 0.25 the distance is 11.
        hit.t = t0 + r.m_closestHitFraction * (t1 - t0);
        hit.point = o + d * hit.t;
        hit.normal = glm::normalize(ToGlm(r.normal));
        // The reported normal is made to face the ray's origin.
        if (glm::dot(hit.normal, d) > 0.0f) hit.normal = -hit.normal;
        return true;
    }
    case ShapeKind::None: return false;
    }
    if (!ok) return false;
    hit.t = t;
    hit.point = o + d * t;
    hit.normal = glm::normalize(ToGlm(basis * ToBt(n)));
    return true;
}

// Tests one collider at its current place by wrapping its shape in a temporary object, so a member
// of a body is tested apart from its siblings. Distances up to 1e-5 count, which takes in shapes
// that just touch.
bool PhysicsWorld::Overlaps(ColliderEntry& e, btCollisionObject& probe) {
    btCollisionObject target;
    target.setCollisionShape(e.shape.get());
    target.setWorldTransform(e.ShapeTransform());
    DepthResult r;
    world->contactPairTest(&probe, &target, r);
    return r.minDistance <= 1e-5f;
}

// A sphere moving along a line touches a shape when its centre reaches the surface of that shape
// grown by the radius. The sweep is therefore solved as a ray of the centre, in the shape's frame
// as in RayEntry.
bool PhysicsWorld::SweepEntry(ColliderEntry& e, const btCollisionObject* obj, glm::vec3 o, glm::vec3 d, float radius,
                              float tMax, QueryHit& hit) {
    btTransform xf = e.ShapeTransform();
    const btMatrix3x3& basis = xf.getBasis();
    glm::vec3 lo = ToGlm(xf.invXform(ToBt(o)));
    glm::vec3 ld = ToGlm(basis.transpose() * ToBt(d));
    float t = 0.0f;
    glm::vec3 n(0.0f);
    bool ok = false;
    switch (e.kind) {
    // The radius is passed on its own and not added to the half extents: a box grown by a sphere
    // has rounded edges and corners, which a larger box would not have.
    case ShapeKind::Box: ok = geom::SweepBox(lo, ld, radius, e.half, tMax, t, n); break;
    case ShapeKind::Sphere: ok = geom::RaySphere(lo, ld, glm::vec3(0.0f), e.radius + radius, tMax, t, n); break;
    case ShapeKind::Capsule: {
        glm::vec3 q(0.0f);
        q[e.axis] = e.halfSegment;
        ok = geom::RayCapsule(lo, ld, -q, q, e.radius + radius, tMax, t, n);
        break;
    }
    case ShapeKind::Terrain: {
        const TerrainData& T = *e.terrain;
        // From the shape's frame (centred on the height field's box) to the one with sample (0, 0) at 0.
        glm::vec3 corner(0.5f * static_cast<float>(T.nx - 1) * T.cell.x, 0.5f * (T.minH + T.maxH) * T.cell.y,
                         0.5f * static_cast<float>(T.nz - 1) * T.cell.z);
        ok = TerrainSweep(T, lo + corner, ld, radius, tMax, t, n);
        break;
    }
    // Hull planes are not used for sweeps: moved out by the radius they would meet in sharp
    // corners where the grown hull is round.
    case ShapeKind::Hull:
    case ShapeKind::Mesh: return SweepByLibrary(e, obj, xf, o, d, radius, tMax, hit);
    case ShapeKind::None: return false;
    }
    if (!ok) return false;
    hit.t = t;
    hit.normal = glm::normalize(ToGlm(basis * ToBt(n)));
    // At t the centre is one radius away from the surface along the normal. A sphere of radius 0.5
    // landing on ground at y = 0 has its centre at 0.5 and its contact at 0.
    hit.point = o + d * t - hit.normal * radius;
    return true;
}

// Lets the library sweep a real sphere over the part of the path near the shape, then drops the
// hit if the sphere was already inside the shape at the start of the whole sweep.
bool PhysicsWorld::SweepByLibrary(ColliderEntry& e, const btCollisionObject* obj, const btTransform& xf, glm::vec3 o,
                                  glm::vec3 d, float radius, float tMax, QueryHit& hit) {
    btVector3 mn, mx;
    e.shape->getAabb(xf, mn, mx);
    // The path is that of the sphere's centre, which can touch the shape from one radius outside
    // its box.
    btVector3 pad(radius + 1e-3f, radius + 1e-3f, radius + 1e-3f);
    float ta, tb;
    // A path that only grazes the padded box leaves almost no segment to sweep, so it counts as a
    // miss.
    if (!ClipToBox(o, d, mn - pad, mx + pad, tMax, ta, tb) || tb - ta < 1e-6f) return false;
    btSphereShape sphere(radius);
    btTransform from(btMatrix3x3::getIdentity(), ToBt(o + d * ta)), to(btMatrix3x3::getIdentity(), ToBt(o + d * tb));
    SweepResult r;
    btCollisionWorld::objectQuerySingle(&sphere, from, to, const_cast<btCollisionObject*>(obj), e.shape.get(), xf, r, 0.0f);
    if (!r.hit) return false;
    hit.t = ta + r.m_closestHitFraction * (tb - ta);
    hit.point = ToGlm(r.point);
    hit.normal = ToGlm(r.normal);
    float len = glm::length(hit.normal);
    // A hit may come without a usable normal; the reverse of the motion then stands in for it.
    hit.normal = len > 0.0f ? hit.normal / len : -d;
    if (glm::dot(hit.normal, d) > 0.0f) hit.normal = -hit.normal;
    // What the sphere overlaps where it starts is not a hit.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    // The probe stands at o, not at the start of the clipped segment, because the rule concerns
    // where the caller's sphere begins.
    probe.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), ToBt(o)));
    btCollisionObject target;
    target.setCollisionShape(e.shape.get());
    target.setWorldTransform(xf);
    DepthResult depth;
    world->contactPairTest(&probe, &target, depth);
    // Penetration down to 1e-4 is still accepted, so a sphere resting on a surface can hit it.
    // With no contact the distance is infinite and the hit stays.
    return !(depth.minDistance < -1e-4f);
}

// Cuts the length to where the ray leaves the box around everything in the broad phase, which
// makes an infinite maxDistance finite. With a box from -50 to 50, a margin of 1 and a ray from
// the centre along x, the result is 51. A ray that misses gives -1.
float PhysicsWorld::ClipToWorld(glm::vec3 o, glm::vec3 d, float maxDistance, float margin) const {
    btVector3 mn, mx;
    broadphase->getBroadphaseAabb(mn, mx);
    btVector3 pad(margin, margin, margin);
    float t0, t1;
    if (!ClipToBox(o, d, mn - pad, mx + pad, maxDistance, t0, t1)) return -1.0f;
    return t1;
}

namespace {

// Walks the broad phase along a ray (grown by a radius for sweeps) and tests each candidate collider.
template <class Test>
struct RayVisitor final : btBroadphaseRayCallback {
    Test test;
    RayVisitor(glm::vec3 d, float length, Test t) : test(std::move(t)) {
        for (int a = 0; a < 3; ++a) {
            // The library's tree walk reads the inverse direction, the signs and the length from
            // the callback. A zero component gets a very large number in place of a division by
            // zero.
            m_rayDirectionInverse[a] = d[a] == 0.0f ? BT_LARGE_FLOAT : 1.0f / d[a];
            m_signs[a] = m_rayDirectionInverse[a] < 0.0f;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The user index tells what the user pointer holds. A body has one proxy for all its
        // colliders, so each member gets its own test.
        if (obj->getUserIndex() == kColliderObject) {
            test(*static_cast<ColliderEntry*>(obj->getUserPointer()), obj);
        } else if (obj->getUserIndex() == kBodyObject) {
            for (ColliderEntry* m : static_cast<BodyEntry*>(obj->getUserPointer())->members) test(*m, obj);
        }
        return true;
    }
};

// Only gathers the objects whose boxes touch; OverlapQuery does the exact tests once the walk has
// ended.
struct Collect final : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> objects;
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

}  // namespace

// Finds the nearest hit, or each collider's hit when all is set, and appends to out in no
// particular order. The direction must have unit length, or the distances would be wrong.
void PhysicsWorld::RayQuery(glm::vec3 o, glm::vec3 d, float maxDistance, LayerMask mask, bool triggers, bool all,
                            std::vector<QueryHit>& out) {
    // Has to come before ClipToWorld, which reads the bounds of the broad phase.
    PrepareQuery();
    float end = ClipToWorld(o, d, maxDistance, 1.0f);
    // Written as a negation so that NaN ends the query too, along with zero and the -1 of a miss.
    if (!(end > 0.0f)) return;
    QueryHit best;
    bool found = false;
    auto test = [&](ColliderEntry& e, const btCollisionObject* obj) {
        if (!Accept(e, mask, triggers)) return;
        QueryHit h;
        // Once something is hit at 8, later colliders are tested only up to 8. With all set, found
        // stays false and each one gets the full length.
        if (!RayEntry(e, obj, o, d, found ? best.t : end, h)) return;
        h.entry = &e;
        if (all)
            out.push_back(h);
        else if (!found || h.t < best.t)
            best = h, found = true;
    };
    // The visitor copies the lambda, but its captures are references, so best and found below are
    // the ones it changed.
    RayVisitor<decltype(test)> visitor(d, end, test);
    broadphase->rayTest(ToBt(o), ToBt(o + d * end), visitor);
    if (!all && found) out.push_back(best);
}

// Same flow as RayQuery, with room for the radius in both the clipping and the tree walk.
void PhysicsWorld::SweepQuery(glm::vec3 o, glm::vec3 d, float radius, float maxDistance, LayerMask mask, bool triggers,
                              bool all, std::vector<QueryHit>& out) {
    PrepareQuery();
    // The centre may pass outside the world's box and still touch something at its edge, so the
    // margin includes the radius.
    float end = ClipToWorld(o, d, maxDistance, radius + 1.0f);
    if (!(end > 0.0f)) return;
    QueryHit best;
    bool found = false;
    auto test = [&](ColliderEntry& e, const btCollisionObject* obj) {
        if (!Accept(e, mask, triggers)) return;
        QueryHit h;
        if (!SweepEntry(e, obj, o, d, radius, found ? best.t : end, h)) return;
        h.entry = &e;
        if (all)
            out.push_back(h);
        else if (!found || h.t < best.t)
            best = h, found = true;
    };
    RayVisitor<decltype(test)> visitor(d, end, test);
    btVector3 r(radius, radius, radius);
    // The two corners grow the boxes met by the walk; without them, colliders that only the
    // sphere's side touches would not become candidates.
    broadphase->rayTest(ToBt(o), ToBt(o + d * end), visitor, -r, r);
    if (!all && found) out.push_back(best);
}

// Takes candidates by bounding box, then tests each accepted collider exactly. With firstOnly, out
// has to be empty on entry, as anything in it counts as the first find.
void PhysicsWorld::OverlapQuery(btConvexShape& shape, const btTransform& xf, LayerMask mask, bool triggers,
                                bool firstOnly, std::vector<ColliderEntry*>& out) {
    PrepareQuery();
    btVector3 mn, mx;
    shape.getAabb(xf, mn, mx);
    Collect candidates;
    broadphase->aabbTest(mn, mx, candidates);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(xf);
    auto test = [&](ColliderEntry& e) {
        if (firstOnly && !out.empty()) return;
        if (Accept(e, mask, triggers) && Overlaps(e, probe)) out.push_back(&e);
    };
    for (const btCollisionObject* obj : candidates.objects) {
        if (obj->getUserIndex() == kColliderObject)
            test(*static_cast<ColliderEntry*>(obj->getUserPointer()));
        else if (obj->getUserIndex() == kBodyObject)
            for (ColliderEntry* m : static_cast<BodyEntry*>(obj->getUserPointer())->members) test(*m);
    }
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------------
// The query interface

namespace Physics {

namespace {

// Normalises again because the direction can be zero or may have been changed since the
// constructor. Zero, NaN and infinite lengths are refused, and d is then left unset.
bool Direction(const Ray& ray, glm::vec3& d) {
    float len = glm::length(ray.direction);
    if (!(len > 0.0f) || !std::isfinite(len)) return false;
    d = ray.direction / len;
    return true;
}

RaycastHit ToHit(const QueryHit& h) {
    RaycastHit r;
    r.point = h.point;
    r.normal = h.normal;
    // The queries run on a unit direction, so the parameter t is the distance itself.
    r.distance = h.t;
    r.collider = h.entry->collider;
    return r;
}

// Orders the hits from near to far, in the caller's vector, before converting them. Hits at equal
// distance have no fixed order.
std::vector<RaycastHit> Sorted(std::vector<QueryHit>& hits) {
    std::sort(hits.begin(), hits.end(), [](const QueryHit& a, const QueryHit& b) { return a.t < b.t; });
    std::vector<RaycastHit> out;
    out.reserve(hits.size());
    for (const QueryHit& h : hits) out.push_back(ToHit(h));
    return out;
}

std::vector<Collider*> Colliders(const std::vector<ColliderEntry*>& entries) {
    std::vector<Collider*> out;
    out.reserve(entries.size());
    for (ColliderEntry* e : entries) out.push_back(e->collider);
    return out;
}

}  // namespace

// Returns the nearest hit. When nothing is hit or the input is refused, the caller's hit keeps its
// old content. A maxDistance of zero, below zero or NaN is refused.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask layerMask, bool hitTriggers) {
    glm::vec3 d;
    if (!Direction(ray, d) || !(maxDistance > 0.0f)) return false;
    std::vector<QueryHit> hits;
    PhysicsWorld::Get().RayQuery(ray.origin, d, maxDistance, layerMask, hitTriggers, false, hits);
    if (hits.empty()) return false;
    hit = ToHit(hits.front());
    return true;
}

std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, LayerMask layerMask, bool hitTriggers) {
    glm::vec3 d;
    if (!Direction(ray, d) || !(maxDistance > 0.0f)) return {};
    std::vector<QueryHit> hits;
    PhysicsWorld::Get().RayQuery(ray.origin, d, maxDistance, layerMask, hitTriggers, true, hits);
    return Sorted(hits);
}

bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask layerMask,
                bool hitTriggers) {
    // Without a positive radius the sweep is just a ray; a NaN radius ends up here too.
    if (!(radius > 0.0f)) return Raycast(ray, hit, maxDistance, layerMask, hitTriggers);
    glm::vec3 d;
    if (!Direction(ray, d) || !(maxDistance > 0.0f)) return false;
    std::vector<QueryHit> hits;
    PhysicsWorld::Get().SweepQuery(ray.origin, d, radius, maxDistance, layerMask, hitTriggers, false, hits);
    if (hits.empty()) return false;
    hit = ToHit(hits.front());
    return true;
}

std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance, LayerMask layerMask,
                                      bool hitTriggers) {
    if (!(radius > 0.0f)) return RaycastAll(ray, maxDistance, layerMask, hitTriggers);
    glm::vec3 d;
    if (!Direction(ray, d) || !(maxDistance > 0.0f)) return {};
    PhysicsWorld& w = PhysicsWorld::Get();
    // Runs before contentVersion is read, so the lookup compares against the state the sweep would
    // see.
    w.PrepareQuery();
    // The same sweep of the same content: the same hits.
    const PhysicsWorld::SweepAsked asked{ray.origin, d, radius, maxDistance, layerMask, hitTriggers};
    PhysicsWorld::SweepMemo& memo = w.sweepMemo;
    // A slot counts only if both the question and the world's version match. The stored hits hold
    // collider pointers, so they must not be used for another version.
    for (const auto& slot : memo.slots)
        if (slot.valid && slot.version == w.contentVersion && slot.asked == asked) return slot.hits;
    std::vector<QueryHit> hits;
    w.SweepQuery(ray.origin, d, radius, maxDistance, layerMask, hitTriggers, true, hits);
    auto& slot = memo.slots[memo.next];
    // The slots are filled in a ring: after the last one the index returns to 0 and the oldest
    // answer is overwritten.
    memo.next = (memo.next + 1) % PhysicsWorld::SweepMemo::kSize;
    slot = {true, w.contentVersion, asked, Sorted(hits)};
    return slot.hits;
}

std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, LayerMask layerMask, bool hitTriggers) {
    // A negative radius becomes 0, which tests a single point.
    btSphereShape s(std::max(radius, 0.0f));
    std::vector<ColliderEntry*> found;
    PhysicsWorld::Get().OverlapQuery(s, btTransform(btMatrix3x3::getIdentity(), ToBt(center)), layerMask, hitTriggers,
                                     false, found);
    return Colliders(found);
}

std::vector<Collider*> OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat orientation, LayerMask layerMask,
                                  bool hitTriggers) {
    // Signs are dropped and flat sides get a little thickness: (2, 0, -1) becomes (2, 0.0001, 1).
    btBoxShape b(ToBt(glm::max(glm::abs(halfExtents), glm::vec3(1e-4f))));
    std::vector<ColliderEntry*> found;
    PhysicsWorld::Get().OverlapQuery(b, btTransform(ToBt(glm::normalize(orientation)), ToBt(center)), layerMask,
                                     hitTriggers, false, found);
    return Colliders(found);
}

// Asks for the first overlap only, so the exact tests stop as soon as one collider is found.
bool CheckSphere(glm::vec3 center, float radius, LayerMask layerMask, bool hitTriggers) {
    btSphereShape s(std::max(radius, 0.0f));
    std::vector<ColliderEntry*> found;
    PhysicsWorld::Get().OverlapQuery(s, btTransform(btMatrix3x3::getIdentity(), ToBt(center)), layerMask, hitTriggers,
                                     true, found);
    return !found.empty();
}

}  // namespace Physics

}  // namespace engine
