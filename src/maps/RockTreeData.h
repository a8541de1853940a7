// The tree and rock clearing controller of a map scene.
#pragma once

#include "platform/GameObject.h"

class RockTreeData : public engine::Component {
    VI_COMPONENT(RockTreeData)
public:
    // Forgets the clearing state of both maps, for a new game. The clearing work fills it in.
    static void RestartStaticVars() {}
    // Keeps which trees and rocks of the current map still stand. The clearing work fills it in.
    void SaveCurrentMapProgress() {}
};
