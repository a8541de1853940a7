#include "persistence/PersistenceRegistration.h"

#include "persistence/OfflineBonus.h"
#include "persistence/SaveGameManager.h"
#include "platform/Engine.h"

void RegisterPersistence() {
    engine::Engine::RegisterStaticReset(SaveGameManager::ResetStatics);
    engine::Engine::RegisterStaticReset(OfflineBonus::ResetStatics);
}
