// Masks: children are clipped to the element's rectangle, for drawing and for pointer hits (a point
// outside the mask's rectangle hits nothing below it).
//
// Mask uses the graphic on its object as the mask (clipped to its rectangle; showMaskGraphic false hides
// that graphic but keeps it hittable, as the graphic still takes events); RectMask2D clips to the
// rectangle without needing a graphic.
#pragma once

#include "platform/GameObject.h"

namespace engine {

class Mask : public Component {
    VI_COMPONENT(Mask)
public:
    bool showMaskGraphic = true;
    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
};

class RectMask2D : public Component {
    VI_COMPONENT(RectMask2D)
public:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine
