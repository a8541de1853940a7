// A tree or a rock that the player can clear from a map. The clearing work gives it its behaviour.
#pragma once

#include <cstdint>

#include "energy/PObject_Base.h"

class RemovableSceneObject : public PObject_Base {
    VI_COMPONENT(RemovableSceneObject)
public:
    enum class SceneObject : int32_t { Tree = 0, Rock = 1 };
    friend VI_ENUM_MEMBERS(SceneObject, Tree, Rock);

    SceneObject SceneObjectType = SceneObject::Tree;  // template value
    bool removing = false;  // being cleared: taps ignore it

    void Reflect(engine::FieldVisitor& v) override {
        PObject_Base::Reflect(v);
        v("SceneObjectType", SceneObjectType);
    }
};
