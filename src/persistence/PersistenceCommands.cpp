// Console commands of persistence: `save` (as the application's pause saves) and `pref` (the stored
// settings).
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
#include "platform/Settings.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;

void Save(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 0, 0, "save");
    if (!SaveGameManager::SafeToSaveGame)
        throw ConsoleError{"saving is not allowed yet (the game is still loading, or travelling)"};
    GameManager* manager = engine::FindObjectOfType<GameManager>(true);
    if (!manager) throw ConsoleError{"no game scene is loaded"};
    const std::filesystem::path path = SaveGameManager::SavePath();
    if (!manager->SaveGame()) throw ConsoleError{"the save failed (the log says why)"};
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    ctx.Print(fmt::format("saved {} bytes to {}", size, path.string()));
}

// The stored value as JSON: an int, a float or a string (the store keeps the type it was given).
nlohmann::json Stored(const std::string& key) {
    if (!engine::Settings::HasKey(key)) return nullptr;
    const int i = engine::Settings::GetInt(key, INT_MIN);
    if (i != INT_MIN || engine::Settings::GetInt(key, 0) == INT_MIN) return i;
    const float f = engine::Settings::GetFloat(key, NAN);
    if (!std::isnan(f)) return f;
    return engine::Settings::GetString(key);
}

void Pref(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 2, "pref KEY [VALUE]");
    const std::string& key = args[0];
    if (args.size() == 2) {
        const std::string& value = args[1];
        long long n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec == std::errc() && end == value.data() + value.size() && n >= INT_MIN && n <= INT_MAX) {
            engine::Settings::SetInt(key, static_cast<int>(n));
        } else if (value.find_first_of(".eE") != std::string::npos && value.find_first_not_of("0123456789+-.eE") == std::string::npos) {
            engine::Settings::SetFloat(key, static_cast<float>(Console::ParseNumber(value, "VALUE")));
        } else {
            engine::Settings::SetString(key, value);
        }
        engine::Settings::Flush();
    }
    ctx.Print(fmt::format("{} = {}", key, Stored(key).dump()));
}

}  // namespace

void RegisterPersistenceCommands() {
    Console::Register("save", "save",
                      "saves the game as the application's pause does (while saving is allowed) and prints the "
                      "file's size and path",
                      Save);
    Console::Register("pref", "pref KEY [VALUE]",
                      "prints a stored setting as JSON (null when not set), or stores VALUE first (an integer, a "
                      "number with a point, else text) and writes the settings file at once",
                      Pref);
}
