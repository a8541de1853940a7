// Scene graph: game objects with a transform, a tag, an active flag, ordered children and the
// components they own, plus the usual lookups.
//
// Conventions: +X right, +Y up, +Z forward; Euler angles in degrees, applied Z, then X, then Y.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Fields.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace engine {

class GameObject;
class Component;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }

    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    glm::vec3 localEulerAngles() const;
    void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat r);
    void SetLocalScale(glm::vec3 s);
    void SetLocalEulerAngles(glm::vec3 degrees);
    // The three local values at once.
    void SetLocalPose(glm::vec3 position, glm::quat rotation, glm::vec3 scale);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const;
    glm::vec3 lossyScale() const;
    void SetPosition(glm::vec3 p);
    void SetRotation(glm::quat r);
    void SetEulerAngles(glm::vec3 degrees);
    void SetPositionAndRotation(glm::vec3 p, glm::quat r);

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 p) const;
    glm::vec3 InverseTransformPoint(glm::vec3 p) const;
    glm::vec3 TransformDirection(glm::vec3 d) const;
    glm::vec3 InverseTransformDirection(glm::vec3 d) const;
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void Translate(glm::vec3 worldDelta) { SetPosition(position() + worldDelta); }
    // Rotates by Euler degrees about the object's own axes (selfSpace) or the world's.
    void Rotate(glm::vec3 eulerDegrees, bool selfSpace = true);
    void LookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});

    // Hierarchy.
    Transform* parent() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // worldPositionStays keeps the world pose (the local values change); false keeps the local values.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    bool IsChildOf(const Transform* ancestor) const;
    // Finds a descendant by a path of names separated by '/', e.g. "Panel/Title".
    Transform* Find(std::string_view path) const;
    // Object path from the scene root, names joined by '/'.
    std::string Path() const;

    // Changes whenever the world pose of this transform changes (also through a parent).
    uint64_t worldVersion() const;
    // Asks the processor early for what localToWorldMatrix() reads (loops over many objects).
    void Prefetch() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&world_[3]);
    }

private:
    friend class GameObject;
    friend struct World;
    void MarkDirty();

    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable bool dirty_ = true;
    // Followed (by the physics world): a move of this transform, or of a parent, lists it once, until
    // the list is taken, so that nobody has to compare every followed transform's version.
    bool followed_ = false;
    bool moveListed_ = false;
    mutable uint64_t version_ = 1;
};

