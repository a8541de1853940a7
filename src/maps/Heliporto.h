// The heliport: carries the player between the island and the valley.
#pragma once

#include "energy/PObject_Base.h"

class Heliporto : public PObject_Base {
    VI_COMPONENT(Heliporto)
public:
    engine::Ref<engine::GameObject> helicoptero;  // the helicopter on the pad (template)

    void Reflect(engine::FieldVisitor& v) override {
        PObject_Base::Reflect(v);
        v("helicoptero", helicoptero);
    }
};
