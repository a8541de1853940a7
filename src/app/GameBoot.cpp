#include "app/GameBoot.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogRegistration.h"
#include "core/CoreRegistration.h"
#include "core/GameManager.h"
#include "energy/EnergyRegistration.h"
#include "harbor/HarborRegistration.h"
#include "input/InputRegistration.h"
#include "maps/LoadGame.h"
#include "maps/MapsRegistration.h"
#include "persistence/PersistenceRegistration.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scenes.h"
#include "settings/SettingsRegistration.h"
#include "ui/UiRegistration.h"
#include "world/WorldRegistration.h"

namespace {

constexpr int kIslandScene = 1;
constexpr int kGameScene = 3;

// Every building, the build menu and the save file depend on the catalog: a game with a broken record
// would misbehave in ways far from the cause, so it does not start at all.
bool LoadCatalog() {
    if (Catalog::Load()) return true;  // a failed load has logged each broken file
    const auto& errors = Catalog::LoadErrors();
    engine::Log::Error("the game cannot start: {} catalog file{} under {}/Catalog {} broken (see above)", errors.size(),
                       errors.size() == 1 ? "" : "s", engine::Resources::Root(), errors.size() == 1 ? "is" : "are");
    return false;
}

// Until the loading screen exists, start-up loads the island, then the game scene on top of it. The game
// scene becomes the active one: what the game creates later (bought buildings) belongs to it, and it stays
// loaded when map travel swaps the map scene.
bool LoadStartScenes() {
    GameManager::CurrentMapIndex = kIslandScene;
    const engine::Scene island = engine::SceneManager::LoadScene(kIslandScene, engine::LoadSceneMode::Additive);
    if (!island.IsValid()) return false;  // the scene manager has logged why
    const engine::Scene game = engine::SceneManager::LoadScene(kGameScene, engine::LoadSceneMode::Additive);
    if (!game.IsValid()) return false;
    engine::SceneManager::SetActiveScene(game);
    return true;
}

}  // namespace

void RegisterGame() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Lower subsystems first: a later one may build on what an earlier one registered.
    RegisterCore();
    RegisterCatalog();
    RegisterEnergy();
    RegisterHarbor();
    RegisterPersistence();
    RegisterWorld();
    RegisterMaps();
    RegisterInput();
    RegisterUi();
    RegisterSettings();
}

bool BootGame() {
    RegisterGame();
    if (!LoadCatalog()) return false;
    if (!LoadStartScenes()) return false;
    // The loading screen will clear this once it has applied the save file; until it exists, start-up does
    // (the tick waits while it is set). Saving stays off: no save file was read, so none may be written.
    LoadGame::LoadingGame = false;
    return true;
}
