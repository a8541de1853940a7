// The object world: every object's handle slot, transforms, the table of scenes, game objects and
// components, and the lists that run a frame (starts, updates of awake components, late updates,
// destruction).
//
// Sections, in file order:
//   Object registry  handle slots: a freed slot is reused under a new generation, so old handles read null
//   Euler angles     degrees, rotation = Y * X * Z
//   Transform        the local pose, the cached world matrix, the hierarchy (parents, siblings, paths)
//   Scenes           the table of scenes (loading lives in Scenes.cpp), and the frame's lists: update
//                    slots, the pinned and due bits of awake components, sweep rings of sleeping ones
//   GameObject       creation, attaching components, the active state down the hierarchy
//   Component        update modes and waking, enabling, a frame's starts, updates and late updates,
//                    deferred and immediate destruction
//   Lookups          by tag, by name or path
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/Log.h"
#include "platform/SceneServices.h"
#include "platform/Time.h"
#include "platform/WorldInternal.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------
// Object registry

namespace detail {
std::vector<Slot> g_slots(1);  // slot 0 is never used, so a zero handle is always null
namespace {
// Slots given back by destroyed objects. The last one freed is reused first, and the table grows
// only when none is free.
std::vector<uint32_t> g_freeSlots;
size_t g_live = 0;
}  // namespace
}  // namespace detail

Object::Object() {
    using namespace detail;
    if (!g_freeSlots.empty()) {
        slot_ = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(g_slots.size());
        g_slots.push_back({});
    }
    g_slots[slot_].object = this;
    ++g_live;
}

Object::~Object() {
    using namespace detail;
    Slot& s = g_slots[slot_];
    s.object = nullptr;
    // A handle that remembers the old generation no longer matches whatever object takes the slot
    // next. Zero is skipped when the counter wraps, so no slot returns to generation 0 here.
    if (++s.generation == 0) s.generation = 1;
    g_freeSlots.push_back(slot_);
    --g_live;
}

uint32_t Object::Generation() const { return detail::g_slots[slot_].generation; }
size_t LiveObjectCount() { return detail::g_live; }

// ---------------------------------------------------------------------------------------------------
// Euler angles: degrees, rotation = Y * X * Z.

