// The loading screen: loads the maps and the game scene and applies the save file.
#pragma once

#include "platform/GameObject.h"

class LoadGame : public engine::Component {
    VI_COMPONENT(LoadGame)
public:
    // True from program start until the first load has finished.
    static bool LoadingGame;

    static void ResetStatics();
};
