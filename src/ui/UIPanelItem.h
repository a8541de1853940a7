// The building panel: one panel object reused for every tapped building, with the building's icon, name,
// description, its tabs and the home actions. Until the panel is filled, it only remembers the building
// it was given.
#pragma once

#include "platform/GameObject.h"

class PObject_Base;

class UIPanelItem : public engine::Component {
    VI_COMPONENT(UIPanelItem)
public:
    engine::Ref<PObject_Base> instance;  // the building shown

    void Reflect(engine::FieldVisitor& v) override { Component::Reflect(v); }
};
