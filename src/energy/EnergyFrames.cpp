#include "energy/EnergyFrames.h"

#include <glm/glm.hpp>

#include <vector>

#include "core/GameManager.h"
#include "energy/GenericEnergyTechnology.h"
#include "platform/Engine.h"
#include "platform/Time.h"
#include "world/DayManager.h"
#include "world/RiverController.h"
#include "world/WindControl.h"

namespace EnergyFrames {

namespace {

struct Entry {
    GenericEnergyTechnology* node;
    bool woken;
    bool everyFrame;
};

// What every building's frame work depends on besides its own fields, the day clock's dusk and dawn
// among them (solar panels).
struct Shared {
    int32_t map = 0;
    uint64_t links = 0;
    glm::vec3 windDirection{0.0f};
    float windSpeed = 0.0f;
    bool river = false;
    uint64_t dayPhase = 0;
    bool operator==(const Shared&) const = default;
};

Shared Now() {
    return {GameManager::CurrentMapIndex, GenericEnergyTechnology::LinksVersion(), WindControl::windDirection,
            WindControl::windSpeed, RiverController::Current() != nullptr, DayManager::DayPhaseVersion()};
}

class Pass final : public engine::EngineSystem {
public:
    Pass() { engine::Engine::RegisterSystem(this, 50); }  // after input and interface events, before physics

    std::vector<Entry> entries;

    size_t visited = 0;

    void BeforeUpdate() override {
        visited = 0;
        if (entries.empty()) return;
        const Shared now = Now();
        const bool all = !(now == last_);
        last_ = now;
        const uint64_t sweep = engine::Time::frameCount() % kSweepFrames;
        // The frame work never adds or removes buildings (those happen at Start and at the end of the
        // frame), but it is read by index all the same.
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry e = entries[i];
            if (!(all || e.woken || e.everyFrame || i % kSweepFrames == sweep)) continue;
            GenericEnergyTechnology* node = e.node;
            entries[i].woken = false;  // the frame work may wake it again for the next frame
            ++visited;
            if (node->isActiveAndEnabled()) node->FrameWork();
            if (i < entries.size() && entries[i].node == node) entries[i].everyFrame = node->NeedsFrameWork();
        }
    }

    void Reset() override {
        entries.clear();
        last_ = {};
    }

private:
    Shared last_;
};

Pass& ThePass() {
    static Pass pass;
    return pass;
}
[[maybe_unused]] const bool registered = (ThePass(), true);

}  // namespace

void Add(GenericEnergyTechnology* node) {
    if (node->frameSlot_ >= 0) return;
    auto& entries = ThePass().entries;
    node->frameSlot_ = static_cast<int32_t>(entries.size());
    entries.push_back({node, true, false});
}

void Remove(GenericEnergyTechnology* node) {
    const int32_t slot = node->frameSlot_;
    if (slot < 0) return;
    auto& entries = ThePass().entries;
    node->frameSlot_ = -1;
    const auto at = static_cast<size_t>(slot);
    if (at >= entries.size() || entries[at].node != node) return;
    if (at + 1 != entries.size()) {
        entries[at] = entries.back();
        entries[at].node->frameSlot_ = slot;
    }
    entries.pop_back();
}

void Wake(const GenericEnergyTechnology* node) {
    const int32_t slot = node->frameSlot_;
    if (slot < 0) return;
    auto& entries = ThePass().entries;
    if (static_cast<size_t>(slot) < entries.size()) entries[static_cast<size_t>(slot)].woken = true;
}

size_t Count() { return ThePass().entries.size(); }
size_t VisitedThisFrame() { return ThePass().visited; }

}  // namespace EnergyFrames
