/*
 * Connects the settings panel to one nuclear plant, whose own fields hold all the state.
 * Initialize binds the plant, Step and Switch write to it, and Update copies it back into the
 * gauge, status and cable note. Each of these does nothing while no plant is bound.
 */
#include "ui/NuclearTechWindow.h"

#include <algorithm>
#include <string>

#include "core/GameManagerClasses.h"
#include "harbor/NuclearTechnology.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/Palette.h"

void NuclearTechWindow::Reflect(engine::FieldVisitor& v) {
    FuelBurnerWindow::Reflect(v);
    v("sliderFill", sliderFill);
    v("stepFuelValueText", stepFuelValueText);
    v("cableNoteText", cableNoteText);
    v("addButton", addButton);
    v("subtractButton", subtractButton);
}

void NuclearTechWindow::Awake() {
    const auto bind = [](const engine::Ref<engine::Button>& ref, std::function<void()> action) {
        // Assigning a one-element list replaces earlier handlers, so one click makes one step.
        if (engine::Button* b = ref.Get()) b->onClick = {std::move(action)};
    };
    bind(addButton, [this] { Step(+1); });
    bind(subtractButton, [this] { Step(-1); });
    BindSwitch([this] { Switch(); });
}

void NuclearTechWindow::Initialize(PObject_Base* building) {
    // The cast gives null for another kind of building. Storing it before the check drops the
    // previous plant, so the buttons can't go on changing it.
    build = dynamic_cast<NuclearTechnology*>(building);
    if (!build) return;
    // A zero step fills in the dial's number without playing the click sound.
    Step(0);
    Update();
}

void NuclearTechWindow::Step(int32_t delta) {
    NuclearTechnology* plant = build.Get();
    if (!plant) return;
    if (delta != 0) GameManagerClasses::PlayButtonSound();
    plant->SetFuelAmount(plant->targetFuelAmount + delta);
    // Read back after the call, so the text shows the amount the plant kept rather than the one
    // requested.
    if (engine::Text* t = stepFuelValueText.Get()) t->SetText(std::to_string(plant->targetFuelAmount));
}

void NuclearTechWindow::Switch() {
    NuclearTechnology* plant = build.Get();
    if (!plant) return;
    // Passes false only when isOn is set and forceOff is clear; a plant with forceOff set gets
    // true even if isOn still holds.
    plant->SetOnOff(plant->forceOff || !plant->isOn);
    ShowSwitched(plant->IsOn());
}

float NuclearTechWindow::GaugeShown() const {
    const engine::Image* fill = sliderFill.Get();
    return fill ? fill->fillAmount : 0.0f;
}

std::string NuclearTechWindow::CableNoteShown() const {
    const engine::Text* t = cableNoteText.Get();
    return t ? t->text : std::string();
}

std::string NuclearTechWindow::StepShown() const {
    const engine::Text* t = stepFuelValueText.Get();
    return t ? t->text : std::string();
}

void NuclearTechWindow::Update() {
    const NuclearTechnology* plant = build.Get();
    if (!plant) return;
    if (engine::Image* fill = sliderFill.Get()) {
        // A NaN temperature shows as cold.
        const float value = plant->temperature > 0.0f ? std::min(plant->temperature, 1.0f) : 0.0f;
        fill->fillAmount = value;
        // The blend factor reaches 1 at 0.8: a value of 0.4 gives 0.5, while 0.9 fills the gauge
        // to 0.9 in full red.
        fill->color = GameManagerClasses::LerpColor({0.25f, 0.55f, 1.0f, 1.0f}, {0.95f, 0.2f, 0.15f, 1.0f},
                                                    std::min(value, 0.8f) * 1.25f);
    }
    ShowStatus(StatusOf(plant->IsOn(), plant->IsStopping()));
    ShowFuel(kFuel);
    if (engine::Text* note = cableNoteText.Get()) {
        bool over = false;
        std::string text = plant->CableNote(&over);
        if (note->text != text) note->SetText(std::move(text));
        note->color = over ? Palette::Color(PaletteState::Overload) : glm::vec4(0.70f, 0.75f, 0.82f, 1.0f);
    }
}
