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
#include "persistence/SaveSlot.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scenes.h"
#include "settings/SettingsRegistration.h"
#include "ui/UiRegistration.h"
#include "world/WorldRegistration.h"

namespace {

constexpr int kLoadingScene = 0;

// Every building, the build menu and the save file depend on the catalog: a game with a broken record
// would misbehave in ways far from the cause, so it does not start at all.
bool LoadCatalog() {
    if (Catalog::Load()) return true;  // a failed load has logged each broken file
    const auto& errors = Catalog::LoadErrors();
    engine::Log::Error("the game cannot start: {} catalog file{} under {}/Catalog {} broken (see above)", errors.size(),
                       errors.size() == 1 ? "" : "s", engine::Resources::Root(), errors.size() == 1 ? "is" : "are");
    return false;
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
    // The loading screen takes it from here: three seconds later it loads map 1 and the game scene on top,
    // applies the save file and lets the economy run (LoadGame).
    GameManager::CurrentMapIndex = -1;
    const engine::Scene loading = engine::SceneManager::LoadScene(kLoadingScene, engine::LoadSceneMode::Additive);
    return loading.IsValid();  // the scene manager has logged why not
}

bool GameLoading() { return LoadGame::LoadingGame; }

std::optional<std::string> QuitGame() {
    SaveSlot::ForgetLastSave();
    engine::Engine::SendApplicationQuit();
    return SaveSlot::LastSaveFailure();
}
