// Console commands of the settings: `pref KEY [VALUE]` reads or writes the settings store (a testing aid;
// the player changes settings in the options window). A value keeps the type of the stored one; a new
// key takes an integer when VALUE is a whole number and a float otherwise. Writes are flushed at once.
#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Settings.h"
#include "settings/SettingsRegistration.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;
namespace Settings = engine::Settings;

constexpr const char* kPrefUsage = "pref KEY [VALUE]";

using Kind = Settings::Kind;

std::string Show(const std::string& key) {
    switch (Settings::KindOf(key)) {
        case Kind::Int: return fmt::format("{} = {} (int)", key, Settings::GetInt(key));
        case Kind::Float: return fmt::format("{} = {} (float)", key, Settings::GetFloat(key));
        case Kind::String: return fmt::format("{} = \"{}\" (string)", key, Settings::GetString(key));
        case Kind::Other: return fmt::format("{} holds neither a number nor a text (read as the int {})", key, Settings::GetInt(key));
        case Kind::None: break;
    }
    return fmt::format("{} is not set", key);
}

void Pref(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 2, kPrefUsage);
    const std::string& key = args[0];
    if (key.empty()) throw ConsoleError{fmt::format("pref: the key is empty (usage: {})", kPrefUsage)};
    if (args.size() == 2) {
        const std::string error = Settings::SetFromText(key, args[1]);
        if (!error.empty()) throw ConsoleError{error};
        Settings::Flush();
    }
    ctx.Print(Show(key));
}

}  // namespace

void RegisterSettingsCommands() {
    Console::Register("pref", kPrefUsage,
                      "testing aid: prints a stored setting (its value and type), or stores VALUE under KEY and "
                      "flushes the store; a value keeps the stored type, a new key takes an integer for a whole "
                      "number and a float otherwise (the options read them at the next start)",
                      Pref);
}
