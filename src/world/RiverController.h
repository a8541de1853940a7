// The valley's water: the river and the dam's reservoir as fill fractions whose surfaces it moves every
// frame. Buildings on the valley read from it where the water stands (the flood test). The enabled
// controller of the loaded valley is the current one; the island has none.
#pragma once

#include <cstdint>

#include "platform/GameObject.h"

class RiverController : public engine::Component {
    VI_COMPONENT(RiverController)
public:
    // Where the flood test reads the water: the world height of the river's surface, the dam level on the
    // river (-1: no dam) and the world z of the reservoir's water front.
    struct FloodLevels {
        float riverSurface = 0.0f;
        int32_t damLevel = -1;
        float damFrontZ = 0.0f;
    };

    engine::Ref<engine::GameObject> aguaRio;     // the river's water surface
    engine::Ref<engine::GameObject> aguaBarrada;  // the reservoir; its second child marks the water front
    int32_t lvlBarragem = -1;                    // -1 no dam, else the dam's level

    // The controller of the loaded valley; null when there is none (a cheap test, asked every frame).
    static RiverController* Current() { return current_.Get(); }
    FloodLevels GetFloodLevels() const;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    static void ResetStatics() { current_.Reset(); }

private:
    static engine::Ref<RiverController> current_;
};
