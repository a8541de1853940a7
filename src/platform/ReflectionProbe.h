// A reflection probe: the picture of the scene around a point that shiny surfaces (the water) reflect.
// It renders when asked (RenderProbe) at its resolution, and only while real-time reflection probes are
// on (QualitySettings::realtimeReflectionProbes). The desktop backend renders it at the end of the frame
// it was asked in; with no renderer (headless) a request finishes at once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GameObject.h"

namespace engine {

class ReflectionProbe : public Component {
    VI_COMPONENT(ReflectionProbe)
public:
    int resolution = 64;  // pixels of the probe's picture (a side)
    float waterLevel = 0.0f;  // height of the mirror plane the water reflects in

    // Asks for a render; returns its id.
    int RenderProbe();
    bool IsFinishedRendering(int renderId) const { return renderId <= finished_; }
    // The backend: the newest request not yet rendered (0: none), and that it was rendered.
    int pendingRequest() const { return requested_ > finished_ ? requested_ : 0; }
    void MarkRendered(int renderId) { finished_ = renderId > finished_ ? renderId : finished_; }
    int renderCount() const { return renders_; }

    // Live probes; the renderer uses the first.
    static const std::vector<ReflectionProbe*>& All();
    // Set by a backend that renders probes.
    static inline bool rendererPresent = false;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int requested_ = 0;
    int finished_ = 0;
    int renders_ = 0;
};

}  // namespace engine
