// Instantiate: copies an object tree with every reflected field. The fields of each source component are
// captured into a flat value list in Reflect order and replayed into the new component (no text round
// trip); references into the source tree are remapped into the copy.
#include <typeinfo>
#include <unordered_map>
#include <variant>

#include "platform/Content.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/WorldInternal.h"

namespace engine {

namespace {

// A type of its own in the variant, so that ApplyVisitor can tell a reference, or in ListCount a
// list length, from a plain number field.
struct RawRef {
    uint32_t index, generation;
};
struct ListCount {
    size_t count;
};
using Captured = std::variant<bool, int, float, double, std::string, glm::vec2, glm::vec3, glm::vec4, glm::quat,
                              RawRef, ListCount>;

// The visitor only appends and writes nothing back through the references it is given. Records and
// list ends add no entry; a list adds its length, followed by whatever its elements visit.
class CaptureVisitor final : public FieldVisitor {
public:
    explicit CaptureVisitor(std::vector<Captured>& out) : out_(out) {}
    void Value(const char*, bool& v) override { out_.emplace_back(v); }
    void Value(const char*, int& v) override { out_.emplace_back(v); }
    void Value(const char*, float& v) override { out_.emplace_back(v); }
    void Value(const char*, double& v) override { out_.emplace_back(v); }
    void Value(const char*, std::string& v) override { out_.emplace_back(v); }
    void Value(const char*, glm::vec2& v) override { out_.emplace_back(v); }
    void Value(const char*, glm::vec3& v) override { out_.emplace_back(v); }
    void Value(const char*, glm::vec4& v) override { out_.emplace_back(v); }
    void Value(const char*, glm::quat& v) override { out_.emplace_back(v); }
    void Reference(const char*, RefFieldView ref) override { out_.emplace_back(RawRef{*ref.index, *ref.generation}); }
    void BeginList(const char*, size_t& count) override { out_.emplace_back(ListCount{count}); }
    void EndList() override {}
    void BeginRecord(const char*) override {}
    void EndRecord() override {}

private:
    std::vector<Captured>& out_;
};

using Remap = std::unordered_map<const Object*, Object*>;

// Applies the same generation test as Ref::Get, plus a range check on the index. A handle that is
// unset or whose object has died gives null.
Object* Resolve(RawRef r) {
    if (r.generation == 0 || r.index >= detail::g_slots.size()) return nullptr;
    const detail::Slot& s = detail::g_slots[r.index];
    return s.generation == r.generation ? s.object : nullptr;
}

// Replays the captured list purely by position, since field names are ignored: the new component
// must visit the same types in the same order. Values are moved out, so a list serves one replay
// only.
class ApplyVisitor final : public FieldVisitor {
public:
    ApplyVisitor(std::vector<Captured>& in, const Remap& remap) : in_(in), remap_(remap) {}
    bool broken() const { return broken_; }

