// Puts a copy of a template under its own object when it wakes, so that a scene can hold instances of
// templates (the electric centrals standing in the game scene). The copy keeps the template's local pose
// under the spawner: place the spawner where the copy should stand.
//
// For a building (a PObject_Base on the copy's root), builtMapIndex is set when given (not 0), and the
// placement component, if any, is marked placed and switched off: the building stands where the scene
// puts it.
#pragma once

#include <string>

#include "platform/GameObject.h"

class TemplateSpawner : public engine::Component {
    VI_COMPONENT(TemplateSpawner)
public:
    std::string templatePath;  // resource path, e.g. "Templates/ElectricCentral"
    int builtMapIndex = 0;     // 0: keep the template's value

    // The copy made at Awake; null before, or when the template is missing (logged).
    engine::GameObject* instance() const { return instance_.Get(); }

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;

private:
    engine::Ref<engine::GameObject> instance_;
};
