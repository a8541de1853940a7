// Console commands of persistence: `save` (as the application's pause saves).
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>

#include "core/GameManager.h"
#include "persistence/PersistenceRegistration.h"
#include "persistence/SaveGameManager.h"
#include "platform/Console.h"
#include "platform/SceneServices.h"
#include "platform/Settings.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;

// Saves through the loaded scene's GameManager once saving is allowed; each condition that fails
// ends the command with its own error, before anything is written or printed.
void Save(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 0, 0, "save");
    if (!SaveGameManager::SafeToSaveGame)
        throw ConsoleError{"saving is not allowed yet (the game is still loading, or travelling)"};
    GameManager* manager = engine::SceneService<GameManager>::Get();
    if (!manager) throw ConsoleError{"no game scene is loaded"};
    const std::filesystem::path path = SaveGameManager::SavePath();
    // SaveGame returns false on failure, and stopping here keeps the line below from giving the
    // size of an older file as if it were new.
    if (!manager->SaveGame()) throw ConsoleError{"the save failed (the log says why)"};
    std::error_code ec;
    // The overload with an error code does not throw when the size cannot be read, so a save that
    // worked is still reported.
    const auto size = std::filesystem::file_size(path, ec);
    ctx.Print(fmt::format("saved {} bytes to {}", size, path.string()));
}

}  // namespace

void RegisterPersistenceCommands() {
    Console::Register("save", "save",
                      "saves the game as the application's pause does (while saving is allowed) and prints the "
                      "file's size and path",
                      Save);
}
