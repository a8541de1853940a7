// Images: a sprite (or a plain colour) in the element's rectangle, optionally partly filled.
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Sprites.h"
#include "platform/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
    VI_COMPONENT(Image)
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    friend VI_ENUM_MEMBERS(Type, Simple, Sliced, Tiled, Filled);
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    friend VI_ENUM_MEMBERS(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360);
    // fillOrigin values per method:
    //   Horizontal: 0 left, 1 right.                 Vertical: 0 bottom, 1 top.
    //   Radial90:   the corner the fan turns around: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    //   Radial180:  the edge whose middle the fan turns around: 0 bottom, 1 left, 2 top, 3 right.
    //   Radial360:  the edge the sweep starts from: 0 bottom, 1 right, 2 top, 3 left.
    // Radial fills sweep clockwise from the origin when fillClockwise, else counter-clockwise.

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;  // 0..1 (clamped when used)
    bool fillClockwise = true;
    bool preserveAspect = false;

    // The sprite (null: a plain rectangle of the colour). The path is what content files give; the
    // sprite is loaded from it on first use.
    std::shared_ptr<const Sprite> sprite() const;
    const std::string& spritePath() const { return spritePath_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite);
    void SetSprite(std::string_view resourcePath);

    // The covered part of the rectangle: triangles (three points each) in normalised coordinates of the
    // rectangle (0,0 bottom-left, 1,1 top-right). Simple, sliced and tiled images cover it whole; filled
    // images the fill of fillAmount.
    std::vector<glm::vec2> FillTriangles() const;
    // Whether a normalised point of the rectangle is inside the covered part.
    bool FillContains(glm::vec2 normalized) const;

    // The sprite's size in pixels (the border sum for sliced images), 0 without a sprite.
    float preferredWidth() const override;
    float preferredHeight() const override;
    // Makes the element the sprite's size.
    void SetNativeSize();

    void Reflect(FieldVisitor& v) override;

private:
    std::string spritePath_;
    mutable std::shared_ptr<const Sprite> sprite_;
    mutable bool loaded_ = false;
};

}  // namespace engine
