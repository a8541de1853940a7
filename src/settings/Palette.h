// The colours of the game's states, in one place, so that the player's colour-vision setting reaches
// every feature. The palette is told apart by the common colour-vision deficiencies (protanopia,
// deuteranopia, tritanopia) within each group of states shown side by side; the player's "shapes and
// patterns" option adds a shape to every state as well (Palette::UsePatterns), for those who still
// cannot rely on colour.
//
// Features read their colours here instead of writing their own:
//   placement:      PlacementValid / PlacementInvalid (the building's tint and the no-build areas);
//   energy nodes:   Overload (the overload sign), FlowFull / FlowPartial / FlowNone (cables and ports);
//   notifications:  Hint / Alert / Error (banner outline and icon tint).
#pragma once

#include <glm/glm.hpp>

#include <string_view>

enum class PaletteState {
    PlacementValid = 0,
    PlacementInvalid = 1,
    Overload = 2,
    FlowFull = 3,
    FlowPartial = 4,
    FlowNone = 5,
    Hint = 6,
    Alert = 7,
    Error = 8,
    Count = 9,
};

// A shape to draw beside (or over) a state's colour when patterns are on.
enum class PaletteShape {
    Check = 0,    // a tick: valid, all delivered
    Cross = 1,    // a cross: refused, error
    Warning = 2,  // a triangle with "!": overload, alert
    Info = 3,     // an "i": hint
    Dashed = 4,   // a dashed line: partly delivered
    Dotted = 5,   // a dotted line: nothing delivered
};

class Palette {
public:
    static constexpr std::string_view kPatternsKey = "Palette_Patterns";  // int 0/1 in the settings store

    // The colour of a state (RGBA display values).
    static glm::vec4 Color(PaletteState state);
    // The shape of a state.
    static PaletteShape Shape(PaletteState state);
    // Whether features draw each state's shape as well as its colour (the player's option).
    static bool UsePatterns() { return patterns; }
    static void SetPatterns(bool on) { patterns = on; }
    // The state's name in the state JSON and messages ("placementValid", ...).
    static std::string_view Name(PaletteState state);

    static void ResetStatics() { patterns = false; }

private:
    static inline bool patterns = false;
};
