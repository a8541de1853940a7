// The valley's water: the river and the dam's reservoir as fill fractions whose surfaces it moves every
// frame. Rain raises both, dry weather lowers the river, and the dam's outflow drains the reservoir into
// the river. Buildings on the valley read from it where the water stands (the flood test).
//
// It lives in the valley's scene: while the island is shown the river record keeps its values (the dam,
// which stands in the game scene, reads its reservoir from there) and the levels stand still until the
// valley is loaded again.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "persistence/SaveChecks.h"

struct SaveContext;

class RiverController : public engine::Component {
    VI_COMPONENT(RiverController)
public:
    // Where the flood test reads the water: the world height of the river's surface, the dam level on the
    // river (-1: no dam), the world z of the reservoir's water front, whether the burst wave runs (the
    // front destroys what it passes only then) and where the front started (what lies upstream of the dam
    // is not in the wave's way).
    struct FloodLevels {
        float riverSurface = 0.0f;
        int32_t damLevel = -1;
        float damFrontZ = 0.0f;
        bool waveRunning = false;
        float waveStartZ = -std::numeric_limits<float>::infinity();
    };

    static constexpr float kDefaultOutflow = 1.0f;
    static constexpr float kDefaultFillController = 50.0f;
    static constexpr float kMostReservoir = 1.1f;

    engine::Ref<engine::GameObject> aguaRio;     // the river's water surface
    engine::Ref<engine::GameObject> aguaBarrada;  // the reservoir; its second child marks the water front
    engine::Ref<engine::GameObject> pathParent;   // one child per point along the river, upstream first
    engine::Ref<engine::GameObject> damSite;      // where the dam stands once bought
    float minHeight = 0.0f, maxHeight = 1.0f;     // local height of the river surface at fill 0 and 1
    float minHeightLVL0 = 0.0f, maxHeightLVL0 = 1.0f, minHeightLVL1 = 0.0f, maxHeightLVL1 = 1.0f;
    int32_t lvlBarragem = -1;                    // -1 no dam, else the dam's level (-2 while loading a burst)
    float vazaoBarragem = kDefaultOutflow;       // the dam's outflow rate, 0.1 … 1
    float fillController = kDefaultFillController;  // time scale of every level change (larger is slower)
    float currentFill = 0.0f;                    // the river's fill, 0 … 1
    float currentBFill = 0.0f;                   // the reservoir's fill, 0 … 1.1
    bool lockFill = false;                       // both fills frozen (the burst)
    bool waveRunning = false;                    // the burst's wave runs down the valley
    float waveStartZ = -std::numeric_limits<float>::infinity();  // the front's world z when the wave set off

    FloodLevels GetFloodLevels() const;
    float GetCurrentBFill() const { return currentBFill; }
    // Fills are kept in their ranges (the river 0 … 1, the reservoir 0 … 1.1).
    void SetCurrentFill(float fill);
    void SetCurrentBFill(float fill);
    // One frame of the level model (dt seconds); then both surfaces stand where the fills say.
    void ControlaNivelRio(float dt, bool raining, bool heavy);
    // The river surface's world height.
    float SurfaceHeight() const;
    // Turns a wheel being placed on the river to face along it: towards the last course marker upstream of
    // it (lower z) at least 30 units away; only its heading changes.
    void CorrectRotation(engine::Transform& waterWheel) const;

    void Reflect(engine::FieldVisitor& v) override;
    // The loaded valley's controller (engine::SceneService<RiverController>, null when there is none: a
    // cheap test, asked every frame) while enabled. Its coming and going wakes the energy nodes, whose
    // frame work depends on it. It takes the kept record when it comes and keeps its own when it goes.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void ResetStatics() { savedRecord.reset(); }

    // The river record (21 bytes). Its fresh values are the river's first ones: no dam, empty, full outflow.
    struct SaveState {
        float vazaoBarragem = kDefaultOutflow;
        float fillController = kDefaultFillController;
        float currentFill = 0.0f;
        float currentBFill = 0.0f;
        int32_t lvlBarragem = -1;
        bool lockFill = false;

        template <class V>
        static void SaveRecord(V& v) {
            v.Float("vazaoBarragem", &SaveState::vazaoBarragem, {nullptr, OutflowRate});
            v.Float("fillController", &SaveState::fillController, {nullptr, FillController});
            v.Float("currentFill", &SaveState::currentFill, {nullptr, SaveChecks::Unit});
            v.Float("currentBFill", &SaveState::currentBFill, {nullptr, ReservoirFill});
            v.Int32("lvlBarragem", &SaveState::lvlBarragem, {SaveChecks::DamLevel});
            v.Bool("lockFill", &SaveState::lockFill);
        }
        // Files of an earlier build carry an outflow and a time scale of 0 (the level model then divides by
        // zero): a value that is not positive, or not a number, is read as the river's first one.
        static double OutflowRate(double v) { return v > 0.0 ? (v < 0.1 ? 0.1 : v > 1.0 ? 1.0 : v) : kDefaultOutflow; }
        static double FillController(double v) {
            return v > 0.0 && v <= SaveChecks::kMostQuantity ? v : kDefaultFillController;
        }
        static double ReservoirFill(double v) { return v > 0.0 ? (v > kMostReservoir ? kMostReservoir : v) : 0.0; }
        // The same values as the file reader takes them.
        SaveState Mended() const;
        // The record of the loaded river, else the one last saved or loaded, else the river's first values.
        static SaveState Take(const SaveContext&);
        // Keeps the record and applies it to the loaded river, if any.
        void Give(const SaveContext&) const;
    };
    static constexpr int kRecordSize = 21;
    static std::optional<SaveState> savedRecord;

    // The water now: the loaded river's, else the kept record, else the first values.
    static SaveState Current();
    // Keeps these values and gives them to the loaded river, if any.
    static void Apply(const SaveState& water);

private:
    SaveState Values() const;
    void Take(const SaveState& s);
};
