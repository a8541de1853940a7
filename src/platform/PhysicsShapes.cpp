// Collider components and the shapes built from them; the terrain's triangles and its ray walk.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Log.h"
#include "platform/PhysicsInternal.h"

namespace engine {

using detail::PhysicsWorld;

// ---------------------------------------------------------------------------------------------------
// Collider components

Collider::~Collider() {
    // The world may not exist at this point, and then there is nothing to undo. Otherwise the
    // collider leaves the simulation first and its remaining record is dropped after that, so the
    // world keeps no pointer to it.
    if (PhysicsWorld* w = PhysicsWorld::IfExists()) {
        w->RemoveCollider(this);
        w->ForgetCollider(this);
    }
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }
// Passes true, unlike the destructor: a disabled collider can come back, and its shape may be kept
// until then.
void Collider::OnDisable() { PhysicsWorld::Get().RemoveCollider(this, true); }

void Collider::SetIsTrigger(bool trigger) {
    // An unchanged value returns early, which spares a rebuild of the shape.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetLayer(int layer) {
    // Layers run from 0 to 31, so 40 is stored as 31. The world is told only when the handle is
    // valid, with false because the shape itself stays the same.
    layer_ = std::clamp(layer, 0, 31);
    if (handle_ >= 0) PhysicsWorld::Get().ColliderChanged(this, false);
}

void Collider::ShapeChanged() {
    // Also while disabled: a kept shape is then built again when the collider comes back.
    if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->ColliderChanged(this, true);
}

// Takes the body from the collider's entry when it has one. Otherwise, as for a collider without
// an entry, the body is searched for; null means there is none.
Rigidbody* Collider::attachedRigidbody() const {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (detail::ColliderEntry* e = w.Entry(this); e && e->body) return e->body->rb;
    detail::BodyEntry* b = w.FindBody(this);
    return b ? b->rb : nullptr;
}

// Returns the first tagged object whose colliders give bounds that are not empty, and passes over
// the others. When none does, out is reset, so no old value is left in it.
GameObject* ColliderBoundsOfTagged(std::string_view tag, Bounds& out) {
    for (GameObject* go : FindGameObjectsWithTag(tag)) {
        Bounds all;
        for (Collider* c : go->GetComponents<Collider>()) all.Encapsulate(c->bounds());
        if (all.empty) continue;
        out = all;
        return go;
    }
    out = Bounds();
    return nullptr;
}

// Turns the shape's local box into the world and encloses its eight corners. The result can be
// larger than the shape: a sphere of radius 1 turned by 45 degrees about y gets a half width of
// about 1.41 in x and z. Without an entry or a shape the bounds are empty.
Bounds Collider::bounds() const {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (!w.Entry(this)) return Bounds{};
    w.PrepareQuery();
    // Looked up again, not carried over from the check above, because PrepareQuery runs in
    // between.
    detail::ColliderEntry* e = w.Entry(this);
    if (!e || !e->shape) return Bounds{};
    btTransform xf = e->ShapeTransform();
    Bounds b;
    b.empty = false;
    // Starts inside out, so the first corner sets both ends.
    b.min = glm::vec3(std::numeric_limits<float>::max());
    b.max = -b.min;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the side per axis: i = 5 has bits 1 and 4, which gives max x,
        // min y and max z.
        glm::vec3 corner((i & 1) ? e->localMax.x : e->localMin.x, (i & 2) ? e->localMax.y : e->localMin.y,
                         (i & 4) ? e->localMax.z : e->localMin.z);
        glm::vec3 p = detail::ToGlm(xf * detail::ToBt(corner));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// The visitor may read the fields or write them, so the old values are compared afterwards and the
// world hears only of real changes. The derived classes follow the same pattern after calling
// this.
void Collider::Reflect(FieldVisitor& v) {
    bool trigger = isTrigger_;
    int layer = layer_;
    v("isTrigger", isTrigger_);
    v("layer", layer_);
    // Clamped before the comparison, so an out-of-range value that ends as the old layer counts as
    // no change.
    layer_ = std::clamp(layer_, 0, 31);
    if (trigger != isTrigger_)
        ShapeChanged();
    else if (layer != layer_ && handle_ >= 0)
        PhysicsWorld::Get().ColliderChanged(this, false);
}

void BoxCollider::SetCenter(glm::vec3 c) {
    center_ = c;
    ShapeChanged();
}
void BoxCollider::SetSize(glm::vec3 s) {
    size_ = s;
    ShapeChanged();
}
void BoxCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    glm::vec3 c = center_, s = size_;
    v("center", center_);
    v("size", size_);
    if (c != center_ || s != size_) ShapeChanged();
}

void SphereCollider::SetCenter(glm::vec3 c) {
    center_ = c;
    ShapeChanged();
}
void SphereCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}
void SphereCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    glm::vec3 c = center_;
    float r = radius_;
    v("center", center_);
    v("radius", radius_);
    if (c != center_ || r != radius_) ShapeChanged();
}

