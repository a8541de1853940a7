// The interface's own pictures, drawn in code: rounded panels and outlines (nine-sliced, so they stretch
// to any size with round corners), a disc, the notification icons and the menu glyphs.
//
// They live in the sprite store under "UI/Skin/..." paths, so content names them like any sprite
// ("sprite": "UI/Skin/Panel", "type": 1 for sliced). A UiSkin component on the root of an interface tree
// registers them when it wakes (before anything is drawn or laid out); Register() does the same from code.
// Registration is repeated after an engine reset, which empties the sprite store.
#pragma once

#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/ui/Image.h"

namespace UiSkinPaths {
inline constexpr std::string_view Panel = "UI/Skin/Panel";      // filled rounded rectangle, sliced
inline constexpr std::string_view Outline = "UI/Skin/Outline";  // rounded ring of the same shape, sliced
inline constexpr std::string_view Circle = "UI/Skin/Circle";
inline constexpr std::string_view Hint = "UI/Skin/Hint";    // "i"
inline constexpr std::string_view Alert = "UI/Skin/Alert";  // "!"
inline constexpr std::string_view Error = "UI/Skin/Error";  // a bold cross
inline constexpr std::string_view Close = "UI/Skin/Close";  // a thin cross
inline constexpr std::string_view Menu = "UI/Skin/Menu";    // three bars (looks the same after a half turn)
inline constexpr std::string_view Build = "UI/Skin/Build";        // a house
inline constexpr std::string_view Upgrades = "UI/Skin/Upgrades";  // an arrow up
inline constexpr std::string_view Research = "UI/Skin/Research";  // a bulb
inline constexpr std::string_view Overview = "UI/Skin/Overview";  // a bar chart
inline constexpr std::string_view Options = "UI/Skin/Options";    // a gear
inline constexpr std::string_view Rotate = "UI/Skin/Rotate";      // a circling arrow (the camera turns)
inline constexpr std::string_view Move = "UI/Skin/Move";          // arrows to four sides (the camera pans)
inline constexpr std::string_view Lock = "UI/Skin/Lock";          // a padlock
inline constexpr std::string_view Coin = "UI/Skin/Coin";          // a coin with a rim
// Kinds of catalog record, drawn on a coloured tile where a record has no picture of its own.
inline constexpr std::string_view KindSolar = "UI/Skin/Kind/Solar";              // a sun
inline constexpr std::string_view KindEolic = "UI/Skin/Kind/Eolic";              // a three-bladed rotor on a mast
inline constexpr std::string_view KindTransformator = "UI/Skin/Kind/Transformator";  // a lightning bolt
inline constexpr std::string_view KindElectricCentral = "UI/Skin/Kind/ElectricCentral";  // a factory
inline constexpr std::string_view KindResearchCenter = "UI/Skin/Kind/ResearchCenter";    // a flask
inline constexpr std::string_view KindWaterWheel = "UI/Skin/Kind/WaterWheel";    // a spoked wheel
inline constexpr std::string_view KindSteam = "UI/Skin/Kind/Steam";              // a flame
inline constexpr std::string_view KindNuclear = "UI/Skin/Kind/Nuclear";          // an atom
inline constexpr std::string_view KindDam = "UI/Skin/Kind/Dam";                  // a wall holding waves
inline constexpr std::string_view KindHarbor = "UI/Skin/Kind/Harbor";            // an anchor
inline constexpr std::string_view KindHeliport = "UI/Skin/Kind/Heliport";        // an H in a ring
inline constexpr std::string_view KindClock = "UI/Skin/Kind/Clock";              // a clock face
inline constexpr std::string_view In = "UI/Skin/In";              // an arrow down into a bar (an input)
inline constexpr std::string_view Out = "UI/Skin/Out";            // an arrow up out of a bar (an output)
inline constexpr std::string_view Bolt = "UI/Skin/Bolt";          // a lightning bolt (electricity)
inline constexpr std::string_view Repair = "UI/Skin/Repair";      // a wrench
inline constexpr std::string_view Destroy = "UI/Skin/Destroy";    // a bin
inline constexpr std::string_view Plane = "UI/Skin/Plane";        // a helicopter's rotor and body
inline constexpr std::string_view Wind = "UI/Skin/Wind";          // three gusts
inline constexpr std::string_view Wheel = "UI/Skin/Wheel";        // a water wheel
inline constexpr std::string_view Plus = "UI/Skin/Plus";          // a plus
inline constexpr std::string_view Land = "UI/Skin/Land";          // a fence of three posts and two rails
inline constexpr std::string_view Container = "UI/Skin/Container";  // two stacked shipping containers (the stock)
}  // namespace UiSkinPaths

class UiSkin : public engine::Component {
    VI_COMPONENT(UiSkin)
public:
    // Puts every skin sprite in the sprite store (once per engine life; later calls do nothing).
    static void Register();
    // The sprite store is emptied by an engine reset: the next Register draws them again.
    static void ResetStatics();
    // Every skin path, for tools and tests.
    static std::vector<std::string_view> Paths();

    void Awake() override { Register(); }
};

