#include "maps/LoadGame.h"

#include "platform/Engine.h"

bool LoadGame::LoadingGame = true;

void LoadGame::ResetStatics() { LoadingGame = true; }
VI_STATIC_RESET(LoadGame::ResetStatics);
