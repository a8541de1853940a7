// The steam furnace: a producer that burns the harbor's fuel. The fuel work gives it its behaviour; its
// save record is the producer's, then the fuel kind and tick, the on/off flags and its effects playing.
#pragma once

#include "energy/GenericEnergyProducer.h"

class FurnaceTechnology : public GenericEnergyProducer {
    VI_COMPONENT(FurnaceTechnology)
public:
    int32_t fuelType = 0;  // a fuel kind of the harbor
    int32_t fuelTick = 0;
    bool isOn = false;
    bool forceOff = false;

    std::vector<uint8_t> GetDataToSave() override;
    int LoadSavedData(const std::vector<uint8_t>& data, int index) override;
    // Updated every frame until the fuel work, which will drive it, says what it reacts to.
    FurnaceTechnology() { SetUpdateMode(engine::UpdateMode::EveryFrame); }

    // Template parts.
    engine::Ref<engine::GameObject> vfx_blueFire;    // blue flames, shown while burning natural gas
    engine::Ref<engine::GameObject> vfx_whiteSmoke;  // smoke, shown while switched on

    void Reflect(engine::FieldVisitor& v) override {
        GenericEnergyProducer::Reflect(v);
        v("vfx_blueFire", vfx_blueFire);
        v("vfx_whiteSmoke", vfx_whiteSmoke);
    }
};
