/*
 * Hooks the game core into the engine: its component type, the resets of its static state, console
 * commands and state sections.
 */
#include "core/CoreRegistration.h"

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "platform/Content.h"
#include "platform/Engine.h"

void RegisterCore() {
    engine::RegisterComponent<GameManager>();
    engine::Engine::RegisterStaticReset(GameManager::ResetStatics);
    engine::Engine::RegisterStaticReset(GameManagerClasses::ResetStatics);
    RegisterCoreCommands();
    RegisterCoreState();
}
