// The valley's water: the river and the dam's reservoir as fill fractions whose surfaces it moves every
// frame. Buildings on the valley read from it where the water stands (the flood test). The enabled
// controller of the loaded valley is the current one; the island has none.
#pragma once

#include <cstdint>
#include <vector>

#include <optional>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "persistence/SaveChecks.h"

struct SaveContext;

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

    static void ResetStatics() { savedRecord.reset(); }

    // The river record (21 bytes). Its fresh values are the river's first ones: no dam, empty, full outflow.
    struct SaveState {
        float vazaoBarragem = 1.0f;
        float fillController = 50.0f;
        float currentFill = 0.0f;
        float currentBFill = 0.0f;
        int32_t lvlBarragem = -1;
        bool lockFill = false;

        template <class V>
        static void SaveRecord(V& v) {
            v.Float("vazaoBarragem", &SaveState::vazaoBarragem, {SaveChecks::NotNegative});
            v.Float("fillController", &SaveState::fillController, {SaveChecks::NotNegative});
            v.Float("currentFill", &SaveState::currentFill, {SaveChecks::NotNegative});
            v.Float("currentBFill", &SaveState::currentBFill, {SaveChecks::NotNegative});
            v.Int32("lvlBarragem", &SaveState::lvlBarragem, {SaveChecks::DamLevel});
            v.Bool("lockFill", &SaveState::lockFill);
        }
        // The record of the loaded river, else the one last saved or loaded (the valley is not always
        // loaded), else the river's first values.
        static SaveState Take(const SaveContext&);
        // Keeps the record for the valley and applies it to the loaded river, if any.
        void Give(const SaveContext&) const;
    };
    static constexpr int kRecordSize = 21;
    static std::optional<SaveState> savedRecord;
};