glm::quat EulerToQuat(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    // The arguments go in as y, x, z to suit the YXZ function; a vector is turned about Z first,
    // then X, then Y.
    return glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

// Angles come back in [0, 360), but not always the ones that were set: X is extracted between -90
// and 90, so a turn of 100 about X reads as (80, 180, 180), which is the same rotation. Don't edit
// one axis by reading, changing and writing back the triple.
glm::vec3 QuatToEuler(glm::quat q) {
    float y, x, z;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
    auto wrap = [](float deg) {
        // fmod keeps the sign, so -90 stays -90 and the next line makes it 270.
        float w = std::fmod(deg, 360.0f);
        if (w < 0) w += 360.0f;
        // Rounding noise just below zero would read as nearly a full turn: -0.0001 becomes
        // 359.9999 above and 0 here.
        if (w >= 359.9995f) w = 0.0f;
        return w;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

// ---------------------------------------------------------------------------------------------------
// Transform

namespace {
uint64_t g_transformVersion = 1;
// Followed transforms moved since the list was last taken (handles: a listed object may be destroyed).
std::vector<Ref<GameObject>>& MovedFollowed() {
    static auto* v = new std::vector<Ref<GameObject>>();
    return *v;
}
}  // namespace

void World::FollowMoves(Transform& t) { t.followed_ = true; }

void World::TakeMovedTransforms(std::vector<Transform*>& out) {
    out.clear();
    auto& moved = MovedFollowed();
    for (const Ref<GameObject>& ref : moved) {
        if (GameObject* go = ref.Get()) {
            go->transform_.moveListed_ = false;
            out.push_back(&go->transform_);
        }
    }
    moved.clear();
}

void Transform::MarkDirty() {
    if (dirty_) return;  // descendants of a dirty transform are dirty already (and listed, if followed)
    dirty_ = true;
    version_ = ++g_transformVersion;
    if (followed_ && !moveListed_) {
        moveListed_ = true;
        MovedFollowed().emplace_back(owner_);
    }
    for (auto& ch : owner_->children_) ch->transform_.MarkDirty();
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // Read right to left: scale, then rotate, then translate, all in the parent's space.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(glm::mat4(1.0f), localScale_);
        world_ = owner_->parent_ ? owner_->parent_->transform_.localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

// The matrix is refreshed first to clear the dirty flag. If it stayed set, a later change of an
// ancestor would stop at MarkDirty's early return and this version would not move, so a caller
// comparing versions would miss the change.
uint64_t Transform::worldVersion() const {
    localToWorldMatrix();
    return version_;
}

// Inverted anew on every call, so keep the result when converting many points. Every scale in the
// chain must be nonzero for an inverse to exist.
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// Sets the value and stamps a new version even if the transform was dirty already. The other local
// setters follow the same pattern, and clearing the flag without calling MarkDirty would leave a
// stale matrix in use.
void Transform::SetLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    dirty_ = false;  // force the walk: children must be marked as well
    MarkDirty();
}
void Transform::SetLocalRotation(glm::quat r) {
    // Normalizing here keeps repeated small turns from drifting away from unit length, which the
    // rotation matrix relies on.
    localRotation_ = glm::normalize(r);
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalScale(glm::vec3 s) {
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalPose(glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    localPosition_ = position;
    localRotation_ = glm::normalize(rotation);
    localScale_ = scale;
    dirty_ = false;
    MarkDirty();
}
glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(glm::vec3 d) { SetLocalRotation(EulerToQuat(d)); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }
// Walks up the parents and multiplies each local rotation on the left, giving root * ... * parent
// * local. It uses the quaternions, not the world matrix, so scale and shear in the chain don't
// disturb it.
glm::quat Transform::rotation() const {
    glm::quat r = localRotation_;
    for (const GameObject* p = owner_->parent_; p; p = p->parent_) r = p->transform_.localRotation_ * r;
    return r;
}
glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
// A per-axis product that ignores rotations between levels, hence only approximate. Under a parent
// scaled (2, 1, 1), a child turned 90 degrees about Z reports 2 for X, though its X axis lies
// along the parent's unscaled Y.
glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale_;
    for (const GameObject* p = owner_->parent_; p; p = p->parent_) s *= p->transform_.localScale_;
    return s;
}

void Transform::SetPosition(glm::vec3 p) {
    if (auto* par = parent())
        SetLocalPosition(glm::vec3(par->worldToLocalMatrix() * glm::vec4(p, 1.0f)));
    else
        SetLocalPosition(p);
}
// Solves parent * local = r for the local rotation, so the world rotation ends up as r.
void Transform::SetRotation(glm::quat r) {
    if (auto* par = parent())
        SetLocalRotation(glm::inverse(par->rotation()) * r);
    else
        SetLocalRotation(r);
}
void Transform::SetEulerAngles(glm::vec3 d) { SetRotation(EulerToQuat(d)); }
void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat r) {
    SetPosition(p);
    SetRotation(r);
}

glm::vec3 Transform::TransformPoint(glm::vec3 p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f)); }
glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
// Directions take the rotation only: they keep their length, and neither position nor scale
// affects them. TransformPoint applies all three.
glm::vec3 Transform::TransformDirection(glm::vec3 d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 d) const { return glm::inverse(rotation()) * d; }
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

// Multiplying the delta on the right turns about the object's own axes; multiplying it on the left
// of the world rotation turns about the world's axes.
void Transform::Rotate(glm::vec3 eulerDegrees, bool selfSpace) {
    glm::quat delta = EulerToQuat(eulerDegrees);
    if (selfSpace)
        SetLocalRotation(localRotation_ * delta);
    else
        SetRotation(delta * rotation());
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 f = target - position();
    // With the target at the object's own position there is no direction to face, and normalizing
    // would divide by zero, so the rotation stays as it is.
    if (glm::dot(f, f) < 1e-12f) return;
    f = glm::normalize(f);
    glm::vec3 r = glm::cross(worldUp, f);
    // The cross product vanishes when worldUp is parallel to the view direction, so world Z stands
    // in for it. Looking straight up, f = (0, 1, 0) gives r = (-1, 0, 0) and then u = (0, 0, 1).
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(0, 0, 1), f);
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    // The columns are the images of X, Y and Z, which matches right(), up() and forward().
    SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

// A linear search through the list that owns the object: the parent's children, or the scene's
// roots for an object without a parent.
int Transform::GetSiblingIndex() const {
    const auto& list = owner_->parent_ ? owner_->parent_->children_ : World::FindScene(owner_->scene_)->roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == owner_) return static_cast<int>(i);
    return -1;
}

// Moves the owning pointer within its list, so the object itself stays at its address.
// Out-of-range indices are clamped to the ends.
void Transform::SetSiblingIndex(int index) {
    auto& list = owner_->parent_ ? owner_->parent_->children_ : World::FindScene(owner_->scene_)->roots;
    int from = GetSiblingIndex();
    if (from < 0) return;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto item = std::move(list[static_cast<size_t>(from)]);
    // The erase comes before the insert, so index is the final position: in [A, B, C], moving A to
    // 1 gives [B, A, C].
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(item));
}

// The huge index is clamped to the last position.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// The walk starts at this transform, so it counts as a child of itself. SetParent relies on that
// to refuse making an object its own parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

