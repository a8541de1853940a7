// The values a save record accepts, named once for the field lists (SaveFields::Check). Every field
// list's owner picks from these; the describer applies them before anything of a file is used, so that the
// game, the inspector and the fuzz target judge a file alike.
//
// Whatever a field's check, a float or a vector that is not finite and a bool byte other than 0 or 1 are
// refused by their kind: the game never writes them.
//
// Two ways to judge a value out of range:
// - refused: the file is damaged (set aside, the backup tried). For values whose wrong value would change
//   the game (a health, a map, a position, a level, a count), or that only a damaged file holds.
// - mended: the value is put back into its range and the repair is reported. Only where that changes
//   nothing the player could tell: a heading past a full turn, an effect's playback time past the day.
#pragma once

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "persistence/SaveRecordKind.h"

namespace SaveChecks {

// The world's extent, generous: both maps' terrains span 0 to 512 on x and z, the island's sea reaches
// about 1,050 beyond them, and no ground or flight height leaves a few hundred.
inline constexpr double kWorldLow = -2048.0;
inline constexpr double kWorldHigh = 2560.0;
// A technology's upgrade price doubles with each level from at least 2,500: from level 128 on it is no
// finite number, so no game gets there.
inline constexpr int32_t kMostUpgradeLevel = 128;
// An upgrade raises a technology by at most +50 % a level; a factor above 2 is no game's.
inline constexpr double kMostUpgradeFactor = 2.0;
// Cables are numbered one after another from 0; no game lays a billion (and the next number must not wrap).
inline constexpr uint32_t kMostCableNumber = 1u << 30;
// Counters, amounts and ticks of the buildings and the harbor: far above what a game reaches, far below
// where adding to them could overflow.
inline constexpr int32_t kMostCount = 100'000'000;
// Lists of effects, wheel slots and rope points of one building.
inline constexpr int32_t kMostParts = 4096;
// One in-game day lasts 1,440 minutes at 5 minutes a second: 288 seconds.
inline constexpr double kDayMinutes = 1440.0;
inline constexpr double kDaySeconds = 288.0;
// The health of a building that is exploding.
inline constexpr double kExploding = 999.0;

using Refusal = std::string (*)(double value, const SaveSchema& schema);

namespace detail {

inline std::string Outside(const char* what, double v, double low, double high) {
    if (v >= low && v <= high) return {};
    return fmt::format("{} {} is outside {} to {}", what, v, low, high);
}

}  // namespace detail

// Refusals: why the value is not accepted, empty when it is.

inline std::string Health(double v, const SaveSchema&) {
    if ((v >= 0.0 && v <= 100.0) || v == kExploding) return {};
    return fmt::format("health {} is neither in 0 to 100 nor the exploding mark {}", v, kExploding);
}
inline std::string MapIndex(double v, const SaveSchema&) {
    if (v == 1.0 || v == 2.0) return {};
    return fmt::format("map index {} is neither 1 nor 2", v);
}
inline std::string WorldCoordinate(double v, const SaveSchema&) { return detail::Outside("coordinate", v, kWorldLow, kWorldHigh); }
// Totals, stocks, rates and prices: never below 0, and far enough below the largest float that a game
// adding to them for years keeps a number it can write.
inline constexpr double kMostQuantity = 1e30;
inline std::string NotNegative(double v, const SaveSchema&) { return detail::Outside("value", v, 0.0, kMostQuantity); }
// Money and research points: below 0 only through a debt.
inline std::string Money(double v, const SaveSchema&) { return detail::Outside("amount", v, -kMostQuantity, kMostQuantity); }
// A connector plug's size against its template's.
inline std::string PlugScale(double v, const SaveSchema&) {
    if (v > 0.0 && v <= 100.0) return {};
    return fmt::format("plug scale {} is outside 0 (excluded) to 100", v);
}
inline std::string Fraction(double v, const SaveSchema&) { return detail::Outside("fraction", v, 0.0, 1.0); }
inline std::string UpgradeLevel(double v, const SaveSchema&) { return detail::Outside("upgrade level", v, 0, kMostUpgradeLevel); }
inline std::string UpgradeFactor(double v, const SaveSchema&) { return detail::Outside("upgrade factor", v, 0, kMostUpgradeFactor); }
inline std::string CableNumber(double v, const SaveSchema&) { return detail::Outside("cable number", v, 0, kMostCableNumber); }
inline std::string Count(double v, const SaveSchema&) { return detail::Outside("count", v, 0, kMostCount); }
// A count, or -1 for none.
inline std::string CountOrNone(double v, const SaveSchema&) { return detail::Outside("count", v, -1, kMostCount); }
inline std::string Amount(double v, const SaveSchema&) { return detail::Outside("amount", v, -kMostCount, kMostCount); }
inline std::string Parts(double v, const SaveSchema&) { return detail::Outside("count of parts", v, 0, kMostParts); }
// Ticks a nuclear fuel unit lasts: at least one.
inline std::string TicksPerUnit(double v, const SaveSchema&) { return detail::Outside("ticks per fuel unit", v, 1, kMostCount); }
// A nuclear plant's temperature: 1 is the top of its gauge; it starts at 0, never cools below its lowest
// ceiling and explodes at 1.5 (a last step of 64 units passes that by 0.0128).
inline std::string Temperature(double v, const SaveSchema&) { return detail::Outside("temperature", v, 0.0, 1.6); }
inline std::string FuelKind(double v, const SaveSchema&) { return detail::Outside("fuel kind", v, 0, 3); }
// What a furnace burns: coal, oil or natural gas (its tables have no ticks for nuclear fuel).
inline std::string BurntFuelKind(double v, const SaveSchema&) { return detail::Outside("furnace fuel kind", v, 0, 2); }
// Fuel units a nuclear step takes.
inline std::string FuelPerStep(double v, const SaveSchema&) { return detail::Outside("fuel per step", v, 0, 64); }
inline std::string FuelKindOrNone(double v, const SaveSchema&) { return detail::Outside("fuel kind", v, -1, 3); }
inline std::string HarborLevel(double v, const SaveSchema&) { return detail::Outside("harbor level", v, 1, 3); }
// Rain: start hour -1 (none) to 23, duration -1 (none) to a whole day; lightning and strikes per hour.
inline std::string RainHour(double v, const SaveSchema&) { return detail::Outside("rain start hour", v, -1, 23); }
inline std::string RainHours(double v, const SaveSchema&) { return detail::Outside("rain duration", v, -1, 24); }
inline std::string Lightning(double v, const SaveSchema&) { return detail::Outside("lightning per hour", v, 0, 15); }
inline std::string Strikes(double v, const SaveSchema&) { return detail::Outside("strikes per two hours", v, 0, 2); }
// A dam level: -2 bursting, -1 none, up to the river's highest.
inline std::string DamLevel(double v, const SaveSchema&) { return detail::Outside("dam level", v, -2, 16); }
// A clearing slot's object: -1 for a free slot, else a tree's or a rock's position in the map's list.
inline std::string ClearingIndex(double v, const SaveSchema&) { return detail::Outside("clearing index", v, -1, kMostCount); }
// Seconds left or taken: -5 marks "not loading", -1 "not set".
inline std::string Seconds(double v, const SaveSchema&) { return detail::Outside("time", v, -5.0, 1e9); }
// A path position: -1 for none.
inline std::string PathIndex(double v, const SaveSchema&) { return detail::Outside("path index", v, -1, kMostCount); }

// Mendings: the value the game takes instead (the value itself when it is in range).

// A heading: any number of whole turns is the same heading.
inline double Angle(double v) {
    if (v >= -360.0 && v <= 360.0) return v;
    const double r = std::fmod(v, 360.0);
    return r < 0.0 ? r + 360.0 : r;
}
// A clock time in minutes after midnight.
inline double DayMinutes(double v) { return v < 0.0 ? 0.0 : v >= kDayMinutes ? 1439.99 : v; }
// An effect's playback time: past the day it shows as it does at the day's end.
inline double PlaybackSeconds(double v) { return v < 0.0 ? 0.0 : v > kDaySeconds ? kDaySeconds : v; }
// A light, fog or overlay strength.
inline double Unit(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }
inline double Intensity(double v) { return v < 0.0 ? 0.0 : v > 8.0 ? 8.0 : v; }

}  // namespace SaveChecks
