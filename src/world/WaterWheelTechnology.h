// The water wheel: a producer that floats on the valley's river. It rides the river's surface, its body
// sways from side to side, and two ropes tie it to the two banks, with a cable to a connection box on one of
// them. When first placed it finds the banks by probing down for terrain, one probe a frame, stepping along
// world x (at most kMostBankSteps steps a side; a bank not found within them is anchored at the wheel). Its
// save record is the producer's, then its float motion and its three lines (two ropes and the cable), so
// a loaded wheel does not search again.
#pragma once

#include <glm/vec3.hpp>

#include <limits>

#include "platform/Routine.h"

#include "energy/GenericEnergyProducer.h"
#include "persistence/SaveChecks.h"

namespace engine {
class LineRenderer;
}

class WaterWheelTechnology : public GenericEnergyProducer {
    VI_COMPONENT(WaterWheelTechnology)
public:
    static constexpr int kMostBankSteps = 40;  // 5 units each: 200 units either side
    static constexpr float kBankStep = 5.0f, kProbeLift = 500.0f, kProbeRadius = 0.5f;
    static constexpr float kSwayX = 0.75f, kSwayHeading = 2.0f;  // units and degrees to each side
    static constexpr float kNotSet = std::numeric_limits<float>::infinity();

    float time = 1.0f;  // the current swing's progress; 1 starts a new one
    glm::vec3 defaultPos{0.0f}, defaultRot{0.0f}, currentPos{0.0f}, currentRot{0.0f}, targetPos{0.0f},
        targetRot{0.0f}, connectionBoxWorldDefPos{kNotSet};
    std::vector<glm::vec3> rope1, rope2, cable;  // the points of the three lines: left rope, right rope, cable
    bool loadedFromSave = false;

    // The producer's record, then time, the seven motion vectors and the three lines.
    template <class V>
    static void SaveRecord(V& v) {
        using W = WaterWheelTechnology;
        GenericEnergyProducer::SaveRecord(v);
        v.Float("time", &W::time, {SaveChecks::NotNegative});
        v.Vec3("defaultPos", &W::defaultPos, {SaveChecks::WorldCoordinate});
        v.Vec3("defaultRot", &W::defaultRot, {nullptr, SaveChecks::Angle});
        v.Vec3("currentPos", &W::currentPos, {SaveChecks::WorldCoordinate});
        v.Vec3("currentRot", &W::currentRot, {nullptr, SaveChecks::Angle});
        v.Vec3("targetPos", &W::targetPos, {SaveChecks::WorldCoordinate});
        v.Vec3("targetRot", &W::targetRot, {nullptr, SaveChecks::Angle});
        // A box not yet placed is written at the wheel: the file holds finite numbers only.
        v.Vec3("connectionBoxWorldDefPos",
               SaveFields::Computed{[](const W& w) { return w.BoxPositionToSave(); },
                                    [](W& w, const glm::vec3& p) { w.connectionBoxWorldDefPos = p; }},
               {SaveChecks::WorldCoordinate});
        v.Polyline("rope1", &W::rope1, {SaveChecks::WorldCoordinate});
        v.Polyline("rope2", &W::rope2, {SaveChecks::WorldCoordinate});
        v.Polyline("cable", &W::cable, {SaveChecks::WorldCoordinate});
    }
    SaveRecordKind SaveKind() const override { return SaveRecordKind::WaterWheel; }
    void OnSaveRecordRead() override {
        GenericEnergyProducer::OnSaveRecordRead();
        loadedFromSave = true;
    }
    glm::vec3 BoxPositionToSave() const;
    // Every frame: it floats and sways.
    WaterWheelTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }
    // Whether both banks have been found (or given up on).
    bool Anchored() const { return !rope1.empty() && !rope2.empty(); }
    // Bank searches this wheel has started since it was made (a reloaded wheel with its anchors: none).
    int BankSearches() const { return bankSearches_; }

    // Template parts.
    float motionSpeed = 0.5f;                          // swings per second of the body's sway
    engine::Ref<engine::GameObject> mesh;              // the body that sways
    engine::Ref<engine::GameObject> connectionBox;     // the box put on the bank where the cable lands
    engine::Ref<engine::GameObject> vfx;               // the wheel's water effects
    engine::Ref<engine::GameObject> cableOutput;       // where the cable leaves the wheel
    engine::Ref<engine::GameObject> rightRopeOutput, leftRopeOutput;  // where the two ropes leave it

    glm::vec4 ropeColor{0.55f, 0.42f, 0.26f, 1.0f}, cableColor{0.08f, 0.08f, 0.09f, 1.0f};

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

    void Reflect(engine::FieldVisitor& v) override {
        GenericEnergyProducer::Reflect(v);
        v("motionSpeed", motionSpeed);
        v("ropeColor", ropeColor);
        v("cableColor", cableColor);
        v("mesh", mesh);
        v("connectionBox", connectionBox);
        v("vfx", vfx);
        v("cableOutput", cableOutput);
        v("rightRopeOutput", rightRopeOutput);
        v("leftRopeOutput", leftRopeOutput);
    }

private:
    engine::Routine SmoothPlace();
    // One probe: a sphere cast straight down from origin; true, with the point, when it meets the terrain
    // before the river.
    bool ProbeBank(glm::vec3 origin, glm::vec3* hitPoint) const;
    void EnsureLines();
    void DrawLines();
    engine::Ref<engine::LineRenderer> rope1Line, rope2Line, cableLine;
    int bankSearches_ = 0;
};
