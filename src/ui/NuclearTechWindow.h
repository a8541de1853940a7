// The nuclear plant's Settings tab: the on/off switch (a stop waits for the end of the step), the status
// with its gear, the fuel per step (0 to 64, by -1 and +1), the harbor's stock of nuclear fuel, and the
// temperature gauge from Low to High, its fill turning from blue to red by 0.8; under the dial, what each
// cable carries at that step against the largest transformer unlocked, in the alert colour when it overloads.
#pragma once

#include "ui/FuelBurnerWindow.h"

class NuclearTechnology;
class PObject_Base;

class NuclearTechWindow : public FuelBurnerWindow {
    VI_COMPONENT(NuclearTechWindow)
public:
    static constexpr int kFuel = 3;  // nuclear fuel
    engine::Ref<engine::Image> sliderFill;  // the gauge's fill
    engine::Ref<engine::Text> stepFuelValueText;
    engine::Ref<engine::Text> cableNoteText;  // what a cable carries at the step against the largest transformer
    engine::Ref<engine::Button> addButton, subtractButton;
    engine::Ref<NuclearTechnology> build;

    // The panel opened on a building: shows a nuclear plant's dial, stock and state; any other building is
    // not ours.
    void Initialize(PObject_Base* building);
    // The dial's buttons: the fuel per step by delta, within 0 and 64.
    void Step(int32_t delta);
    // The on/off button: a working plant is asked to stop, a stopped or stopping one switched on.
    void Switch();
    // The gauge as drawn: its fill (the temperature within 0 and 1) and its colour.
    float GaugeShown() const;
    std::string StepShown() const;
    std::string CableNoteShown() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
};
