// The state's save fields: whether saving is allowed, whether the first load is still running, how the
// save file was read, and the game-over window.
#include "core/GameState.h"
#include "maps/LoadGame.h"
#include "persistence/CheckGameOver.h"
#include "persistence/PersistenceRegistration.h"
#include "persistence/SaveGameManager.h"

void RegisterPersistenceState() {
    GameState::RegisterSection("safeToSave", [] { return nlohmann::json(SaveGameManager::SafeToSaveGame); });
    GameState::RegisterSection("loading", [] { return nlohmann::json(LoadGame::LoadingGame); });
    GameState::RegisterSection("saveLoad", [] {
        return nlohmann::json(SaveGameManager::LoadResultName(SaveGameManager::LastLoad()));
    });
    GameState::RegisterSection("gameOver", [] {
        if (!CheckGameOver::windowShown) return nlohmann::json(nullptr);
        return nlohmann::json{{"continueOffered", CheckGameOver::continueOffered},
                              {"reason", CheckGameOver::ReasonName(CheckGameOver::reason)}};
    });
}
