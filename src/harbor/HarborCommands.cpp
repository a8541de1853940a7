// The harbor's testing aid: `set fuel coal|oil|gas|nuclear UNITS` fills the stock as a delivery would,
// containers included.
#include "core/CoreRegistration.h"
#include "harbor/HarborRegistration.h"
#include "harbor/Porto.h"
#include "platform/Console.h"

#include <fmt/format.h>

#include <limits>

namespace {

constexpr const char* kUsage = "set fuel coal|oil|gas|nuclear UNITS";

// Checks both arguments before it delivers, so a bad one throws with the stock unchanged.
void SetFuel(const std::vector<std::string>& args) {
    namespace Console = engine::Console;
    Console::ExpectArgs(args, 2, 2, kUsage);
    static const char* kinds[Porto::kFuelKinds] = {"coal", "oil", "gas", "nuclear"};
    int kind = -1;
    for (int k = 0; k < Porto::kFuelKinds; ++k)
        if (args[0] == kinds[k]) kind = k;
    if (kind < 0) throw engine::ConsoleError{fmt::format("unknown fuel '{}' (usage: {})", Console::Shown(args[0]), kUsage)};
    const long long units = Console::ParseInteger(args[1], "units");
    // The upper limit keeps stock plus delivery within an int32: with 100 units in stock, at most
    // 2147483547 more are accepted.
    if (units < 1 || units > std::numeric_limits<int32_t>::max() - Porto::storage[kind])
        throw engine::ConsoleError{fmt::format("units must be from 1 to {}, got '{}'",
                                               std::numeric_limits<int32_t>::max() - Porto::storage[kind], Console::Shown(args[1]))};
    // Starts at zero for each kind, so the delivery adds only the fuel that was named.
    Porto::Fuel amounts{};
    amounts[kind] = static_cast<int32_t>(units);
    Porto::Deliver(amounts);
}

}  // namespace

void RegisterHarborCommands() { RegisterSetValue("fuel", kUsage, SetFuel); }