void CapsuleCollider::SetCenter(glm::vec3 c) {
    center_ = c;
    ShapeChanged();
}
void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    // The direction is used as an index into vectors, so it must stay within 0 to 2.
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}
void CapsuleCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    glm::vec3 c = center_;
    float r = radius_, h = height_;
    int d = direction_;
    v("center", center_);
    v("radius", radius_);
    v("height", height_);
    v("direction", direction_);
    // Repeats the clamp of SetDirection, since the visitor writes the field directly: a loaded 5
    // becomes 2.
    direction_ = std::clamp(direction_, 0, 2);
    if (c != center_ || r != radius_ || h != height_ || d != direction_) ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    ShapeChanged();
}
// Copies the arrays, so later changes to the mesh do not reach the collider.
void MeshCollider::SetMesh(const Mesh& mesh) { SetMesh(mesh.positions, mesh.indices); }
void MeshCollider::SetConvex(bool convex) {
    if (convex == convex_) return;
    convex_ = convex;
    ShapeChanged();
}
void MeshCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    std::vector<glm::vec3> vertices = vertices_;
    // The visitor works on signed copies of the indices, which leaves the members untouched for
    // the comparison below.
    std::vector<int> indices(indices_.begin(), indices_.end());
    bool convex = convex_;
    v("vertices", vertices);
    v("indices", indices);
    v("convex", convex_);
    std::vector<uint32_t> newIndices;
    newIndices.reserve(indices.size());
    // A negative index would turn into a huge unsigned one, so it becomes 0. Indices past the last
    // vertex are caught in BuildShape.
    for (int i : indices) newIndices.push_back(static_cast<uint32_t>(std::max(i, 0)));
    if (vertices != vertices_ || newIndices != indices_ || convex != convex_) {
        vertices_ = std::move(vertices);
        indices_ = std::move(newIndices);
        ShapeChanged();
    }
}

// A grid needs two samples each way to have a cell, and exactly one height per sample: 3 x 4
// samples need 12 heights. Anything else is logged and the terrain that was there stays. NaN
// spacing fails the check too.
void TerrainCollider::SetHeights(int samplesX, int samplesZ, float spacing, std::vector<float> heights) {
    if (samplesX < 2 || samplesZ < 2 || !(spacing > 0.0f) ||
        heights.size() != static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ)) {
        Log::Error("TerrainCollider '{}': {} x {} samples, spacing {} and {} heights do not make a terrain",
                   transform().Path(), samplesX, samplesZ, spacing, heights.size());
        return;
    }
    samplesX_ = samplesX;
    samplesZ_ = samplesZ;
    spacing_ = spacing;
    heights_ = std::move(heights);
    ShapeChanged();
}

// Nothing is validated here, so the fields can disagree after loading. SampleHeight and BuildShape
// each check them before use.
void TerrainCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    int nx = samplesX_, nz = samplesZ_;
    float sp = spacing_;
    std::vector<float> heights = heights_;
    v("samplesX", samplesX_);
    v("samplesZ", samplesZ_);
    v("spacing", spacing_);
    v("heights", heights);
    if (nx != samplesX_ || nz != samplesZ_ || sp != spacing_ || heights != heights_) {
        heights_ = std::move(heights);
        ShapeChanged();
    }
}