    void Value(const char*, bool& v) override { Take(v); }
    void Value(const char*, int& v) override { Take(v); }
    void Value(const char*, float& v) override { Take(v); }
    void Value(const char*, double& v) override { Take(v); }
    void Value(const char*, std::string& v) override { Take(v); }
    void Value(const char*, glm::vec2& v) override { Take(v); }
    void Value(const char*, glm::vec3& v) override { Take(v); }
    void Value(const char*, glm::vec4& v) override { Take(v); }
    void Value(const char*, glm::quat& v) override { Take(v); }
    void Reference(const char*, RefFieldView ref) override {
        RawRef r{};
        if (!Take(r)) return;
        *ref.index = r.index;
        *ref.generation = r.generation;
        // The source's handle is already in the field here, so each early return below keeps it. A
        // handle to a dead object stays dead in the copy.
        Object* target = Resolve(r);
        if (!target) return;
        Object* mapped = nullptr;
        // The map holds game objects and components alike, so one lookup covers both. If pick
        // finds nothing further down, the field ends up unset, with index and generation 0.
        if (auto it = remap_.find(target); it != remap_.end()) {
            mapped = it->second;
        } else if (auto* c = dynamic_cast<Component*>(target)) {
            auto owner = remap_.find(c->gameObject());
            if (owner == remap_.end()) return;  // outside the tree: kept
            // A component of the tree that was not copied: the first of the field's type on the copy.
            mapped = ref.pick(static_cast<GameObject*>(owner->second));
        } else {
            return;
        }
        *ref.index = mapped ? mapped->SlotIndex() : 0;
        *ref.generation = mapped ? mapped->Generation() : 0;
    }
    void BeginList(const char*, size_t& count) override {
        // Starts from the new object's own count, so after a mismatch the list is still visited at
        // the length it already has.
        ListCount c{count};
        if (Take(c)) count = c.count;
    }
    void EndList() override {}
    void BeginRecord(const char*) override {}
    void EndRecord() override {}

private:
    // Takes the next value if it has exactly the type asked for. The first mismatch, or the end of
    // the list, sets broken_ and makes later calls fail too, because the positions no longer line
    // up. With a captured bool and float, a component asking for bool and int gets the bool and
    // nothing after it.
    template <class T>
    bool Take(T& v) {
        if (broken_) return false;
        if (pos_ >= in_.size() || !std::holds_alternative<T>(in_[pos_])) {
            broken_ = true;
            return false;
        }
        v = std::move(std::get<T>(in_[pos_++]));
        return true;
    }

