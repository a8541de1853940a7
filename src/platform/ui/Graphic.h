// Graphics: interface elements that draw (images, texts) and that pointer events can hit.
#pragma once

#include <glm/glm.hpp>

#include "platform/GameObject.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
    VI_COMPONENT(Graphic)
public:
    // The colour set by the game or the content (RGBA display values in [0, 1]).
    glm::vec4 color{1.0f};
    // Whether pointer events hit this graphic (its whole rectangle, whatever its alpha).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // A multiplier applied by selectables' colour tint (white when none); the drawn colour is
    // color × tint × the alpha of the canvas groups above.
    glm::vec4 tint() const { return tint_; }
    void SetTint(glm::vec4 t) { tint_ = t; }
    // The colour to draw: color × tint, alpha times the canvas groups' alpha.
    glm::vec4 DrawColor() const;
    // Asks for a layout of the element (its preferred size changed).
    void SetLayoutDirty();

    // Preferred sizes for layout groups and fitters, in canvas units (0 when the graphic has none).
    virtual float preferredWidth() const { return 0.0f; }
    virtual float preferredHeight() const { return 0.0f; }
    // The preferred size along an axis (0 horizontal, 1 vertical); a height for the given width (texts
    // wrap to it).
    virtual float PreferredSize(int axis, float width) const {
        (void)width;
        return axis == 0 ? preferredWidth() : preferredHeight();
    }

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec4 tint_{1.0f};
};

}  // namespace engine
