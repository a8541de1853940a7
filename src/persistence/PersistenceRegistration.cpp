/*
 * Hooks persistence into the engine: the game-over component, the resets that return class-wide
 * state to its defaults, and then the console commands and state sections.
 */
#include "persistence/PersistenceRegistration.h"

#include "persistence/CheckGameOver.h"
#include "persistence/OfflineBonus.h"
#include "persistence/SaveGameManager.h"
#include "platform/Content.h"
#include "platform/Engine.h"

void RegisterPersistence() {
    engine::RegisterComponent<CheckGameOver>();
    engine::Engine::RegisterStaticReset(SaveGameManager::ResetStatics);
    engine::Engine::RegisterStaticReset(OfflineBonus::ResetStatics);
    engine::Engine::RegisterStaticReset(CheckGameOver::ResetStatics);
    RegisterPersistenceCommands();
    RegisterPersistenceState();
}
