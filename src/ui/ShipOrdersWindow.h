// The harbor's Orders tab of the building panel. Buying view: four fuel rows whose buttons dial the amount
// by ±100 and ±1000 units (never below 0, never past what the harbor's room and the 27-container limit
// leave), the warehouse (containers standing and ordered / room), the limit (containers ordered / 27) and
// the total price; Confirm pays and places the order (a refusal shows why), Reset zeroes the dials.
// Progress view, while an order is due: the fuels ordered, the time left, the containers and, while more
// than a second of loading is left, the refund of the share not yet loaded with its button.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "harbor/Porto.h"
#include "platform/GameObject.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class ShipOrdersWindow : public engine::Component {
    VI_COMPONENT(ShipOrdersWindow)
public:
    // One fuel kind as sold, in Porto::stackItem order (its price a unit is the harbor's).
    struct ShipItem {
        std::string name_pt, name_en, name_es;
        std::string icon;  // sprite resource path
        glm::vec4 color{1.0f};
        std::string GetName() const;
        void Reflect(engine::FieldVisitor& v) {
            v("name_pt", name_pt);
            v("name_en", name_en);
            v("name_es", name_es);
            v("icon", icon);
            v("color", color);
        }
    };
    static constexpr std::array<int32_t, 4> kSteps{-1000, -100, 100, 1000};

    // Scene fields.
    engine::Ref<engine::GameObject> buyWindow, progressWindow;
    std::vector<engine::Ref<engine::Text>> rowTitles, rowValues;      // one per fuel kind
    std::vector<engine::Ref<engine::Text>> rowPrices;                 // the price a unit, under each title
    std::vector<engine::Ref<engine::Image>> rowIcons;                 // one per fuel kind
    std::vector<engine::Ref<engine::Button>> dialButtons;             // per kind, the four steps of kSteps
    std::vector<engine::Ref<engine::Text>> infoValues;                // warehouse, limit, total
    engine::Ref<engine::Button> ConfirmButton, ResetButton, refundButton;
    engine::Ref<engine::Text> message;                                // why the last confirm was refused
    std::vector<engine::Ref<engine::GameObject>> prgRows;             // one per fuel kind
    std::vector<engine::Ref<engine::Text>> prgRowTitles, prgRowValues;
    std::vector<engine::Ref<engine::Image>> prgRowIcons;
    std::vector<engine::Ref<engine::Text>> prgInfoValues;             // time left, containers, refund
    engine::Ref<engine::Image> fillTimer;
    std::vector<ShipItem> shipItems;

    // Run-time state.
    engine::Ref<Porto> p;
    Porto::Fuel currentValues{};

    // Fills the window for a harbor (the building panel opened on it).
    void Initialize(Porto* harbor);
    // A dial button: amount of `kind` changed by `step`, kept within 0 and what still fits.
    void Dial(int kind, int32_t step);
    // The most of `kind` that still fits the room and the limit beside the other kinds dialled.
    int32_t MostOf(int kind) const;
    // What a unit of a fuel kind costs, as its row says it ("780.00 a unit").
    static std::string PriceOfAUnit(int kind);
    void ConfirmOrder();
    void Reset();
    void RefundButton();
    // The progress view is shown (an order is due).
    bool InProgress() const { return inProgress_; }
    // The texts as drawn (scripts and tests): the info values, the message, the progress values.
    std::vector<std::string> InfoTexts() const;
    std::string MessageText() const;
    std::vector<std::string> ProgressTexts() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

private:
    void CalculateShipPrices();
    void ShowProgress();
    void SetMessage(const std::string& text);
    bool inProgress_ = false;
    std::pair<int32_t, int32_t> shownStanding_{-1, -1};  // containers standing and room last shown
};
