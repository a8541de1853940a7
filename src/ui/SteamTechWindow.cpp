/*
 * Ties the fuel button and the on/off switch to the furnace held in build: each changes the
 * furnace and redraws at once, and Update keeps drawing its state.
 */
#include "ui/SteamTechWindow.h"

#include "core/GameManagerClasses.h"
#include "harbor/FurnaceTechnology.h"
#include "platform/ui/Button.h"

void SteamTechWindow::Reflect(engine::FieldVisitor& v) {
    FuelBurnerWindow::Reflect(v);
    v("changeButton", changeButton);
}

void SteamTechWindow::Awake() {
    if (engine::Button* b = changeButton.Get())
        b->onClick = {[this] {
            CycleFuel();
            GameManagerClasses::PlayButtonSound();
        }};
    BindSwitch([this] { Switch(); });
}

void SteamTechWindow::Initialize(PObject_Base* building) {
    // For any other kind of building the cast gives null, which leaves build empty and makes
    // CycleFuel, Switch and Update return at once.
    build = dynamic_cast<FurnaceTechnology*>(building);
    const FurnaceTechnology* furnace = build.Get();
    if (!furnace) return;
    // One step back, then the cycle: the furnace's own fuel shows again.
    currentFuel = furnace->fuelType - 1;
    CycleFuel();
    Update();
}

void SteamTechWindow::CycleFuel() {
    FurnaceTechnology* furnace = build.Get();
    if (!furnace) return;
    // Past the last choice the cycle returns to 0. A furnace on fuel 0 makes Initialize pass in
    // -1, which comes out as 0 again.
    currentFuel = currentFuel + 1 >= FurnaceTechnology::kFuelChoices ? 0 : std::max(currentFuel + 1, 0);
    furnace->ChangeToFuel(static_cast<Porto::stackItem>(currentFuel));
    ShowFuel(currentFuel);
}

void SteamTechWindow::Switch() {
    FurnaceTechnology* furnace = build.Get();
    if (!furnace) return;
    furnace->SetOnOff(!furnace->IsOn());
    ShowSwitched(furnace->IsOn());
}

void SteamTechWindow::Update() {
    const FurnaceTechnology* furnace = build.Get();
    if (!furnace) return;
    ShowStatus(StatusOf(furnace->IsOn(), furnace->IsStopping()));
    ShowFuel(currentFuel);
}
