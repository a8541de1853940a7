// What the furnace's and the nuclear plant's Settings tabs share: the on/off button, whose colour is
// what a press does (red: stop, green: start), the status line ("Working", "Stopped", "Stopping...") with
// a gear that spins up while the building burns and slows down when it has stopped (green, red, yellow),
// and the fuel line: the fuel's icon and name and the harbor's stock of it (red when there is none).
#pragma once

#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class ShipOrdersWindow;

class FuelBurnerWindow : public engine::Component {
    VI_COMPONENT(FuelBurnerWindow)
public:
    enum class Status { Working = 0, Stopped = 1, Stopping = 2 };
    static constexpr float kGearTop = 30.0f;  // degrees a second, reached (and lost) in a second

    // Scene fields.
    engine::Ref<engine::Text> statusText, itemNameText, itemStorageText;
    engine::Ref<engine::Image> onOffImage, gearImage, itemIconImage;
    engine::Ref<engine::Button> onOffButton;
    engine::Ref<ShipOrdersWindow> shipWindow;  // the harbor's orders window: the fuels' names and icons

    float gearSpeed = kGearTop;

    static std::string StatusText(Status status);
    static Status StatusOf(bool working, bool stopping) {
        return working ? Status::Working : stopping ? Status::Stopping : Status::Stopped;
    }
    // The texts as drawn (scripts and tests): the status, the fuel's name, its stock.
    std::string StatusShown() const;
    std::vector<std::string> FuelLine() const;
    // The on/off button's colour says a press starts (green) or stops (red).
    bool OffersStart() const;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    // The frame's status: gear speed, turn and colour, the on/off colour, the status text.
    void ShowStatus(Status status);
    // The on/off and gear colours right after a press.
    void ShowSwitched(bool nowOn);
    // The fuel line for a fuel kind.
    void ShowFuel(int kind);
    // The on/off button runs action after its sound.
    void BindSwitch(std::function<void()> action);
};
