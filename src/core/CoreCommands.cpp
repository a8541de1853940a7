// Console commands of the game core: `state` and the `set` testing aids.
#include "core/CoreRegistration.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "core/GameState.h"
#include "platform/Console.h"
#include "settings/Localisation.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;

constexpr const char* kSetUsage = "set money X | set research X | set level N | set language 10|28|34";

float ParseAmount(const std::string& text, std::string_view what) {
    const double value = Console::ParseNumber(text, what);
    if (value < 0) throw ConsoleError{fmt::format("{} must be 0 or more, got '{}'", what, Console::Shown(text))};
    if (value > std::numeric_limits<float>::max())
        throw ConsoleError{fmt::format("{} is too large, got '{}'", what, Console::Shown(text))};
    return static_cast<float>(value);
}

void State(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 0, 0, "state");
    // Invalid UTF-8 in a text becomes U+FFFD rather than failing the dump.
    ctx.Print(GameState::Build().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Testing aids: they write the class-wide state directly, as a save file would.
void Set(const std::vector<std::string>& args, engine::ConsoleContext&) {
    Console::ExpectArgs(args, 2, 2, kSetUsage);
    const std::string& what = args[0];
    const std::string& value = args[1];
    if (what == "money") {
        GameManager::Money = ParseAmount(value, "money");
    } else if (what == "research") {
        GameManager::Research = ParseAmount(value, "research");
    } else if (what == "level") {
        const long long level = Console::ParseInteger(value, "level");
        if (level < 0 || level > std::numeric_limits<int32_t>::max())
            throw ConsoleError{fmt::format("level must be from 0 to {}, got '{}'",
                                           std::numeric_limits<int32_t>::max(), Console::Shown(value))};
        GameManager::Level = static_cast<int32_t>(level);
        GameManagerClasses::UpdateUI_Data();  // the build menu's locks follow the level
    } else if (what == "language") {
        const long long code = Console::ParseInteger(value, "language");
        if (code != Localisation::English && code != Localisation::Portuguese && code != Localisation::Spanish)
            throw ConsoleError{fmt::format("language must be 10 (English), 28 (Portuguese) or 34 (Spanish), got '{}'", Console::Shown(value))};
        Localisation::SetLanguage(static_cast<int>(code));
    } else {
        throw ConsoleError{fmt::format("unknown value '{}' (usage: {})", Console::Shown(what), kSetUsage)};
    }
}

}  // namespace

void RegisterCoreCommands() {
    Console::Register("state", "state",
                      "prints the game state as one line of JSON: money, research, level, map, time and frame, the "
                      "buildings (with the index that link, destroy and the others take) and the notifications",
                      State);
    Console::Register("set", kSetUsage,
                      "testing aid: sets the money or the research points (0 or more), the unlock level (a catalog "
                      "record unlocks once it reaches the record's UnlockLevel) or the language (10 English, 28 "
                      "Portuguese, 34 Spanish) directly, as a save file would",
                      Set);
}