// Descends one name at a time from the direct children, and an empty path returns this transform.
// The first sibling with a matching name is taken without backtracking: if two children are called
// "a" and only the second has a "b", "a/b" finds nothing. Active state is not checked.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (auto& ch : cur->owner_->children_)
            if (ch->name() == part) {
                next = &ch->transform_;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

std::string Transform::Path() const {
    std::string p = owner_->name();
    for (const GameObject* g = owner_->parent_; g; g = g->parent_) p = g->name() + "/" + p;
    return p;
}

// Moves ownership between lists and appends the object as the last sibling. With
// worldPositionStays the local pose is recomputed to keep the world pose; without it the local
// values stay and the object may jump.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = owner_;
    GameObject* np = newParent ? newParent->owner_ : nullptr;
    if (np == go->parent_) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("SetParent: '{}' cannot become a child of its own descendant '{}'", Path(), newParent->Path());
        return;
    }
    // Both world values depend on the old parent chain, so they must be taken before the links
    // change.
    glm::mat4 world = localToWorldMatrix();
    glm::quat worldRot = rotation();
    auto& from = go->parent_ ? go->parent_->children_ : World::FindScene(go->scene_)->roots;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == go; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    go->parent_ = np;
    if (np) {
        np->children_.push_back(std::move(owned));
        int sc = np->scene_;
        // The whole subtree takes the new parent's scene. FindScene(scene_) is how a root's list
        // is found, so a stale number would search the wrong scene once an object loses its
        // parent.
        go->VisitHierarchy(true, [sc](const GameObject* g) {
            const_cast<GameObject*>(g)->scene_ = sc;
            return true;
        });
    } else {
        // An object without a new parent stays in its current scene.
        World::FindScene(go->scene_)->roots.push_back(std::move(owned));
    }
    if (worldPositionStays) {
        glm::mat4 local = np ? np->transform_.worldToLocalMatrix() * world : world;
        glm::vec3 scale, translation, skew;
        glm::vec4 persp;
        glm::quat rot;
        // Only translation and scale are used from the decomposition. The rotation comes from the
        // quaternions saved above, and any shear is dropped, since a local pose can't hold it.
        glm::decompose(local, scale, rot, translation, skew, persp);
        localPosition_ = translation;
        localScale_ = scale;
        localRotation_ = np ? glm::normalize(glm::inverse(np->transform_.rotation()) * worldRot) : worldRot;
    }
    dirty_ = false;
    MarkDirty();
    // Runs last because it may call Awake, OnEnable or OnDisable, and those hooks should see the
    // finished links and pose.
    go->UpdateActiveInHierarchy(np ? np->activeInHierarchy_ : true);
}

// ---------------------------------------------------------------------------------------------------
// Scenes (table only; loading lives in Scenes.cpp)

namespace {
// Handles start at 1 because 0 belongs to the default scene, and they are not reused after a scene
// is removed.
int g_nextSceneHandle = 1;
int g_activeScene = 0;

// The sleepers swept every `period` frames: in frame f the members at f % period, f % period + period, …
// are woken, so each one once a period and the members spread evenly over the frames.
struct SweepRing {
    uint32_t period = 0;
    std::vector<Component*> members;
};

// One bit per slot of the update list.
struct SlotBits {
    // Slots beyond the stored words read as zero, so the two sets of a list may differ in length.
    std::vector<uint64_t> words;
    void Set(size_t i) {
        // The upper part of the index picks the word and the low six bits pick the bit: slot 130
        // is bit 2 of word 2.
        const size_t w = i >> 6;
        if (w >= words.size()) words.resize(w + 1, 0);
        words[w] |= uint64_t{1} << (i & 63);
    }
    void Clear(size_t i) {
        if (const size_t w = i >> 6; w < words.size()) words[w] &= ~(uint64_t{1} << (i & 63));
    }
    void Assign(size_t i, bool on) { on ? Set(i) : Clear(i); }
    bool Get(size_t i) const {
        const size_t w = i >> 6;
        return w < words.size() && ((words[w] >> (i & 63)) & 1) != 0;
    }
    uint64_t Word(size_t w) const { return w < words.size() ? words[w] : 0; }
    // Keeps the first n bits.
    void Resize(size_t n) {
        words.resize((n + 63) / 64, 0);
        // Bits past n in the last word are cleared, or a slot added later would inherit an old
        // mark. For n = 70 two words remain and the second keeps its lowest 6 bits.
        if (n % 64) words.back() &= (uint64_t{1} << (n % 64)) - 1;
    }
};

struct Lists {
    // Every live started component with an Update, in update order; holes (null) until compacted.
    std::vector<Component*> updaters;
    // The next update pass updates the slots of pinned | due: pinned holds the every-frame and kept-awake
    // components, due the wakes since the last pass began.
    SlotBits pinned;
    SlotBits due;
    std::vector<uint64_t> running;  // the pass's pinned | due (reused)
    std::vector<SweepRing> sweeps;
    std::vector<Component*> lateUpdaters;
    std::vector<Component*> starters;
    // Held as handles, since an object may be destroyed another way before its turn; its entry
    // then reads as null.
    std::vector<Ref<Object>> pendingDestroy;
    size_t updatedInLastPass = 0;
    bool updatersHaveHoles = false;
    bool lateHaveHoles = false;
};
// The world's tables are never destroyed: when the process exits with scenes loaded (exit() from a
// library, say), no object is destroyed after the lists it would remove itself from.
Lists& L() {
    static auto* l = new Lists();
    return *l;
}

bool IsDue(size_t i) { return L().pinned.Get(i) || L().due.Get(i); }
}  // namespace

