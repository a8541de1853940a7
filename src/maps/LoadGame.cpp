#include "maps/LoadGame.h"

bool LoadGame::LoadingGame = true;

void LoadGame::ResetStatics() { LoadingGame = true; }
