/*
 * Paints a switch, a status text, a turning gear and a fuel line from the status and fuel kind
 * passed in. ShowStatus advances the gear by the frame time, so its motion relies on one call per
 * frame. StatusShown, FuelLine and OffersStart read the widgets back, so they report what is
 * displayed. A widget that is not set is skipped.
 */
#include "ui/FuelBurnerWindow.h"

#include <algorithm>
#include <cmath>

#include "core/GameManagerClasses.h"
#include "harbor/Porto.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "ui/ShipOrdersWindow.h"

namespace {

const glm::vec4 kGreen{0.30f, 0.85f, 0.45f, 1.0f};
const glm::vec4 kRed{0.95f, 0.35f, 0.30f, 1.0f};
const glm::vec4 kYellow{1.00f, 0.80f, 0.20f, 1.0f};
const glm::vec4 kWhite{0.95f, 0.96f, 0.98f, 1.0f};

void Paint(const engine::Ref<engine::Image>& ref, const glm::vec4& colour) {
    if (engine::Image* image = ref.Get()) image->color = colour;
}

void SetText(const engine::Ref<engine::Text>& ref, const std::string& value) {
    // Writes only a changed text, so repeated calls with the same value leave the widget alone.
    if (engine::Text* t = ref.Get(); t && t->text != value) t->SetText(value);
}

std::string TextOf(const engine::Ref<engine::Text>& ref) {
    const engine::Text* t = ref.Get();
    return t ? t->text : std::string();
}

}  // namespace

void FuelBurnerWindow::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("statusText", statusText);
    v("itemNameText", itemNameText);
    v("itemStorageText", itemStorageText);
    v("onOffImage", onOffImage);
    v("gearImage", gearImage);
    v("itemIconImage", itemIconImage);
    v("onOffButton", onOffButton);
    v("shipWindow", shipWindow);
}

std::string FuelBurnerWindow::StatusText(Status status) {
    switch (status) {
        case Status::Working: return Localisation::Choose("Funcionando", "Working", "En funcionamiento");
        case Status::Stopped: return Localisation::Choose("Parado", "Stopped", "Estacionario");
        case Status::Stopping: return Localisation::Choose("Parando...", "Stopping...", "Deteniendo...");
    }
    return {};
}

std::string FuelBurnerWindow::StatusShown() const { return TextOf(statusText); }

std::vector<std::string> FuelBurnerWindow::FuelLine() const { return {TextOf(itemNameText), TextOf(itemStorageText)}; }

bool FuelBurnerWindow::OffersStart() const {
    const engine::Image* image = onOffImage.Get();
    // Exact comparison works because Paint copies kGreen into the image unchanged.
    return image && image->color == kGreen;
}

void FuelBurnerWindow::BindSwitch(std::function<void()> action) {
    // Assigning the list replaces earlier actions, so binding again does not make one click act
    // twice.
    if (engine::Button* b = onOffButton.Get())
        b->onClick = {[action = std::move(action)] {
            GameManagerClasses::PlayButtonSound();
            action();
        }};
}

// Recolours without waiting for a status; the next ShowStatus overwrites both colours. Red on the
// switch means that pressing it stops.
void FuelBurnerWindow::ShowSwitched(bool nowOn) {
    Paint(onOffImage, nowOn ? kRed : kGreen);
    Paint(gearImage, nowOn ? kGreen : kRed);
}

void FuelBurnerWindow::ShowStatus(Status status) {
    const float dt = engine::Time::deltaTime();
    const bool burning = status != Status::Stopped;
    // Speed changes by kGearTop per second, so a full run-up from rest takes one second and half
    // of it gives half speed. Stopping still counts as burning: the gear slows only once the
    // status is Stopped.
    gearSpeed = std::clamp(gearSpeed + (burning ? kGearTop : -kGearTop) * dt, 0.0f, kGearTop);
    Paint(gearImage, status == Status::Working ? kGreen : status == Status::Stopping ? kYellow : kRed);
    // Stopping shows green too, so OffersStart is already true before the burner has stopped.
    Paint(onOffImage, status == Status::Working ? kRed : kGreen);
    SetText(statusText, StatusText(status));
    // The gear turns clockwise.
    if (engine::Image* gear = gearImage.Get())
        if (engine::RectTransform* rect = engine::RectTransform::Of(gear->gameObject()))
            rect->SetLocalRotation(std::fmod(rect->localRotation() - gearSpeed * dt, 360.0f));
}

void FuelBurnerWindow::ShowFuel(int kind) {
    // The kind also indexes Porto::storage below, so values outside the range are refused here.
    if (kind < 0 || kind >= Porto::kFuelKinds) return;
    const ShipOrdersWindow* orders = shipWindow.Get();
    // With no orders window or too short a list, the name and icon stay as they were, while the
    // stock is still refreshed.
    const ShipOrdersWindow::ShipItem* item =
        orders && kind < static_cast<int>(orders->shipItems.size()) ? &orders->shipItems[static_cast<size_t>(kind)] : nullptr;
    if (item) {
        SetText(itemNameText, item->GetName());
        if (engine::Image* icon = itemIconImage.Get()) {
            icon->SetSprite(item->icon);
            icon->color = item->color;
        }
    }
    const int32_t stock = Porto::storage[static_cast<size_t>(kind)];
    SetText(itemStorageText, GameManagerClasses::FormatCount(stock));
    if (engine::Text* t = itemStorageText.Get()) t->color = stock > 0 ? kWhite : kRed;
}
