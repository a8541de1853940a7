// The steam furnace's Settings tab: the on/off switch (a stop waits for the end of the load), the status
// with its gear, and the fuel button cycling coal, oil and natural gas for the next load, beside the
// harbor's stock of the chosen fuel.
#pragma once

#include "ui/FuelBurnerWindow.h"

class FurnaceTechnology;
class PObject_Base;

class SteamTechWindow : public FuelBurnerWindow {
    VI_COMPONENT(SteamTechWindow)
public:
    engine::Ref<engine::Button> changeButton;
    engine::Ref<FurnaceTechnology> build;
    int32_t currentFuel = 0;

    // The panel opened on a building: shows a furnace's fuel and state; any other building is not ours.
    void Initialize(PObject_Base* building);
    // The fuel button: the next of coal, oil and natural gas becomes the furnace's fuel.
    void CycleFuel();
    // The on/off button.
    void Switch();

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
};
