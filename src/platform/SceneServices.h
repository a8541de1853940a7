// The one T of the loaded scenes (the clock, the window manager, the valley's river): a component that is
// its scene's only one of a kind enters its slot when it is enabled and leaves when it is disabled, and
// game code asks the slot instead of searching the scenes.
//
//   void DayManager::OnEnable() { engine::SceneService<DayManager>::Enter(this); }
//   void DayManager::OnDisable() { engine::SceneService<DayManager>::Leave(this); }
//
//   if (DayManager* clock = engine::SceneService<DayManager>::Get()) ...
//   SO_UI_Root* list = engine::SceneService<SO_UI_Root>::Find([](const SO_UI_Root& r) { return r.ThisWindowIndex == 0; });
//
// Get is the first one that entered and has not left, null when none is enabled: a handle check, cheap
// enough for every building every frame. Whatever leaves is gone at once: a component disabled,
// deactivated, unloaded with its scene, or destroyed (from the Destroy call on, not the end of the frame).
// While a scene is activated its components enter one after another in hierarchy order: what the Awake
// or OnEnable of an object asks for may come later in the scene, so ask again in Start or when missing.
// Engine::Reset leaves every slot empty. A component that must be found while its object is inactive
// (a hidden window) cannot be served here: it is reached through a field of one that is enabled.
//
// The scene notice (a map scene loaded or unloaded) is SceneManager::Subscribe in platform/Scenes.h.
#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

#include "platform/GameObject.h"

namespace engine {

namespace detail {
// One slot's entries, in order of entry. Made on first entry and never destroyed: components leave while
// the process exits.
using ServiceEntries = std::vector<Ref<Component>>;
ServiceEntries* NewServiceEntries();
// Drops the entries whose component is being destroyed (Destroy calls it).
void DropDyingServices();
}  // namespace detail

template <class T>
class SceneService {
    static_assert(std::is_base_of_v<Component, T>, "a scene service is a component");

public:
    static T* Get() {
        if (!entries_) return nullptr;
        for (const Ref<Component>& r : *entries_)
            if (Component* c = r.Get()) return static_cast<T*>(c);
        return nullptr;
    }
    // The first entered T for which pred(const T&) holds (a scene with several of a kind, told apart by
    // a field); null when none does.
    template <class Pred>
    static T* Find(Pred&& pred) {
        if (!entries_) return nullptr;
        for (const Ref<Component>& r : *entries_)
            if (Component* c = r.Get(); c && pred(static_cast<const T&>(*static_cast<T*>(c)))) return static_cast<T*>(c);
        return nullptr;
    }
    // Every entered T, in order of entry.
    static std::vector<T*> All() {
        std::vector<T*> out;
        if (entries_)
            for (const Ref<Component>& r : *entries_)
                if (Component* c = r.Get()) out.push_back(static_cast<T*>(c));
        return out;
    }

    // From OnEnable. Entering twice counts once; a component being destroyed does not enter.
    static void Enter(T* c) {
        if (!c || c->IsBeingDestroyed()) return;
        if (!entries_) entries_ = detail::NewServiceEntries();
        const Ref<Component> ref(static_cast<Component*>(c));
        if (std::find(entries_->begin(), entries_->end(), ref) == entries_->end()) entries_->push_back(ref);
    }
    // From OnDisable.
    static void Leave(T* c) {
        if (!entries_) return;
        const Component* gone = static_cast<Component*>(c);
        std::erase_if(*entries_, [gone](const Ref<Component>& r) {
            const Component* e = r.Get();
            return !e || e == gone;
        });
    }

private:
    static inline detail::ServiceEntries* entries_ = nullptr;
};

}  // namespace engine
