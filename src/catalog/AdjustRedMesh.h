// A red no-build area shown while a building is being placed.
#pragma once

#include "platform/GameObject.h"

class AdjustRedMesh : public engine::Component {
    VI_COMPONENT(AdjustRedMesh)
public:
    bool notFieldLimiter = false;  // never switched on or off with the other red areas

    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v("notFieldLimiter", notFieldLimiter);
    }
};
