// Raw image: a render texture (what a camera rendered into) shown in the element's rectangle.
//
// The desktop backend draws raw images under the rest of the interface, straight from the texture the
// camera rendered this frame (so the cached interface picture does not have to be redrawn every frame):
// a raw image belongs at the back of the lowest canvas, as a full-screen game view does.
#pragma once

#include <memory>

#include "platform/Render.h"
#include "platform/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
    VI_COMPONENT(RawImage)
public:
    std::shared_ptr<RenderTexture> texture;  // null: nothing is drawn (set by code, not content)

    void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
