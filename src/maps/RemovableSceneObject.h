// A tree or a rock that the player can clear from a map. The clearing work gives it its behaviour.
#pragma once

#include "energy/PObject_Base.h"

class RemovableSceneObject : public PObject_Base {
    VI_COMPONENT(RemovableSceneObject)
public:
    bool removing = false;  // being cleared: taps ignore it
};
