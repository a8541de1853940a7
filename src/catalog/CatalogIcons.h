// Pictures of catalog records in lists and windows: the record's own icon when its file exists, else a
// glyph of the record's kind drawn by the interface skin on a tile of the kind's colour.
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string_view>

namespace engine {
class Image;
class Sprite;
}  // namespace engine

class SO_Base;

namespace CatalogIcons {

// The record's own picture (its Icon path names an existing file), else null. No error is logged for a
// missing file: the glyph stands in.
std::shared_ptr<const engine::Sprite> Picture(const SO_Base& record);
// The skin glyph of the record's kind ("UI/Skin/Kind/Solar", ...).
std::string_view Glyph(const SO_Base& record);
// The tile colour of the record's kind.
glm::vec4 TileColor(const SO_Base& record);

// Shows the record on an icon image and its tile (either may be null): the picture on a neutral tile,
// or the white glyph on the kind's colour.
void Apply(const SO_Base& record, engine::Image* icon, engine::Image* tile);

}  // namespace CatalogIcons
