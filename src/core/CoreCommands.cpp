// Console commands of the game core: `state` and the `set` testing aids, and `active PATH 0|1`, which
// shows or hides one object by its scene path (a testing aid for looking at template parts, such as
// the harbor's level models).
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
#include "platform/GameObject.h"
#include "settings/Localisation.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;

constexpr const char* kActiveUsage = "active PATH 0|1";

void Active(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 2, 2, kActiveUsage);
    // Tested before the lookup, so a word such as "true" or "2" is refused and no object changes.
    if (args[1] != "0" && args[1] != "1") throw ConsoleError{fmt::format("give 0 or 1, got '{}'", args[1])};
    // Hidden objects too: the first name among the scene roots, the rest of the path below it.
    const std::string& path = args[0];
    const size_t slash = path.find('/');
    // Without a slash, find gives npos and substr(0, npos) is the whole path, so "Harbor" is
    // looked for as a root itself. "Harbor/Level2" splits into the root "Harbor" and the rest
    // "Level2".
    const std::string_view root = std::string_view(path).substr(0, slash);
    engine::GameObject* go = nullptr;
    for (engine::GameObject* r : engine::AllRootObjects()) {
        if (r->name() != root) continue;
        if (slash == std::string::npos) go = r;
        else if (engine::Transform* t = r->transform().Find(std::string_view(path).substr(slash + 1))) go = t->gameObject();
        // Several roots may share a name, so one that lacks the rest of the path does not end the
        // search; the first root that has it wins.
        if (go) break;
    }
    if (!go) throw ConsoleError{fmt::format("no object at '{}'", args[0])};
    go->SetActive(args[1] == "1");
    ctx.Print(fmt::format("{} {}", go->transform().Path(), args[1] == "1" ? "shown" : "hidden"));
}

constexpr const char* kSetUsage = "set money X | set research X | set level N | set language 10|28|34 | set fuel coal|oil|gas|nuclear UNITS | set river FILL [RESERVOIR]";

// Up to the largest float: the save file keeps the counters as 32-bit floats.
double ParseAmount(const std::string& text, std::string_view what) {
    const double value = Console::ParseNumber(text, what);
    if (value < 0) throw ConsoleError{fmt::format("{} must be 0 or more, got '{}'", what, Console::Shown(text))};
    // The limit itself, about 3.4e38, still passes. The counters are doubles and would take more
    // without complaint, so the bound has to be checked here.
    if (value > std::numeric_limits<float>::max())
        throw ConsoleError{fmt::format("{} is too large, got '{}'", what, Console::Shown(text))};
    return value;
}

void State(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 0, 0, "state");
    // Invalid UTF-8 in a text becomes U+FFFD rather than failing the dump.
    ctx.Print(GameState::Build().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

struct SetValue {
    std::string name, usage;
    std::function<void(const std::vector<std::string>&)> handler;
};
// A static inside the function is built on first use, so RegisterSetValue works no matter which
// file's start-up code calls it first.
std::vector<SetValue>& SetValues() {
    static std::vector<SetValue> values;
    return values;
}

// Testing aids: they write the class-wide state directly, as a save file would.
void Set(const std::vector<std::string>& args, engine::ConsoleContext&) {
    // Registered values come before the word count is checked, because their handlers may take
    // another number of words than the built-in ones. It also means that a value registered as
    // "money" would take the place of the built-in branch below.
    for (const SetValue& v : SetValues())
        if (!args.empty() && args[0] == v.name) {
            // The handler gets the words after the name and has to check their number itself: `set
            // fuel coal 500` passes {"coal", "500"}, and a bare `set fuel` passes an empty list.
            v.handler(std::vector<std::string>(args.begin() + 1, args.end()));
            return;
        }
    // An empty command matches nothing above and ends up here; the check for exactly two words is
    // what makes args[0] and args[1] valid below.
    Console::ExpectArgs(args, 2, 2, kSetUsage);
    const std::string& what = args[0];
    const std::string& value = args[1];
    if (what == "money") {
        GameManager::Money = ParseAmount(value, "money");
    } else if (what == "research") {
        // Only the balance changes; totalResearch keeps its value. The text on screen follows at
        // the next GameManager::Update.
        GameManager::Research = ParseAmount(value, "research");
    } else if (what == "level") {
        const long long level = Console::ParseInteger(value, "level");
        // Compared while still a long long: 2147483648 would not fit the int32_t that Level is, so
        // the range has to be settled before the cast.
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
        // Reached only with two words, such as `set foo 1`; an unknown name with another number of
        // words already failed the count check.
        throw ConsoleError{fmt::format("unknown value '{}' (usage: {})", Console::Shown(what), kSetUsage)};
    }
}

}  // namespace

// Names are unique: registering one again replaces its usage and handler in place, so Set, which
// stops at the first match, runs the latest handler.
void RegisterSetValue(std::string name, std::string usage, std::function<void(const std::vector<std::string>&)> handler) {
    for (SetValue& v : SetValues())
        if (v.name == name) {
            v = {std::move(name), std::move(usage), std::move(handler)};
            return;
        }
    SetValues().push_back({std::move(name), std::move(usage), std::move(handler)});
}

void RegisterCoreCommands() {
    Console::Register("state", "state",
                      "prints the game state as one line of JSON: money, research, level, map, time and frame, the "
                      "buildings (with the index that link, destroy and the others take) and the notifications",
                      State);
    Console::Register("set", kSetUsage,
                      "testing aid: sets the money or the research points (0 or more), the unlock level (a catalog "
                      "record unlocks once it reaches the record's UnlockLevel) or the language (10 English, 28 "
                      "Portuguese, 34 Spanish), the fuel stock or the valley's river and reservoir fills directly, as a save "
                      "file would",
                      Set);
    Console::Register("active", kActiveUsage,
                      "testing aid: shows (1) or hides (0) the object at a scene path, hidden ones included, to "
                      "look at parts of a template such as a harbor level",
                      Active);
}
