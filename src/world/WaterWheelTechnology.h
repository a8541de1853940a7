// The water wheel: a producer that floats on the valley's river. The river work gives it its behaviour;
// its save record is the producer's, then its float motion and its three lines (two ropes and the cable).
#pragma once

#include <glm/vec3.hpp>

#include "energy/GenericEnergyProducer.h"
#include "persistence/SaveChecks.h"

class WaterWheelTechnology : public GenericEnergyProducer {
    VI_COMPONENT(WaterWheelTechnology)
public:
    float time = 0.0f;
    glm::vec3 defaultPos{0.0f}, defaultRot{0.0f}, currentPos{0.0f}, currentRot{0.0f}, targetPos{0.0f},
        targetRot{0.0f}, connectionBoxWorldDefPos{0.0f};
    std::vector<glm::vec3> rope1, rope2, cable;  // the points of the three lines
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
        v.Vec3("connectionBoxWorldDefPos", &W::connectionBoxWorldDefPos, {SaveChecks::WorldCoordinate});
        v.Polyline("rope1", &W::rope1, {SaveChecks::WorldCoordinate});
        v.Polyline("rope2", &W::rope2, {SaveChecks::WorldCoordinate});
        v.Polyline("cable", &W::cable, {SaveChecks::WorldCoordinate});
    }
    SaveRecordKind SaveKind() const override { return SaveRecordKind::WaterWheel; }
    void OnSaveRecordRead() override {
        GenericEnergyProducer::OnSaveRecordRead();
        loadedFromSave = true;
    }
    // Updated every frame until the river work, which will drive it, says what it reacts to.
    WaterWheelTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }

    // Template parts.
    float motionSpeed = 0.5f;                          // swings per second of the body's sway
    engine::Ref<engine::GameObject> mesh;              // the body that sways
    engine::Ref<engine::GameObject> connectionBox;     // the box put on the bank where the cable lands
    engine::Ref<engine::GameObject> vfx;               // the wheel's water effects
    engine::Ref<engine::GameObject> cableOutput;       // where the cable leaves the wheel
    engine::Ref<engine::GameObject> rightRopeOutput, leftRopeOutput;  // where the two ropes leave it

    void Reflect(engine::FieldVisitor& v) override {
        GenericEnergyProducer::Reflect(v);
        v("motionSpeed", motionSpeed);
        v("mesh", mesh);
        v("connectionBox", connectionBox);
        v("vfx", vfx);
        v("cableOutput", cableOutput);
        v("rightRopeOutput", rightRopeOutput);
        v("leftRopeOutput", leftRopeOutput);
    }
};