// Gives the world height of the surface above or below a point, from the stored samples and
// without the physics world. A terrain that is not valid answers with its own position's y.
float TerrainCollider::SampleHeight(glm::vec3 worldPos) const {
    if (samplesX_ < 2 || samplesZ_ < 2 || heights_.size() != static_cast<size_t>(samplesX_) * samplesZ_ ||
        !(spacing_ > 0.0f))
        return transform().position().y;
    glm::vec3 local = transform().InverseTransformPoint(worldPos);
    const int w = samplesX_ - 1, l = samplesZ_ - 1;
    // Points outside the terrain are moved to its edge and get the height there.
    float gx = std::clamp(local.x / spacing_, 0.0f, static_cast<float>(w));
    float gz = std::clamp(local.z / spacing_, 0.0f, static_cast<float>(l));
    // The last sample has no cell of its own, so it belongs to the cell before it. With 5 samples
    // and gx = 4, i is 3 and fx is 1.
    int i = std::min(static_cast<int>(gx), w - 1), j = std::min(static_cast<int>(gz), l - 1);
    float fx = gx - static_cast<float>(i), fz = gz - static_cast<float>(j);
    // The height comes from the plane of the triangle under the point: with a = 1, b = 2, c = 0
    // and fx = 0.5 it is 2.
    detail::CellPlane p = detail::TerrainPlaneAt(heights_.data(), samplesX_, i, j, fx, fz);
    float h = p.a + p.b * fx + p.c * fz;
    return transform().TransformPoint(glm::vec3(gx * spacing_, h, gz * spacing_)).y;
}