namespace {
// Finds the ring of a period or adds an empty one. Adding a ring can move the others in memory, so
// use the reference at once and don't keep it.
SweepRing& RingOf(uint32_t period) {
    auto& rings = L().sweeps;
    for (SweepRing& r : rings)
        if (r.period == period) return r;
    return rings.emplace_back(SweepRing{period, {}});
}
}  // namespace

// Sweep membership follows the component's state: a listed sleeper with an interval is a member of the
// ring of that interval (c->sweepFrames_ names the ring it is in), nothing else is in any ring.
void World::SyncSweep(Component* c) {
    const bool wanted = c->updateSlot_ >= 0 && c->sleeps_ && c->sweepFrames_ > 0;
    if (wanted && c->sweepIndex_ < 0) {
        auto& members = RingOf(c->sweepFrames_).members;
        c->sweepIndex_ = static_cast<int32_t>(members.size());
        members.push_back(c);
    } else if (!wanted && c->sweepIndex_ >= 0) {
        LeaveSweep(c);
    }
}

// Removes by moving the last member into the gap, which takes constant time. The ring is looked up
// by sweepFrames_, so call this before that value changes.
void World::LeaveSweep(Component* c) {
    auto& members = RingOf(c->sweepFrames_).members;
    const auto at = static_cast<size_t>(c->sweepIndex_);
    Component* last = members.back();
    members[at] = last;
    last->sweepIndex_ = c->sweepIndex_;
    members.pop_back();
    // Must follow the swap: when c is itself the last member, the line that fixes the moved
    // member's index writes to c.
    c->sweepIndex_ = -1;
    // The moved member's turn comes at another frame now: one update keeps its interval.
    if (last != c) last->Wake();
}

// Does nothing for a component already listed or one known to have no Update of its own, so
// callers needn't check.
void World::ListUpdater(Component* c) {
    if (c->noUpdate_ || c->updateSlot_ >= 0) return;
    auto& l = L();
    c->updateSlot_ = static_cast<int32_t>(l.updaters.size());
    l.updaters.push_back(c);
    const auto i = static_cast<size_t>(c->updateSlot_);
    l.pinned.Assign(i, !c->sleeps_ || c->keepAwake_);
    l.due.Set(i);  // a sleeper too: once after it starts or comes back
    // Needs updateSlot_ to be set already, since SyncSweep admits only listed components.
    if (c->sleeps_) SyncSweep(c);
}

void World::UnlistUpdater(Component* c) {
    if (c->updateSlot_ < 0) return;
    auto& l = L();
    const auto i = static_cast<size_t>(c->updateSlot_);
    // Nulled, not erased: a running pass and the other components' updateSlot_ values depend on
    // these indices. RunUpdates closes the hole afterwards.
    l.updaters[i] = nullptr;
    l.pinned.Clear(i);
    l.due.Clear(i);
    c->updateSlot_ = -1;
    l.updatersHaveHoles = true;
    // RunUpdates uses the updateSlot_ of each ring member as an index unchecked, so a component
    // without a slot must not stay in a ring.
    if (c->sweepIndex_ >= 0) LeaveSweep(c);
}

std::vector<std::unique_ptr<SceneData>>& World::Scenes() {
    static auto* scenes = [] {
        auto* v = new std::vector<std::unique_ptr<SceneData>>();
        auto s = std::make_unique<SceneData>();
        s->handle = 0;
        s->name = "Untitled";
        v->push_back(std::move(s));
        return v;
    }();
    return *scenes;
}

SceneData* World::FindScene(int handle) {
    for (auto& s : Scenes())
        if (s->handle == handle) return s.get();
    return nullptr;
}

// Each scene sits behind its own unique_ptr, so pointers to other scenes survive growth of the
// table.
int World::CreateScene(std::string name, int buildIndex) {
    auto s = std::make_unique<SceneData>();
    s->handle = g_nextSceneHandle++;
    s->name = std::move(name);
    s->buildIndex = buildIndex;
    int h = s->handle;
    Scenes().push_back(std::move(s));
    return h;
}

void World::RemoveScene(int handle) {
    SceneData* s = FindScene(handle);
    if (!s) return;
    // Destroy roots one by one; hooks may create objects, which land in the active scene.
    while (!s->roots.empty()) {
        DestroyNow(s->roots.back().get());
        s = FindScene(handle);
    }
    if (handle == 0) return;  // the default scene stays
    auto& v = Scenes();
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p->handle == handle; }), v.end());
    // If the active scene goes, the last one in the table takes over: with scenes 0, 3 and 5,
    // removing an active 5 makes 3 active. The default scene is used when it alone remains.
    if (g_activeScene == handle) g_activeScene = v.size() > 1 ? v.back()->handle : 0;
}

int World::ActiveScene() { return g_activeScene; }
void World::SetActiveScene(int handle) {
    if (FindScene(handle)) g_activeScene = handle;
}

std::vector<GameObject*> AllRootObjects() {
    std::vector<GameObject*> out;
    for (auto& s : World::Scenes())
        for (auto& r : s->roots) out.push_back(r.get());
    return out;
}

