// Frame-rate counter: writes the frames per second of the last half second into the Text on its object
// ("60 FPS"). It counts wall-clock time, so a fixed-step headless run shows how fast it really runs.
#pragma once

#include "platform/GameObject.h"

namespace engine {

class FrameRateCounter : public Component {
    VI_COMPONENT(FrameRateCounter)
public:
    float refreshSeconds = 0.5f;

    // The last figure shown (0 before the first refresh).
    float framesPerSecond() const { return fps_; }

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

private:
    double since_ = 0.0;
    int frames_ = 0;
    float fps_ = 0.0f;
};

}  // namespace engine
