#include "platform/SceneServices.h"

#include "platform/Engine.h"

namespace engine {

namespace {

// Every slot made so far. Engine::Reset empties them all (the objects are gone by then and every
// component has left; whatever a component failed to take out goes too).
class ServiceSlots final : public EngineSystem {
public:
    std::vector<detail::ServiceEntries*> slots;
    void Reset() override {
        for (detail::ServiceEntries* s : slots) s->clear();
    }
};

ServiceSlots& Slots() {
    // Never destroyed, as the slots are not.
    static ServiceSlots* s = [] {
        auto* p = new ServiceSlots();
        Engine::RegisterSystem(p);
        return p;
    }();
    return *s;
}

}  // namespace

namespace detail {

ServiceEntries* NewServiceEntries() {
    auto* entries = new ServiceEntries();
    Slots().slots.push_back(entries);
    return entries;
}

void DropDyingServices() {
    // A handful of slots of one entry each: cheap beside the destroy itself.
    for (ServiceEntries* s : Slots().slots)
        std::erase_if(*s, [](const Ref<Component>& r) {
            const Component* c = r.Get();
            return !c || c->IsBeingDestroyed();
        });
}

}  // namespace detail

}  // namespace engine