// Builds the path of child indices from the root down, so comparing keys lexicographically gives
// hierarchy order with parents before their children. The second child of the third root has the
// key {2, 1}.
std::vector<int> HierarchyKey(const GameObject* go, const std::vector<GameObject*>& roots) {
    std::vector<int> key;
    const GameObject* g = go;
    while (const GameObject* p = g->parentObject()) {
        int idx = 0;
        for (int i = 0; i < p->childObjectCount(); ++i)
            if (p->childObject(i) == g) idx = i;
        key.push_back(idx);
        g = p;
    }
    const auto it = std::find(roots.begin(), roots.end(), g);
    // A root that isn't in the list gets index roots.size() and sorts after all the listed ones.
    key.push_back(static_cast<int>(it - roots.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}

// ---------------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(this) {}
GameObject::~GameObject() {
    // Children first (owned), then components: nothing runs hooks here; DestroyNow did that.
    children_.clear();
    components_.clear();
}

// Links the object into its owner's list and works out its active state directly. No hooks run, as
// it has no components yet.
GameObject* World::NewObject(std::string name, Transform* parent, int scene, bool activeAtStart) {
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    go->activeSelf_ = activeAtStart;
    if (parent) {
        GameObject* p = parent->gameObject();
        go->parent_ = p;
        go->scene_ = p->scene_;
        go->activeInHierarchy_ = activeAtStart && p->activeInHierarchy_;
        p->children_.push_back(std::move(owned));
    } else {
        // A negative scene means the active one, and an unknown handle falls back to the default
        // scene below, so the object always gets an owner.
        SceneData* s = FindScene(scene < 0 ? g_activeScene : scene);
        if (!s) s = FindScene(0);
        go->scene_ = s->handle;
        go->activeInHierarchy_ = activeAtStart;
        s->roots.push_back(std::move(owned));
    }
    return go;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return World::NewObject(std::move(name), parent, -1, true);
}

// The owner is set and the component stored before Awake, so the hook can use its object. On an
// inactive object Awake waits until UpdateActiveInHierarchy first activates it.
void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (activeInHierarchy_) {
        // Set before the call so that switching the object off and on inside Awake doesn't run
        // Awake again.
        raw->awoken_ = true;
        raw->Awake();
        // Awake may have destroyed or disabled it, or deactivated the object.
        if (!raw->destroyPending_ && raw->enabled_ && raw->owner_->activeInHierarchy_ && !raw->live_)
            World::ComponentWentLive(raw);
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// Ends at once when the effective state is unchanged, as for a child switched on under an inactive
// parent. Otherwise it updates the flags of the subtree and brings components live or dormant to
// match.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    // Flags of the whole subtree change first, then the hooks run over a snapshot of the components.
    std::vector<GameObject*> changed;
    VisitHierarchy(true, [&](const GameObject* g) {
        auto* m = const_cast<GameObject*>(g);
        // Reads the parent's updated flag, so the visit must reach parents before their children.
        // The top object uses the argument instead.
        bool pa = m == this ? parentActive : m->parent_->activeInHierarchy_;
        bool v = pa && m->activeSelf_;
        // An object that is off by its own flag stays off when a parent turns on, so its
        // components get no hooks.
        if (v == m->activeInHierarchy_ && m != this) return true;
        m->activeInHierarchy_ = v;
        changed.push_back(m);
        return true;
    });
    // Handles, because a hook may destroy components that come later in the snapshot.
    std::vector<Ref<Component>> comps;
    for (GameObject* g : changed)
        for (auto& c : g->components_) comps.push_back(c.get());
    if (now) {
        for (auto& r : comps) {
            Component* c = r.Get();
            // State is checked again for each component: an earlier hook may have switched the
            // object off or marked the component for destruction.
            if (!c || c->destroyPending_ || !c->owner_->activeInHierarchy_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (c->enabled_ && !c->live_ && c->owner_->activeInHierarchy_ && !c->destroyPending_)
                World::ComponentWentLive(c);
        }
    } else {
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c || c->owner_->activeInHierarchy_) continue;
            // A disabled component gets no OnDisable, but its routines can still be running and
            // must stop with the object.
            if (c->live_) World::ComponentWentDormant(c, true);
            else detail::StopRoutinesOf(c);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

// The base version only records that nothing overrides it. The pass sees the flag after the first
// call and drops the component, so a class without an Update costs one call; LateUpdate works the
// same way.
void Component::Update() { noUpdate_ = true; }
void Component::LateUpdate() { noLateUpdate_ = true; }

void Component::SetUpdateMode(UpdateMode mode) {
    const bool sleeps = mode == UpdateMode::WhenWoken;
    if (sleeps_ == sleeps) return;
    sleeps_ = sleeps;
    World::Repin(this);
    World::SyncSweep(this);
}

// Has no effect while unlisted, and needs none: ListUpdater marks the slot due when the component
// joins. A wake during the update pass counts for the next pass.
void Component::Wake() {
    if (updateSlot_ >= 0) L().due.Set(static_cast<size_t>(updateSlot_));
}

void Component::KeepAwake(bool on) {
    keepAwake_ = on;
    World::Repin(this);
}

// A slot is pinned when its component doesn't sleep or is kept awake. Call this after changing
// either flag.
void World::Repin(Component* c) {
    if (c->updateSlot_ >= 0) L().pinned.Assign(static_cast<size_t>(c->updateSlot_), !c->sleeps_ || c->keepAwake_);
}

// An interval of 0 means no sweep: the component leaves its ring and SyncSweep does not add it to
// another.
void Component::SetSweepFrames(uint32_t frames) {
    if (sweepFrames_ == frames) return;
    if (sweepIndex_ >= 0) World::LeaveSweep(this);  // out of the old interval's ring first
    sweepFrames_ = frames;
    World::SyncSweep(this);
}

void WakeAllSleepers() {
    auto& l = L();
    const size_t n = l.updaters.size();
    // Whole words are filled, then Resize trims the bits past the last slot. Components that run
    // every frame are marked too, which changes nothing because the pass joins both sets.
    l.due.words.assign((n + 63) / 64, ~uint64_t{0});
    l.due.Resize(n);
}

void detail::WakeSleepersIf(bool (*match)(const Component*)) { World::WakeSleepersIf(match); }

void World::WakeSleepersIf(bool (*match)(const Component*)) {
    auto& l = L();
    for (size_t i = 0; i < l.updaters.size(); ++i) {
        const Component* c = l.updaters[i];
        // The predicate is asked only about sleepers that aren't going to run anyway.
        if (c && c->sleeps_ && !IsDue(i) && match(c)) l.due.Set(i);
    }
}

size_t UpdatedInLastPass() { return L().updatedInLastPass; }

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // While the object is inactive only the flag is stored; UpdateActiveInHierarchy reads it when
    // the object is next activated.
    if (!owner_->activeInHierarchy_ || destroyPending_) return;
    // The false passed when disabling leaves the component's routines running. Deactivation and
    // destruction stop them.
    if (e && !live_) World::ComponentWentLive(this);
    else if (!e && live_) World::ComponentWentDormant(this, false);
}

bool Component::IsBeingDestroyed() const {
    if (destroyPending_) return true;
    for (const GameObject* g = owner_; g; g = g->parent_)
        if (g->destroyPending_) return true;
    return false;
}

// A component that hasn't started queues for RunStarts, while one that has rejoins the update
// lists directly.
void World::ComponentWentLive(Component* c) {
    c->live_ = true;
    auto& l = L();
    if (!c->started_) {
        if (c->startSlot_ < 0) {
            c->startSlot_ = static_cast<int32_t>(l.starters.size());
            l.starters.push_back(c);
        }
    } else {
        ListUpdater(c);
        if (!c->noLateUpdate_ && c->lateSlot_ < 0) {
            c->lateSlot_ = static_cast<int32_t>(l.lateUpdaters.size());
            l.lateUpdaters.push_back(c);
        }
    }
    // Called after listing, so a hook that disables the component again finds its slots and clears
    // them.
    c->OnEnable();
}

// Takes the component out of the start queue only. The update lists are handled by UnlistUpdater
// and ComponentWentDormant.
void World::Unlist(Component* c) {
    auto& l = L();
    if (c->startSlot_ >= 0) {
        l.starters[static_cast<size_t>(c->startSlot_)] = nullptr;
        c->startSlot_ = -1;
    }
}

void World::ComponentWentDormant(Component* c, bool becauseDeactivated) {
    auto& l = L();
    c->live_ = false;
    Unlist(c);
    UnlistUpdater(c);
    if (c->lateSlot_ >= 0) {
        l.lateUpdaters[static_cast<size_t>(c->lateSlot_)] = nullptr;
        c->lateSlot_ = -1;
        l.lateHaveHoles = true;
    }
    if (becauseDeactivated) detail::StopRoutinesOf(c);
    // Called after all the lists are left, so a hook that enables the component again gets fresh
    // slots that nothing here clears.
    c->OnDisable();
}

void World::RunStarts() {
    auto& l = L();
    // Starts may enable further components; they start in this same pass.
    for (size_t i = 0; i < l.starters.size(); ++i) {
        Component* c = l.starters[i];
        if (!c) continue;
        l.starters[i] = nullptr;
        c->startSlot_ = -1;
        if (c->started_ || !c->live_) continue;
        // Set before Start, so a component that disables and enables itself inside the hook goes
        // to the update lists and not back into this queue.
        c->started_ = true;
        Ref<Component> alive(c);
        c->Start();
        // Start may have destroyed or disabled the component, and then it must not be listed.
        if (!alive || !c->live_) continue;
        ListUpdater(c);
        if (!c->noLateUpdate_ && c->lateSlot_ < 0) {
            c->lateSlot_ = static_cast<int32_t>(l.lateUpdaters.size());
            l.lateUpdaters.push_back(c);
        }
    }
    l.starters.clear();
}

namespace {
// Moves the entries down in order and writes each new index back through the given member. It
// knows nothing of the slot bits, so RunUpdates compacts its own list.
void Compact(std::vector<Component*>& v, int32_t Component::*slot) {
    size_t w = 0;
    for (size_t r = 0; r < v.size(); ++r) {
        if (!v[r]) continue;
        v[w] = v[r];
        v[w]->*slot = static_cast<int32_t>(w);
        ++w;
    }
    v.resize(w);
}
}  // namespace

// Runs in three steps: collect the slots to run, call Update on them in list order, then close the
// holes. Compaction waits for the end because the collected bits refer to the old indices.
void World::RunUpdates() {
    auto& l = L();
    // This frame's sweep buckets join the pass.
    const uint64_t frame = Time::frameCount();
    // In frame 10 a ring of period 4 marks members 2, 6, 10 and so on. Periods are above zero
    // because SyncSweep admits no others, so the modulo is defined.
    for (const SweepRing& ring : l.sweeps)
        for (size_t k = frame % ring.period; k < ring.members.size(); k += ring.period)
            l.due.Set(static_cast<size_t>(ring.members[k]->updateSlot_));
    // The pass runs what was due when it began; wakes from here on count for the next frame. Components
    // listed during the pass wait for the next frame as well.
    const size_t n = l.updaters.size();
    const size_t words = (n + 63) / 64;
    l.running.resize(words);
    for (size_t w = 0; w < words; ++w) l.running[w] = l.pinned.Word(w) | l.due.Word(w);
    // Cleared before the first Update, so that a wake made during the pass survives until the next
    // one.
    l.due.words.assign(words, 0);
    size_t updated = 0;  // due slots, less the holes met
    const auto run = [&l, &updated](size_t i) {
        Component* c = l.updaters[i];
        if (!c) {
            // The slot was counted when its word was read, but an earlier Update in this pass
            // removed its component.
            --updated;
            return;
        }
        c->Update();
        // Update may have destroyed the component at once (DestroyImmediate): re-read the slot.
        if (l.updaters[i] == c && c->noUpdate_) UnlistUpdater(c);  // the base's Update: it leaves the list
    };
    for (size_t w = 0; w < words; ++w) {
        const uint64_t bits = l.running[w];
        if (!bits) continue;
        updated += static_cast<size_t>(std::popcount(bits));
        if (bits == ~uint64_t{0}) {  // a run of every-frame components: no bit search
            for (size_t i = w * 64; i < w * 64 + 64; ++i) run(i);
        } else {
            // Each step takes the lowest set bit and b &= b - 1 clears it: for binary 1010 it runs
            // offset 1, then 3. This keeps the list order.
            for (uint64_t b = bits; b; b &= b - 1) run(w * 64 + static_cast<size_t>(std::countr_zero(b)));
        }
    }
    l.updatedInLastPass = updated;
    if (l.updatersHaveHoles) {
        // Compact the list and its bits together (entries only move down, so reading bit r before writing
        // bit w <= r is safe).
        size_t w = 0;
        for (size_t r = 0; r < l.updaters.size(); ++r) {
            Component* c = l.updaters[r];
            if (!c) continue;
            const bool pinned = l.pinned.Get(r);
            const bool due = l.due.Get(r);
            l.updaters[w] = c;
            c->updateSlot_ = static_cast<int32_t>(w);
            l.pinned.Assign(w, pinned);
            l.due.Assign(w, due);
            ++w;
        }
        l.updaters.resize(w);
        l.pinned.Resize(w);
        l.due.Resize(w);
        l.updatersHaveHoles = false;
    }
}

void World::RunLateUpdates() {
    // Components listed during the pass wait for the next frame; one whose LateUpdate is the base's
    // leaves the list.
    auto& l = L();
    auto& list = l.lateUpdaters;
    // Fixed before the loop, so entries appended by the hooks lie beyond it.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c) continue;
        c->LateUpdate();
        // The hook may have destroyed the component at once (DestroyImmediate): re-read the slot.
        if (list[i] == c && c->noLateUpdate_) {
            list[i] = nullptr;
            c->lateSlot_ = -1;
            l.lateHaveHoles = true;
        }
    }
    if (l.lateHaveHoles) {
        Compact(list, &Component::lateSlot_);
        l.lateHaveHoles = false;
    }
}

void Destroy(Object* object) { World::MarkForDestroy(object); }

void World::MarkForDestroy(Object* object) {
    if (!object) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->destroyPending_) return;
        go->destroyPending_ = true;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->destroyPending_) return;
        c->destroyPending_ = true;
    }
    L().pendingDestroy.push_back(Ref<Object>(object));
    detail::DropDyingServices();  // a scene service being destroyed is gone at once
}

