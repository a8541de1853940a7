#include "settings/Palette.h"

namespace {

constexpr glm::vec4 Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

struct Entry {
    std::string_view name;
    glm::vec4 color;
    PaletteShape shape;
};

// Blue against yellow against vermilion, and bluish green against vermilion: pairs that differ in
// lightness as well as hue, so that they stay apart for red-, green- and blue-blind eyes alike.
constexpr Entry kEntries[] = {
    {"placementValid", Hex(0x009E73), PaletteShape::Check},
    {"placementInvalid", Hex(0xD55E00), PaletteShape::Cross},
    {"overload", Hex(0xD55E00), PaletteShape::Warning},
    {"flowFull", Hex(0x0072B2), PaletteShape::Check},
    {"flowPartial", Hex(0xF0E442), PaletteShape::Dashed},
    {"flowNone", Hex(0x9A9A9A), PaletteShape::Dotted},
    {"hint", Hex(0x56B4E9), PaletteShape::Info},
    {"alert", Hex(0xF0E442), PaletteShape::Warning},
    {"error", Hex(0xD55E00), PaletteShape::Cross},
};
static_assert(std::size(kEntries) == static_cast<size_t>(PaletteState::Count));

const Entry& Of(PaletteState state) {
    const auto i = static_cast<size_t>(state);
    return kEntries[i < std::size(kEntries) ? i : 0];
}

}  // namespace

glm::vec4 Palette::Color(PaletteState state) { return Of(state).color; }
PaletteShape Palette::Shape(PaletteState state) { return Of(state).shape; }
std::string_view Palette::Name(PaletteState state) { return Of(state).name; }