    std::vector<Captured>& in_;
    const Remap& remap_;
    size_t pos_ = 0;
    bool broken_ = false;
};

// Borrowed pointers to a source component and its copy, kept so that fields can be filled once the
// tree is complete.
struct Pair {
    Component* src;
    Component* dst;
};

// Mirrors src's subtree into dst (dormant): names, tags, flags, local poses and components.
void CopyStructure(const GameObject* src, GameObject* dst, Remap& remap, std::vector<Pair>& pairs) {
    remap.emplace(src, dst);
    dst->SetTag(src->tag());
    for (auto& c : src->components()) {
        Component* made = dst->AddComponentByName(c->TypeName());
        // The name may build an object of another class than the source's, whose fields could
        // differ. It is destroyed and handled like a component that could not be made.
        if (made && typeid(*made) != typeid(*c)) {
            DestroyImmediate(made);
            made = nullptr;
        }
        if (!made) {
            Log::Error("Instantiate: {}: component {} is not registered (VI_REGISTER_COMPONENT); the copy goes without it",
                       src->transform().Path(), c->TypeName());
            // With no entry in remap, references to this component go through the field's pick in
            // ApplyVisitor::Reference.
            continue;
        }
        remap.emplace(c.get(), made);
        pairs.push_back({c.get(), made});
    }
    for (int i = 0; i < src->childObjectCount(); ++i) {
        const GameObject* ch = src->childObject(i);
        // The child gets its own active flag at once; the inactive root above keeps it dormant.
        GameObject* copy = World::NewObject(ch->name(), &dst->transform(), -1, ch->activeSelf());
        const Transform& t = ch->transform();
        copy->transform().SetLocalPose(t.localPosition(), t.localRotation(), t.localScale());
        CopyStructure(ch, copy, remap, pairs);
    }
}

// Needs the whole tree mapped by CopyStructure first, since a field may refer to an object that
// comes later in the walk. The value list is reused and cleared for each pair.
void CopyFields(const std::vector<Pair>& pairs, const Remap& remap) {
    std::vector<Captured> values;
    for (const Pair& p : pairs) {
        values.clear();
        CaptureVisitor capture(values);
        p.src->Reflect(capture);
        ApplyVisitor apply(values, remap);
        p.dst->Reflect(apply);
        if (apply.broken())
            Log::Error("Instantiate: {}: component {} lists different fields on a new object; some were not copied",
                       p.src->gameObject()->transform().Path(), p.src->TypeName());
        p.dst->SetEnabled(p.src->enabled());
    }
}

// Creates the dormant copy of original's tree; the caller poses the root, then Finish activates it.
GameObject* CopyTree(const GameObject* original, Transform* parent) {
    // A copy placed inside its own original is built aside first, or the walk would meet the copy.
    bool inside = parent && parent->IsChildOf(&original->transform());
    // Created inactive whatever the original's flag, so that components are added and filled
    // before their hooks run.
    GameObject* root = World::NewObject(original->name(), inside ? nullptr : parent, -1, false);
    size_t objects = 0, components = 0;
    original->VisitHierarchy(true, [&](const GameObject* g) {
        ++objects, components += g->components().size();
        return true;
    });
    Remap remap;
    remap.reserve(objects + components);
    std::vector<Pair> pairs;
    pairs.reserve(components);
    CopyStructure(original, root, remap, pairs);
    CopyFields(pairs, remap);
    if (inside) root->transform().SetParent(parent, false);  // still dormant: no hook runs
    return root;
}

GameObject* Finish(const GameObject* original, GameObject* root) {
    // Awake and OnEnable of the copy see every field; an inactive original gives an inactive copy.
    if (original->activeSelf()) root->SetActive(true);
    return root;
}

// Runs before anything is created, so a null original leaves nothing behind.
bool Usable(const GameObject* original) {
    if (!original) {
        Log::Error("Instantiate: the original is null");
        return false;
    }
    return true;
}

// The root where the original stands: at the root of the active scene at the original's world pose;
// under a parent with the original's local values, or keeping its world pose (worldPositionStays).
void PoseLikeOriginal(GameObject* root, const GameObject* original, Transform* parent, bool worldPositionStays) {
    const Transform& from = original->transform();
    Transform& t = root->transform();
    if (!parent) {
        t.SetLocalPosition(from.position());
        t.SetLocalRotation(from.rotation());
        t.SetLocalScale(from.localScale());
    } else if (!worldPositionStays) {
        t.SetLocalPosition(from.localPosition());
        t.SetLocalRotation(from.localRotation());
        t.SetLocalScale(from.localScale());
    } else {
        glm::vec3 ps = parent->lossyScale();
        glm::vec3 s = from.lossyScale();
        // Divides the parent's scale out per axis: a world scale of 6 under a parent of 3 becomes
        // a local 2. An axis where the parent's scale is 0 keeps the world value, which avoids a
        // division by zero.
        for (int i = 0; i < 3; ++i) s[i] = ps[i] != 0.0f ? s[i] / ps[i] : s[i];
        t.SetLocalScale(s);
        t.SetPosition(from.position());
        t.SetRotation(from.rotation());
    }
}

}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!Usable(original)) return nullptr;
    GameObject* root = CopyTree(original, parent);
    PoseLikeOriginal(root, original, parent, worldPositionStays);
    return Finish(original, root);
}

// prepare gets the filled, posed and still inactive copy, so what it sets is in place before Awake
// and OnEnable. An empty function is skipped.
GameObject* Instantiate(const GameObject* original, Transform* parent, const std::function<void(GameObject*)>& prepare) {
    if (!Usable(original)) return nullptr;
    GameObject* root = CopyTree(original, parent);
    PoseLikeOriginal(root, original, parent, false);
    if (prepare) prepare(root);
    return Finish(original, root);
}

// Position and rotation are world values even under a parent, while the scale is copied as a local
// one and so still combines with the parent's.
GameObject* Instantiate(const GameObject* original, glm::vec3 position, glm::quat rotation, Transform* parent) {
    if (!Usable(original)) return nullptr;
    GameObject* root = CopyTree(original, parent);
    Transform& t = root->transform();
    t.SetLocalScale(original->transform().localScale());
    t.SetPosition(position);
    t.SetRotation(rotation);
    return Finish(original, root);
}

}  // namespace engine