void DestroyImmediate(Object* object) { World::DestroyNow(object); }

void World::RunDeferredDestroys() {
    auto& l = L();
    // Hooks may destroy more objects; those go in the same pass.
    for (size_t i = 0; i < l.pendingDestroy.size(); ++i) {
        // Copied out because hooks may append to the queue and move its storage.
        Ref<Object> r = l.pendingDestroy[i];
        if (Object* o = r.Get()) DestroyNow(o);
    }
    l.pendingDestroy.clear();
}

void World::RunDestroyHooks(Component* c) {
    // Set before the hooks run: SetEnabled and UpdateActiveInHierarchy refuse to bring a pending
    // component live again.
    c->destroyPending_ = true;
    if (c->live_) World::ComponentWentDormant(c, true);
    else detail::StopRoutinesOf(c);
    Unlist(c);
}

// Destroys at once, running the hooks before any memory is freed. Raw pointers to the object are
// invalid afterwards.
void World::DestroyNow(Object* object) {
    if (!object) return;
    if (auto* c = dynamic_cast<Component*>(object)) {
        Ref<Component> alive(c);
        RunDestroyHooks(c);
        // A component that never awoke gets no OnDestroy, so the two hooks stay paired.
        if (alive && c->awoken_) c->OnDestroy();
        // The hook may have destroyed the component itself, and then there is nothing left to
        // erase.
        if (!alive) return;
        detail::StopRoutinesOf(c);  // OnDestroy may have started one
        GameObject* owner = c->owner_;
        auto& v = owner->components_;
        auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
        if (it != v.end()) v.erase(it);
        return;
    }
    auto* go = dynamic_cast<GameObject*>(object);
    if (!go) {
        // An object that is neither a component nor a GameObject has no hooks and no owning list
        // here, so it is deleted directly.
        delete object;
        return;
    }
    Ref<GameObject> aliveGo(go);
    go->destroyPending_ = true;
    // Hooks over a snapshot: OnDisable for everything live, then OnDestroy for everything awoken.
    std::vector<Ref<Component>> comps;
    go->VisitHierarchy(true, [&](const GameObject* g) {
        const_cast<GameObject*>(g)->destroyPending_ = true;
        for (auto& c : g->components_) comps.push_back(c.get());
        return true;
    });
    // Every component is disabled before the first OnDestroy, so no OnDestroy meets a live sibling
    // from the snapshot.
    for (auto& r : comps)
        if (Component* c = r.Get()) RunDestroyHooks(c);
    for (auto& r : comps)
        if (Component* c = r.Get(); c && c->awoken_) c->OnDestroy();
    for (auto& r : comps)
        if (Component* c = r.Get()) {
            // An OnDestroy in the loop above may have started a routine, which would otherwise
            // outlive its component.
            detail::StopRoutinesOf(c);
            Unlist(c);
        }
    // A hook may already have destroyed this object, for instance by destroying its parent.
    if (!aliveGo) return;
    auto& list = go->parent_ ? go->parent_->children_ : FindScene(go->scene_)->roots;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == go; });
    if (it != list.end()) {
        // Moved out before the erase, so the destructor runs at the end of this block, when the
        // list no longer holds the object.
        std::unique_ptr<GameObject> dead = std::move(*it);
        list.erase(it);
    }
}

