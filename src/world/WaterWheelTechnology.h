// The water wheel: a producer that floats on the valley's river. The river work gives it its behaviour.
#pragma once

#include "energy/GenericEnergyProducer.h"

class WaterWheelTechnology : public GenericEnergyProducer {
    VI_COMPONENT(WaterWheelTechnology)
public:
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
