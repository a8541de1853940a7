/*
 * Counts updates until refreshSeconds of real time have passed, shows their rounded average rate
 * (31 frames in 0.51 s give 61) and starts a new window, as enabling also does.
 */
#include "platform/ui/FrameRateCounter.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/Content.h"
#include "platform/Time.h"
#include "platform/ui/Text.h"

namespace engine {

void FrameRateCounter::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("refreshSeconds", refreshSeconds);
}

void FrameRateCounter::OnEnable() {
    since_ = Time::realtimeSinceStartup();
    frames_ = 0;
}

void FrameRateCounter::Update() {
    ++frames_;
    const double now = Time::realtimeSinceStartup();
    const double span = now - since_;
    // The zero test guards the division when refreshSeconds is 0 and the clock has not moved.
    if (span < static_cast<double>(refreshSeconds) || span <= 0.0) return;
    fps_ = static_cast<float>(frames_ / span);
    frames_ = 0;
    since_ = now;
    if (Text* text = GetComponent<Text>()) text->SetText(fmt::format("{} FPS", static_cast<int>(std::lround(fps_))));
}

VI_REGISTER_COMPONENT(FrameRateCounter);

}  // namespace engine
