#include "platform/Presentation.h"

#include <vector>

#include "platform/Engine.h"
#include "platform/LiveList.h"
#include "platform/Time.h"

namespace engine {

namespace {
bool g_frameDrawn = false;
bool g_savings = true;
bool g_deviceHeard = false;
}  // namespace

namespace Presentation {
void SetFrameDrawn(bool drawn) { g_frameDrawn = drawn; }
bool FrameDrawn() { return g_frameDrawn; }
void SetSavings(bool on) { g_savings = on; }
bool Savings() { return g_savings; }
bool Heard() { return g_deviceHeard || !g_savings; }
void SetSoundDevicePresent(bool present) { g_deviceHeard = present; }
}  // namespace Presentation

struct AnimatedAccess {
    static void Run(Animated& a) {
        const uint64_t frame = Time::frameCount();
        if (a.animatedFrame_ == frame) return;
        const double now = Time::time();
        const float dt = a.animatedFrame_ + 1 == frame ? Time::deltaTime() : static_cast<float>(now - a.animatedAt_);
        a.animatedFrame_ = frame;
        a.animatedAt_ = now;
        a.Animate(dt);
    }
};

namespace {
std::vector<Animated*>& Animators() { return LiveList<Animated>(); }

// After LateUpdate (the frame's transforms are set), before the particles (800), sound (900) and drawing.
class AnimationSystem final : public EngineSystem {
public:
    AnimationSystem() { Engine::RegisterSystem(this, 700); }
    void AfterLateUpdate() override {
        if (!Presentation::Shown()) return;
        // Animate runs no lifecycle code: the list does not change under the loop.
        for (Animated* a : Animators()) AnimatedAccess::Run(*a);
    }
};
[[maybe_unused]] AnimationSystem* const g_animation = new AnimationSystem();  // registered for the process
}  // namespace

Animated::~Animated() { StopAnimating(); }

void Animated::AnimateNow() {
    if (animSlot_ >= 0) AnimatedAccess::Run(*this);
}

void Animated::StartAnimating() {
    if (animSlot_ >= 0) return;
    AddLive<Animated>(this, animSlot_);
    // The frame it starts in counts: a rotor switched on moves on by this frame's step, as an update would.
    animatedFrame_ = Time::frameCount() - 1;
    animatedAt_ = Time::time() - Time::deltaTime();
}

void Animated::StopAnimating() { RemoveLive<Animated>(animSlot_, &Animated::animSlot_); }

}  // namespace engine
