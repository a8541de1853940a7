// Hides an element of the screen's frame while a full-size window is open over it (the clock panel would
// cover the window's close button); side panels leave it shown.
//   { "type": "GivesWayToWindows", "target": "./SafeArea/Panel" }
#pragma once

#include "platform/GameObject.h"

class WindowManager;

class GivesWayToWindows : public engine::Component {
    VI_COMPONENT(GivesWayToWindows)
public:
    engine::Ref<engine::GameObject> target;        // what gives way
    engine::Ref<WindowManager> windowManager;     // looked up when unset

    void Reflect(engine::FieldVisitor& v) override;
    void Update() override;
};
