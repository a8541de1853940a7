#include "persistence/SaveGameManager.h"

#include "platform/Engine.h"

bool SaveGameManager::SafeToSaveGame = false;

void SaveGameManager::ResetStatics() { SafeToSaveGame = false; }
VI_STATIC_RESET(SaveGameManager::ResetStatics);
