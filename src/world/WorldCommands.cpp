// Console commands of the world (testing aids): `time HH:MM` moves the clock, `weather dry|rain|storm`
// forces the weather until the next forecast, `wind SPEED [DIRECTION_DEGREES]` holds the wind until
// `wind auto`; `set river FILL [RESERVOIR]` sets the valley's water, and `valley` shows the valley without
// the helicopter.
#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CoreRegistration.h"
#include "core/GameManager.h"
#include "platform/Console.h"
#include "platform/GameObject.h"
#include "platform/Scenes.h"
#include "world/DayManager.h"
#include "world/RiverController.h"
#include "world/WindControl.h"
#include "world/WorldRegistration.h"

namespace {

using engine::ConsoleError;
namespace Console = engine::Console;

// Each usage text serves both the command's registration and its argument check, so the help and
// the error agree.
constexpr const char* kTimeUsage = "time HH:MM";
constexpr const char* kWeatherUsage = "weather dry|rain|storm";
constexpr const char* kWindUsage = "wind SPEED [DIRECTION_DEGREES] | wind auto";
constexpr const char* kRiverUsage = "set river FILL [RESERVOIR]";
constexpr const char* kValleyUsage = "valley";
constexpr int kIslandScene = 1, kValleyScene = 2;

// Throws instead of returning null, so a command can use the result unchecked and still ends with
// a readable message in a scene without a clock.
DayManager& Clock() {
    DayManager* clock = engine::SceneService<DayManager>::Get();
    if (!clock) throw ConsoleError{"there is no day clock in the loaded scenes"};
    return *clock;
}

// "HH:MM" with HH 0 … 23 and MM 0 … 59 (one or two digits each).
float ParseClock(const std::string& text) {
    const auto colon = text.find(':');
    auto digits = [](const std::string& s) {
        // One or two plain digits keep std::stoi from throwing below, and rule out signs and
        // spaces. In "1:2:3" the part after the first colon is "2:3", which fails here too.
        return !s.empty() && s.size() <= 2 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    // The test for a missing colon comes first, so the two substr calls run only with a real
    // position.
    if (colon == std::string::npos || !digits(text.substr(0, colon)) || !digits(text.substr(colon + 1)))
        throw ConsoleError{fmt::format("a time of day is HH:MM, got '{}'", Console::Shown(text))};
    const int h = std::stoi(text.substr(0, colon));
    const int m = std::stoi(text.substr(colon + 1));
    if (h > 23 || m > 59)
        throw ConsoleError{fmt::format("a time of day runs from 00:00 to 23:59, got '{}'", Console::Shown(text))};
    // Minutes since midnight: "7:05" gives 7 * 60 + 5 = 425, and the largest result is 1439 for
    // "23:59".
    return static_cast<float>(h * 60 + m);
}

void Time(const std::vector<std::string>& args, engine::ConsoleContext&) {
    Console::ExpectArgs(args, 1, 1, kTimeUsage);
    // Parsed before the clock is looked up, so a malformed time is reported as such even where no
    // clock exists.
    const float minutes = ParseClock(args[0]);
    Clock().SetTime(minutes);
}

void Weather(const std::vector<std::string>& args, engine::ConsoleContext&) {
    Console::ExpectArgs(args, 1, 1, kWeatherUsage);
    DayManager::Weather weather;
    if (args[0] == "dry") weather = DayManager::Weather::Dry;
    else if (args[0] == "rain") weather = DayManager::Weather::Rain;
    else if (args[0] == "storm") weather = DayManager::Weather::Storm;
    else throw ConsoleError{fmt::format("unknown weather '{}' (usage: {})", Console::Shown(args[0]), kWeatherUsage)};
    // Reached only with `weather` set, since the last branch above throws.
    Clock().ForceWeather(weather);
}

void Wind(const std::vector<std::string>& args, engine::ConsoleContext&) {
    Console::ExpectArgs(args, 1, 2, kWindUsage);
    if (args[0] == "auto") {
        if (args.size() != 1) throw ConsoleError{fmt::format("usage: {}", kWindUsage)};
        // The hold is lifted even without a WindControl in the scene; the speed and direction then
        // stay as they were until one draws.
        WindControl::held = false;
        if (WindControl* wind = engine::SceneService<WindControl>::Get()) {
            // Redraw also sets the rain flag and restarts the speed timer, so the next Update does
            // not draw a second speed. ChangeWindDirection is static and cannot reach the
            // instance's timer, hence the reset after it.
            wind->Redraw();
            WindControl::ChangeWindDirection();
            wind->timeDirection = 0.0f;
        }
        return;
    }
    const double speed = Console::ParseNumber(args[0], "wind speed");
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(speed >= 0 && speed <= 1000))
        throw ConsoleError{fmt::format("wind speed must be from 0 to 1000 km/h, got '{}'", Console::Shown(args[0]))};
    // Without a second argument the wind keeps the direction it has now.
    glm::vec3 direction = WindControl::windDirection;
    if (args.size() == 2) {
        const double degrees = Console::ParseNumber(args[1], "wind direction");
        if (!std::isfinite(degrees))
            throw ConsoleError{
                fmt::format("wind direction must be a number of degrees, got '{}'", Console::Shown(args[1]))};
        // Reduced as a double before narrowing, so large angles keep their precision: 450 becomes
        // 90. The sign survives, so -90 stays -90, which blows toward -x just as 270 does.
        direction = WindControl::DirectionOfHeading(static_cast<float>(std::fmod(degrees, 360.0)));
    }
    // Set only after both arguments have passed, so a refused command leaves the wind and its hold
    // untouched.
    WindControl::held = true;
    WindControl::windSpeed = static_cast<float>(speed);
    WindControl::windDirection = direction;
}

// The river's fill (0 to 1) and, when given, the reservoir's (0 to 1.1), as a save file would set them.
void SetRiver(const std::vector<std::string>& args) {
    Console::ExpectArgs(args, 1, 2, kRiverUsage);
    auto fill = [](const std::string& text, const char* what, double most) {
        const double v = Console::ParseNumber(text, what);
        if (!(v >= 0.0 && v <= most))
            throw ConsoleError{fmt::format("{} must be from 0 to {}, got '{}'", what, most, Console::Shown(text))};
        return static_cast<float>(v);
    };
    // Starts from the present state, so the outflow, the dam's level and the lock go back to Apply
    // as they were, and so does the reservoir when no second value is given. A bad second value
    // throws before Apply, leaving the river unchanged as well.
    RiverController::SaveState water = RiverController::Current();
    water.currentFill = fill(args[0], "the river's fill", 1.0);
    if (args.size() == 2) water.currentBFill = fill(args[1], "the reservoir's fill", RiverController::kMostReservoir);
    RiverController::Apply(water);
}

// The valley's scene in place of the island's, at once; the map index follows.
void Valley(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    Console::ExpectArgs(args, 0, 0, kValleyUsage);
    // The index alone is not enough: if it names the valley while the scene is not loaded, the
    // command goes on and loads it.
    if (GameManager::CurrentMapIndex == kValleyScene && engine::SceneManager::IsLoaded(kValleyScene)) {
        ctx.Print("the valley is shown already");
        return;
    }
    // Loaded additively beside the island, which is unloaded only once this has succeeded. On
    // failure the island and the map index stay as they were.
    if (!engine::SceneManager::LoadScene(kValleyScene, engine::LoadSceneMode::Additive).IsValid())
        throw ConsoleError{"the valley's scene did not load (see the log)"};
    if (engine::SceneManager::IsLoaded(kIslandScene)) engine::SceneManager::UnloadSceneAsync(kIslandScene);
    GameManager::CurrentMapIndex = kValleyScene;
    ctx.Print("the valley is shown");
}

}  // namespace

void RegisterWorldCommands() {
    // Registered as a value of the shared `set` command, so SetRiver receives only the arguments
    // after `river` and no console context.
    RegisterSetValue("river", kRiverUsage, SetRiver);
    Console::Register("valley", kValleyUsage,
                      "testing aid: shows the valley at once, without the helicopter or the loading screen: its scene "
                      "replaces the island's and the map index becomes 2 (place the view with `camera`)",
                      Valley);
    Console::Register("time", kTimeUsage,
                      "testing aid: moves the day clock to a time of day (00:00 to 23:59) and puts night, fog, light, "
                      "stars and the birds or crickets in the state they have at that hour; no new forecast",
                      Time);
    Console::Register("weather", kWeatherUsage,
                      "testing aid: forces dry weather, a light rain or a storm with thunder from now until the next "
                      "day's forecast at midnight (the rain comes and goes with its usual ramps)",
                      Weather);
    Console::Register("wind", kWindUsage,
                      "testing aid: holds the wind at SPEED km/h (0 to 1000), blowing toward DIRECTION_DEGREES (0 "
                      "toward +z, 90 toward +x) when given, until `wind auto` lets the weather draw it again",
                      Wind);
}