namespace detail {

// ---------------------------------------------------------------------------------------------------
// Shapes

uint64_t g_shapesBuilt = 0;

// Makes the library shape, the data for the exact tests and the local box from the component, with
// scale s multiplied in. Input that makes no shape leaves the entry with a null shape and kind
// None, which the queries treat as a miss.
void PhysicsWorld::BuildShape(ColliderEntry& e, glm::vec3 s) {
    ++g_shapesBuilt;
    // Collision objects hold plain pointers to their shape, so the old one is put aside here and
    // not destroyed while one may still point to it.
    if (e.shape) graveyard.push_back(std::move(e.shape));
    e.scale = s;
    e.kind = ShapeKind::None;
    e.offset = btTransform::getIdentity();
    e.planes.clear();
    e.localMin = e.localMax = glm::vec3(0.0f);
    const float tiny = 1e-4f;
    Collider* c = e.collider;
    auto setBox = [&](glm::vec3 half) {
        e.localMin = -half;
        e.localMax = half;
    };
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        e.kind = ShapeKind::Box;
        // Sizes are made positive and never quite flat: size (2, 0, 4) at scale 1 gives half
        // extents (1, 0.0001, 2).
        e.half = glm::max(glm::abs(box->size()) * s * 0.5f, glm::vec3(tiny));
        e.offset.setOrigin(ToBt(box->center() * s));
        e.shape = std::make_unique<btBoxShape>(ToBt(e.half));
        setBox(e.half);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
        e.kind = ShapeKind::Sphere;
        // A sphere cannot be stretched, so the largest scale wins: radius 0.5 at scale (1, 3, 2)
        // becomes 1.5.
        e.radius = std::max(std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z}), tiny);
        e.offset.setOrigin(ToBt(sphere->center() * s));
        e.shape = std::make_unique<btSphereShape>(e.radius);
        setBox(glm::vec3(e.radius));
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
        e.kind = ShapeKind::Capsule;
        e.axis = std::clamp(cap->direction(), 0, 2);
        // The radius follows the larger scale of the two axes across the capsule; for axis 1 those
        // are 2 and 0.
        float across = std::max(s[(e.axis + 1) % 3], s[(e.axis + 2) % 3]);
        e.radius = std::max(std::fabs(cap->radius()) * across, tiny);
        // The height includes both round ends, so it is at least twice the radius. Height 2 with
        // radius 0.5 gives a halfSegment of 0.5, while height 0.5 is raised to 1 and gives 0, a
        // plain sphere.
        float height = std::max(std::fabs(cap->height()) * s[e.axis], 2.0f * e.radius);
        e.halfSegment = height * 0.5f - e.radius;
        e.offset.setOrigin(ToBt(cap->center() * s));
        // The library's capsules take the length between the centres of the two ends, not the full
        // height.
        float seg = 2.0f * e.halfSegment;
        if (e.axis == 0)
            e.shape = std::make_unique<btCapsuleShapeX>(e.radius, seg);
        else if (e.axis == 1)
            e.shape = std::make_unique<btCapsuleShape>(e.radius, seg);
        else
            e.shape = std::make_unique<btCapsuleShapeZ>(e.radius, seg);
        glm::vec3 half(e.radius);
        half[e.axis] += e.halfSegment;
        setBox(half);
    } else if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
        const std::vector<glm::vec3>* verts = &mc->vertices();
        const std::vector<uint32_t>* idx = &mc->indices();
        // A collider without vertices of its own uses the mesh of the MeshFilter beside it. Both
        // pointers change together, because the indices only fit their own vertices.
        if (verts->empty())
            if (auto* mf = mc->GetComponent<MeshFilter>(); mf && mf->mesh) {
                verts = &mf->mesh->positions;
                idx = &mf->mesh->indices;
            }
        if (verts->empty()) return;
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (glm::vec3 v : *verts) {
            lo = glm::min(lo, v * s);
            hi = glm::max(hi, v * s);
        }
        e.localMin = lo;
        e.localMax = hi;
        if (mc->convex()) {
            auto hull = std::make_unique<btConvexHullShape>();
            // With false the hull does not update its box after each point; one recalcLocalAabb()
            // afterwards does it for all.
            for (glm::vec3 v : *verts) hull->addPoint(ToBt(v * s), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            // Four points are the fewest that enclose a volume. The face planes, normal and
            // offset, serve the exact ray test; without them the hull still works through the
            // library.
            if (verts->size() >= 4 && hull->initializePolyhedralFeatures())
                if (const btConvexPolyhedron* poly = hull->getConvexPolyhedron())
                    for (int f = 0; f < poly->m_faces.size(); ++f) {
                        const btScalar* p = poly->m_faces[f].m_plane;
                        e.planes.emplace_back(p[0], p[1], p[2], p[3]);
                    }
            e.kind = ShapeKind::Hull;
            e.shape = std::move(hull);
        } else {
            size_t n = verts->size();
            // Triangles need indices in threes, each below n; otherwise the library would read
            // past the vertices.
            if (idx->empty() || idx->size() % 3 != 0 ||
                std::any_of(idx->begin(), idx->end(), [&](uint32_t i) { return i >= n; })) {
                Log::Error("MeshCollider '{}': {} indices do not make triangles of {} vertices", c->transform().Path(),
                           idx->size(), n);
                return;
            }
            // The library's array object stores pointers, not copies. The scaled vertices and the
            // indices therefore live in the entry and must stay in place as long as the shape is
            // in use.
            e.meshVertices.resize(n);
            for (size_t i = 0; i < n; ++i) e.meshVertices[i] = (*verts)[i] * s;
            e.meshIndices.assign(idx->begin(), idx->end());
            e.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(e.meshIndices.size() / 3), e.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(n), reinterpret_cast<btScalar*>(e.meshVertices.data()),
                static_cast<int>(sizeof(glm::vec3)));
            e.kind = ShapeKind::Mesh;
            e.shape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true, true);
        }
    } else if (auto* tc = dynamic_cast<TerrainCollider*>(c)) {
        const int nx = tc->samplesX(), nz = tc->samplesZ();
        // Spacing stretches only the ground plane, while heights take the scale alone: spacing 2
        // at scale (1, 3, 1) gives a cell of (2, 3, 2).
        glm::vec3 cell(tc->spacing() * s.x, s.y, tc->spacing() * s.z);
        if (nx < 2 || nz < 2 || tc->heights().size() != static_cast<size_t>(nx) * nz || cell.x <= 1e-12f ||
            cell.y <= 1e-12f || cell.z <= 1e-12f)
            return;
        auto t = std::make_unique<TerrainData>();
        t->nx = nx;
        t->nz = nz;
        // The height field shape reads this copy through a pointer. Moving the unique_ptr into the
        // entry below leaves the data where it is, so the pointer stays valid.
        t->heights = tc->heights();
        t->cell = cell;
        auto [lo, hi] = std::minmax_element(t->heights.begin(), t->heights.end());
        t->minH = *lo;
        t->maxH = *hi;
        t->BuildChunks();
        auto hf = std::make_unique<btHeightfieldTerrainShape>(nx, nz, t->heights.data(), t->minH, t->maxH, 1, false);
        hf->setUseDiamondSubdivision(true);
        hf->setLocalScaling(ToBt(cell));
        glm::vec3 half(0.5f * (nx - 1) * cell.x, 0.5f * (t->maxH - t->minH) * cell.y, 0.5f * (nz - 1) * cell.z);
        // The library centres a height field on its box.
        e.offset.setOrigin(btVector3(half.x, 0.5f * (t->minH + t->maxH) * cell.y, half.z));
        setBox(half);
        e.kind = ShapeKind::Terrain;
        e.terrain = std::move(t);
        e.shape = std::move(hf);
    }
    // Leads from the library's shape back to its entry, so the entry must not move in memory while
    // the shape exists.
    if (e.shape) e.shape->setUserPointer(&e);
}

}  // namespace detail
}  // namespace engine

namespace engine::Physics {
// Counts the calls of BuildShape, including those that ended without a shape.
uint64_t ShapesBuilt() { return detail::g_shapesBuilt; }
}  // namespace engine::Physics
