// The steam furnace: a producer that burns the harbor's fuel. The fuel work gives it its behaviour.
#pragma once

#include "energy/GenericEnergyProducer.h"

class FurnaceTechnology : public GenericEnergyProducer {
    VI_COMPONENT(FurnaceTechnology)
public:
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
