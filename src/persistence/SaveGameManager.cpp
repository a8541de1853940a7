#include "persistence/SaveGameManager.h"

bool SaveGameManager::SafeToSaveGame = false;

void SaveGameManager::ResetStatics() { SafeToSaveGame = false; }