// Removes scenes from the back of the table, then empties the default scene, which remains for
// reuse. The lists are cleared only afterwards, because the destroy hooks still use them.
void World::DestroyEverything() {
    auto& scenes = Scenes();
    while (scenes.size() > 1) RemoveScene(scenes.back()->handle);
    RemoveScene(0);
    g_activeScene = 0;
    auto& l = L();
    // Nothing should be listed once every scene is gone; whatever is left is unlisted cleanly.
    for (Component* c : l.updaters)
        if (c) c->updateSlot_ = c->sweepIndex_ = -1;
    l.updaters.clear();
    l.pinned.words.clear();
    l.due.words.clear();
    l.running.clear();
    l.sweeps.clear();
    l.updatedInLastPass = 0;
    l.lateUpdaters.clear();
    l.starters.clear();
    l.pendingDestroy.clear();
    l.updatersHaveHoles = l.lateHaveHoles = false;
}

// ---------------------------------------------------------------------------------------------------
// Lookups

namespace {
// Every root of every loaded scene in order, read in place (a lookup runs no hooks, so nothing is added
// or removed meanwhile); fn returns false to stop.
template <class Fn>
void VisitRoots(Fn&& fn) {
    for (auto& s : World::Scenes())
        for (auto& r : s->roots)
            if (!fn(r.get())) return;
}
}  // namespace

