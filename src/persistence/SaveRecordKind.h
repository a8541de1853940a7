// The kinds of record a building writes after its tag in the buildings section, and what a field list
// names besides its values (SaveFields.h walks the lists).
#pragma once

#include <cstdint>
#include <string>

class SaveSchema;

// Each building class says which of these it writes (PObject_Base::SaveKind).
enum class SaveRecordKind : uint8_t {
    None,        // not a saved building (an item the save cannot hold)
    Base,        // the 28-byte head only (the island's heliport)
    Node,        // a transformer, 45 bytes
    Producer,    // 49 bytes (also the solar panel and the wind turbine)
    Central,     // 49 bytes
    Research,    // 32 bytes
    Dam,         // 58 + n
    Furnace,     // 67 + a + b
    Nuclear,     // 72
    WaterWheel,  // 137 + three polylines
};

namespace SaveFields {

// A value reached through its owner by a pair of functions: get(const Owner&) -> value and
// set(Owner&, value). For state that is not a plain member (a transform's position, a scene setting).
template <class Get, class Set>
struct Computed {
    Get get;
    Set set;
};
template <class Get, class Set>
Computed(Get, Set) -> Computed<Get, Set>;

// Where a count the file does not carry comes from: the game's content.
using CountOf = int (*)(const SaveSchema&);

// What a field accepts beyond its kind (a float or vector must be finite, a bool byte 0 or 1: the kinds
// refuse anything else). Empty: every such value. `refuse` says why a value read is not accepted (empty:
// accepted); the describer then judges the file damaged at that value. `mend` gives the value the game
// takes instead of one it can mend without a change to the game (the value itself when it is fine): the
// describer reports the repair and the reader takes the mended value. The named checks are SaveChecks.h's.
struct Check {
    std::string (*refuse)(double value, const SaveSchema& schema) = nullptr;
    double (*mend)(double value) = nullptr;
};

}  // namespace SaveFields
