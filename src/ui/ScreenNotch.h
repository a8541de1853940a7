// Keeps a panel inside the display's safe area (clear of notches and rounded corners): its anchors follow
// the safe area in screen fractions, checked at creation and every frame.
#pragma once

#include "platform/GameObject.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"

class ScreenNotch : public engine::Component {
    VI_COMPONENT(ScreenNotch)
public:
    engine::Ref<engine::RectTransform> Panel;  // its own rectangle
    engine::Rect LastSafeArea;                 // pixels; all zero until the first application

    // The display's safe area in pixels (bottom-left origin).
    static engine::Rect GetSafeArea();

    void Awake() override;
    void Update() override;

private:
    void Refresh();
    void ApplySafeArea(engine::Rect area);
};