GameObject* FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    VisitRoots([&](GameObject* r) {
        r->VisitHierarchy(false, [&](const GameObject* g) {
            if (g->CompareTag(tag)) found = const_cast<GameObject*>(g);
            return found == nullptr;
        });
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    VisitRoots([&](GameObject* r) {
        r->VisitHierarchy(false, [&](const GameObject* g) {
            if (g->CompareTag(tag)) out.push_back(const_cast<GameObject*>(g));
            return true;
        });
        return true;
    });
    return out;
}

GameObject* FindGameObject(std::string_view nameOrPath) {
    GameObject* found = nullptr;
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view rootName = nameOrPath.substr(0, slash);
        VisitRoots([&](GameObject* r) {
            if (r->name() != rootName || !r->activeInHierarchy()) return true;
            if (Transform* t = r->transform().Find(nameOrPath.substr(slash + 1)))
                if (t->gameObject()->activeInHierarchy()) found = t->gameObject();
            return found == nullptr;
        });
        return found;
    }
    VisitRoots([&](GameObject* r) {
        r->VisitHierarchy(false, [&](const GameObject* g) {
            if (g->name() == nameOrPath) found = const_cast<GameObject*>(g);
            return found == nullptr;
        });
        return found == nullptr;
    });
    return found;
}

}  // namespace engine
