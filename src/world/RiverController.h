// The valley's water: the river and the dam's reservoir as fill fractions whose surfaces it moves every
// frame. Buildings on the valley read from it where the water stands (the flood test). The enabled
// controller of the loaded valley is the current one; the island has none.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"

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
    float vazaoBarragem = 1.0f;                  // the dam's outflow rate, 0.1 … 1
    float fillController = 50.0f;                // time scale of every level change (larger is slower)
    float currentFill = 0.0f;                    // the river's fill, 0 … 1
    float currentBFill = 0.0f;                   // the reservoir's fill, 0 … 1
    bool lockFill = false;

    FloodLevels GetFloodLevels() const;

    void Reflect(engine::FieldVisitor& v) override;
    // The loaded valley's controller (engine::SceneService<RiverController>, null when there is none: a
    // cheap test, asked every frame) while enabled. Its coming and going wakes the energy nodes, whose
    // frame work depends on it.
    void OnEnable() override;
    void OnDisable() override;

    static void ResetStatics() { savedRecord.clear(); }

    // The river record (21 bytes: vazaoBarragem, fillController, currentFill, currentBFill, lvlBarragem,
    // lockFill).
    std::vector<uint8_t> GetDataToSave() const;
    int LoadSavedData(const std::vector<uint8_t>& data, int index);
    // The record of the loaded river, else the one last saved or loaded (the valley is not always loaded),
    // else the river's first values.
    static std::vector<uint8_t> StaticGetDataToSave();
    // Keeps the record for the valley and applies it to the loaded river, if any.
    static int StaticLoadSavedData(const std::vector<uint8_t>& data, int index);
    static constexpr int kRecordSize = 21;
    static std::vector<uint8_t> savedRecord;
};