namespace detail {
// c as a T when it is one. A class marked final has no subclasses: its exact type answers at once,
// where a failing dynamic_cast walks the class tree (lookups visit every component of a subtree).
template <class T, class C>
T* ComponentAs(C* c) {
    if constexpr (std::is_final_v<T>)
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
}  // namespace detail

class GameObject final : public Object {
public:
    // A new object at the root of the active scene, or under parent (local pose identity).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    static const char* StaticTypeName() { return "GameObject"; }

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    int scene() const { return scene_; }
    // True from Destroy() until the object is actually removed at the end of the frame.
    bool IsBeingDestroyed() const { return destroyPending_; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    // Adds a component of a registered type by its name; null when the name is unknown.
    Component* AddComponentByName(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // Self first, then the children depth first in order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitHierarchy(includeInactive, [&](const GameObject* go) {
            found = go->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitHierarchy(includeInactive, [&](const GameObject* go) {
            for (auto& c : go->components_)
                if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    // Self, then the parents upwards.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->parentObject()) {
            if (!includeInactive && !go->activeInHierarchy_) continue;
            if (auto* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    GameObject* parentObject() const { return parent_; }
    GameObject* childObject(int i) const { return children_[static_cast<size_t>(i)].get(); }
    int childObjectCount() const { return static_cast<int>(children_.size()); }

    // Depth-first walk from this object. fn returns false to stop. Inactive subtrees are skipped unless
    // includeInactive.
    template <class F>
    bool VisitHierarchy(bool includeInactive, F&& fn) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!fn(this)) return false;
        for (auto& ch : children_)
            if (!ch->VisitHierarchy(includeInactive, fn)) return false;
        return true;
    }

private:
    friend class Transform;
    friend class Component;
    friend struct World;
    explicit GameObject(std::string name);
    void AttachComponent(std::unique_ptr<Component> c);
    void UpdateActiveInHierarchy(bool parentActive);

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    int scene_ = 0;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }
inline int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }
inline Transform* Transform::GetChild(int index) const {
    return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

// How a component's Update is called. EveryFrame is the usual: once in every frame's update pass.
// WhenWoken puts it to sleep between updates: a sleeping component costs nothing in a frame, and it is
// updated (in the same pass, in its usual place among the others) only
//   - in the first pass after it starts, and after every time it is enabled or activated again,
//   - in the first pass that begins after Wake() (a wake from inside the update pass, also from its own
//     Update, counts for the next frame's pass),
//   - in every pass while kept awake (KeepAwake(true); switching it off or switching to WhenWoken puts
//     it to sleep at once, as of the next pass),
//   - at least every SetSweepFrames(n) frames when n > 0 (sleepers of one interval are spread evenly over
//     the frames), so that a change nobody announced still shows,
//   - after WakeAll<T>() or WakeAllSleepers() (shared inputs changed).
// An Update that runs for any of these reasons must simply do the work that is due; one wake too many is
// harmless. LateUpdate is not affected.
enum class UpdateMode : uint8_t { EveryFrame, WhenWoken };

#define VI_COMPONENT(Class)                                         \
public:                                                             \
    static const char* StaticTypeName() { return #Class; }          \
    const char* TypeName() const override { return #Class; }

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    static const char* StaticTypeName() { return "Component"; }
    virtual const char* TypeName() const { return "Component"; }
    // The data fields of the component (content files, Instantiate). Derived classes call their base.
    virtual void Reflect(FieldVisitor&) {}

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const { return owner_->transform(); }
    const std::string& name() const { return owner_->name(); }
    const std::string& tag() const { return owner_->tag(); }
    bool CompareTag(std::string_view t) const { return owner_->CompareTag(t); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }
    // True from Destroy() of the component, its object or one of the object's parents until it is gone.
    bool IsBeingDestroyed() const;

    template <class T>
    T* GetComponent() const { return owner_->GetComponent<T>(); }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return owner_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return owner_->GetComponentsInChildren<T>(includeInactive);
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        return owner_->GetComponentInParent<T>(includeInactive);
    }

    // Routines hosted on this component: they stop when it is destroyed or its object deactivated.
    // A routine cannot start on an inactive object (it is dropped with a warning).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Sleeping between updates (see UpdateMode). All of these take constant time (the sweep looks its
    // interval up among the few in use) and may be called at any time, also from constructors and hooks.
    void SetUpdateMode(UpdateMode mode);
    UpdateMode updateMode() const { return sleeps_ ? UpdateMode::WhenWoken : UpdateMode::EveryFrame; }
    // The next update pass updates this component (nothing for an every-frame one, nor for one that is
    // not started, disabled or inactive: those are updated when they come back anyway).
    void Wake();
    // While on, a WhenWoken component is updated every frame; switched off, it sleeps again (a wake that
    // came before still counts).
    void KeepAwake(bool on);
    bool keptAwake() const { return keepAwake_; }
    // A sleeper is also updated at least every `frames` frames (0: only when woken).
    void SetSweepFrames(uint32_t frames);
    uint32_t sweepFrames() const { return sweepFrames_; }

    // Lifecycle hooks, in their usual order. Awake and OnEnable run when the component is added to an
    // active object or when its object first becomes active; Start once before its first Update.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update();      // the base marks the component as having no Update: it costs nothing
    virtual void LateUpdate();  // same
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend struct World;
    friend struct RoutineScheduler;
    // Kept small (48 bytes): the update pass walks thousands of components.
    int32_t sweepIndex_ = -1;  // place among the sweep's members of its interval (-1: not swept)
    GameObject* owner_ = nullptr;
    int32_t routineHead_ = -1;  // intrusive list of the routines hosted here
    int32_t updateSlot_ = -1;
    int32_t lateSlot_ = -1;
    int32_t startSlot_ = -1;
    uint32_t sweepFrames_ = 0;
    bool enabled_ : 1 = true;
    bool awoken_ : 1 = false;
    bool started_ : 1 = false;
    bool live_ : 1 = false;  // OnEnable ran and OnDisable not yet
    bool noUpdate_ : 1 = false;
    bool noLateUpdate_ : 1 = false;
    bool destroyPending_ : 1 = false;
    bool sleeps_ : 1 = false;  // UpdateMode::WhenWoken
    bool keepAwake_ : 1 = false;
};

namespace detail {
void WakeSleepersIf(bool (*match)(const Component*));
}  // namespace detail

// Wakes every sleeping component (any kind), e.g. when something all of them read has changed. O(number
// of components with an Update / 64).
void WakeAllSleepers();
// Wakes every sleeping component that is a T (or derives from it). Visits each sleeper once: meant for
// occasional changes of shared inputs, not for every frame.
template <class T>
void WakeAll() {
    detail::WakeSleepersIf([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
}
// Components whose Update ran in the latest update pass (diagnostics, benchmarks).
size_t UpdatedInLastPass();

inline Object* AsObject(GameObject* go) { return go; }
template <class T>
Object* PickComponent(GameObject* go) {
    return go ? go->GetComponent<T>() : nullptr;
}

// Destroys a game object (with its children and components) or a component at the end of the frame.
void Destroy(Object* object);
// Destroys at once (tests, tools, shutdown); never from inside the object's own hooks.
void DestroyImmediate(Object* object);

// Copy of an object tree (inactive originals give inactive copies). References between objects of the
// tree point into the copy; references outside it are kept.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, glm::vec3 position, glm::quat rotation,
                        Transform* parent = nullptr);
// The first form (parent, local pose of the original) with a step on the copy before it wakes: every
// field is copied and the root posed, but the copy is still inactive and no Awake or OnEnable has run.
// What prepare hides there never wakes, as if it had been switched off right after the copy was made.
GameObject* Instantiate(const GameObject* original, Transform* parent, const std::function<void(GameObject*)>& prepare);

// Lookups over every loaded scene, in hierarchy order. Without includeInactive only components of
// active objects are found (enabled or not).
GameObject* FindWithTag(std::string_view tag);  // active objects only
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
// By name (first match) or by a path "Root/Child/Child" from a scene root; active objects only.
GameObject* FindGameObject(std::string_view nameOrPath);
// Every game object root of every loaded scene (also inactive ones).
std::vector<GameObject*> AllRootObjects();
// Position of an object in hierarchy order, to compare lexicographically: its root's index in roots
// (usually AllRootObjects(); roots.size() when absent), then the child index at every level.
std::vector<int> HierarchyKey(const GameObject* go, const std::vector<GameObject*>& roots);

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* root : AllRootObjects()) {
        auto part = root->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* root : AllRootObjects()) {
        if (T* c = root->GetComponentInChildren<T>(includeInactive)) return c;
    }
    return nullptr;
}

// Euler helpers with the engine's convention (degrees, Z then X then Y).
glm::quat EulerToQuat(glm::vec3 degrees);
glm::vec3 QuatToEuler(glm::quat q);

}  // namespace engine
