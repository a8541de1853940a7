/*
 * Tracks render requests by rising id: a request is done once finished_ reaches its id, and
 * enabled probes stand in one shared list that a renderer reads through All().
 */
#include "platform/ReflectionProbe.h"

#include <algorithm>

#include "platform/Content.h"
#include "platform/Engine.h"

namespace engine {

namespace {
std::vector<ReflectionProbe*>& Live() {
    // A function-local static exists at its first use, whatever order global objects are
    // constructed in.
    static std::vector<ReflectionProbe*> v;
    return v;
}
struct ProbeReset final : EngineSystem {
    ProbeReset() { Engine::RegisterSystem(this, 0); }
    void Reset() override { Live().clear(); }
};
ProbeReset g_probeReset;
}  // namespace

int ReflectionProbe::RenderProbe() {
    ++requested_;
    ++renders_;
    if (!rendererPresent) finished_ = requested_;
    return requested_;
}

const std::vector<ReflectionProbe*>& ReflectionProbe::All() { return Live(); }

void ReflectionProbe::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("resolution", resolution);
    v("waterLevel", waterLevel);
}

void ReflectionProbe::OnEnable() { Live().push_back(this); }
void ReflectionProbe::OnDisable() {
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
    // Counting open requests as done keeps a caller that polls IsFinishedRendering() from waiting
    // forever.
    finished_ = requested_;  // nothing renders an inactive probe
}

VI_REGISTER_COMPONENT(ReflectionProbe);

}  // namespace engine
