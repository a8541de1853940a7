// The heliport: carries the player between the island and the valley.
#pragma once

#include "energy/PObject_Base.h"

class Heliporto : public PObject_Base {
    VI_COMPONENT(Heliporto)
public:
    // The island's heliport is saved with the head of a building record; the valley's is part of its scene.
    SaveRecordKind SaveKind() const override { return builtMapIndex == 1 ? SaveRecordKind::Base : SaveRecordKind::None; }
    engine::Ref<engine::GameObject> helicoptero;  // the helicopter on the pad (template)

    void Reflect(engine::FieldVisitor& v) override {
        PObject_Base::Reflect(v);
        v("helicoptero", helicoptero);
    }
};
