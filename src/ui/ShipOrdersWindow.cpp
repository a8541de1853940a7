/*
 * Lets the player compose a fuel order for a harbor and then follow its delivery. Initialize
 * attaches the window to a Porto and must run before Update does anything. The buying view edits a
 * draft in currentValues: Dial and Reset change it, and CalculateShipPrices shows its containers
 * and price. ConfirmOrder hands the draft to the harbor, and from then on the order is read from
 * Porto's static state. ShowProgress switches between the buying and progress views according to
 * that state.
 */
#include "ui/ShipOrdersWindow.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "core/GameManagerClasses.h"
#include "harbor/Navio.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"

namespace {

void SetText(const engine::Ref<engine::Text>& ref, const std::string& value) {
    if (engine::Text* t = ref.Get(); t && t->text != value) t->SetText(value);
}

std::string TextOf(const engine::Ref<engine::Text>& ref) {
    const engine::Text* t = ref.Get();
    return t ? t->text : std::string();
}

std::string Red(const std::string& s) { return "<color=#FF0000>" + s + "</color>"; }

std::string Money(int64_t amount) { return GameManagerClasses::FormatCurrency(static_cast<float>(amount)); }
std::string Units(int64_t count) { return GameManagerClasses::FormatCount(count); }

// Gives null past the end of a list, so a scene may wire fewer widgets than there are fuel kinds.
template <class T>
T* At(const std::vector<engine::Ref<T>>& refs, size_t i) {
    return i < refs.size() ? refs[i].Get() : nullptr;
}

}  // namespace

std::string ShipOrdersWindow::ShipItem::GetName() const { return Localisation::Choose(name_pt, name_en, name_es); }

void ShipOrdersWindow::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("buyWindow", buyWindow);
    v("progressWindow", progressWindow);
    v("rowTitles", rowTitles);
    v("rowPrices", rowPrices);
    v("rowValues", rowValues);
    v("rowIcons", rowIcons);
    v("dialButtons", dialButtons);
    v("infoValues", infoValues);
    v("ConfirmButton", ConfirmButton);
    v("ResetButton", ResetButton);
    v("refundButton", refundButton);
    v("message", message);
    v("prgRows", prgRows);
    v("prgRowTitles", prgRowTitles);
    v("prgRowValues", prgRowValues);
    v("prgRowIcons", prgRowIcons);
    v("prgInfoValues", prgInfoValues);
    v("fillTimer", fillTimer);
    v("shipItems", shipItems);
}

void ShipOrdersWindow::Awake() {
    // The buttons' actions are this window's alone (set once: the panel is opened again and again).
    const auto bind = [this](const engine::Ref<engine::Button>& ref, std::function<void()> action) {
        // Assigning a list of one replaces the button's handlers, so binding again can't make one
        // click act twice.
        if (engine::Button* b = ref.Get()) b->onClick = {std::move(action)};
    };
    // The dial buttons form one flat list, kind after kind. Were there four steps, the third step
    // of kind 1 would be button 1 * 4 + 2 = 6.
    for (int k = 0; k < Porto::kFuelKinds; ++k)
        for (size_t s = 0; s < kSteps.size(); ++s)
            if (engine::Button* b = At(dialButtons, k * kSteps.size() + s))
                b->onClick = {[this, k, step = kSteps[s]] { Dial(k, step); }};
    bind(ConfirmButton, [this] { ConfirmOrder(); });
    bind(ResetButton, [this] { Reset(); });
    bind(refundButton, [this] { RefundButton(); });
}

void ShipOrdersWindow::Initialize(Porto* harbor) {
    p = harbor;
    for (int k = 0; k < Porto::kFuelKinds; ++k) {
        const ShipItem* item = k < static_cast<int>(shipItems.size()) ? &shipItems[k] : nullptr;
        for (const auto* titles : {&rowTitles, &prgRowTitles})
            if (engine::Text* t = At(*titles, k)) t->SetText(item ? item->GetName() : std::string());
        if (engine::Text* t = At(rowPrices, k)) t->SetText(PriceOfAUnit(k));
        for (const auto* icons : {&rowIcons, &prgRowIcons})
            if (engine::Image* i = At(*icons, k); i && item) {
                i->SetSprite(item->icon);
                i->color = item->color;
            }
    }
    currentValues = {};
    SetMessage("");
    // The flag has to agree with the two views set below, because ShowProgress touches them only
    // when its state changes.
    inProgress_ = false;
    if (engine::GameObject* buy = buyWindow.Get()) buy->SetActive(true);
    if (engine::GameObject* progress = progressWindow.Get()) progress->SetActive(false);
    // Needed although Update follows: Update recalculates only if the harbor's standing has
    // changed, and would miss the emptied draft.
    CalculateShipPrices();
    // Run at once, so that an order already on its way shows its progress without waiting for the
    // next frame.
    Update();
}

std::string ShipOrdersWindow::PriceOfAUnit(int kind) {
    if (kind < 0 || kind >= Porto::kFuelKinds) return {};
    // The text is chosen at run time, so fmt can't check it while compiling and needs
    // fmt::runtime. Choose takes Portuguese, English, then Spanish.
    return fmt::format(fmt::runtime(Localisation::Choose("{} por unidade", "{} a unit", "{} por unidad")),
                       Money(Porto::kUnitPrice[static_cast<size_t>(kind)]));
}

// The most units of one kind the draft may hold, given what it already has of the others. With an
// order limit of 10, 25 of 30 places taken, 2 containers of other kinds and 100 units a container,
// min(10, 5) - 2 = 3 containers remain, so 300 units.
int32_t ShipOrdersWindow::MostOf(int kind) const {
    const Porto* harbor = p.Get();
    if (!harbor || kind < 0 || kind >= Porto::kFuelKinds) return 0;
    Porto::Fuel others = currentValues;
    // The kind's own amount is left out, or it would count against its own limit.
    others[kind] = 0;
    const int64_t free = std::min<int64_t>(Porto::kOrderLimit, harbor->GetHarborMaxCapacity() - Porto::GetCurrentContainerCount());
    const int64_t containers = std::max<int64_t>(free - Porto::GetContainersCount(others), 0);
    return static_cast<int32_t>(std::min<int64_t>(containers * Porto::containerCapacity[kind], std::numeric_limits<int32_t>::max()));
}

void ShipOrdersWindow::Dial(int kind, int32_t step) {
    GameManagerClasses::PlayButtonSound();
    if (kind < 0 || kind >= Porto::kFuelKinds) return;
    // Added in 64 bits, so that a large step can't overflow before the clamp.
    const int64_t wanted = static_cast<int64_t>(currentValues[kind]) + step;
    // With at most 300 allowed, 250 + 100 stops at 300. If the room has shrunk since, even a step
    // up can lower the amount to the new limit.
    currentValues[kind] = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, MostOf(kind)));
    SetMessage("");
    CalculateShipPrices();
}

void ShipOrdersWindow::CalculateShipPrices() {
    const Porto* harbor = p.Get();
    for (int k = 0; k < Porto::kFuelKinds; ++k)
        SetText(k < static_cast<int>(rowValues.size()) ? rowValues[k] : engine::Ref<engine::Text>(), Units(currentValues[k]));
    const int32_t count = Porto::GetContainersCount(currentValues);
    const int64_t used = static_cast<int64_t>(Porto::GetCurrentContainerCount()) + count;
    const int32_t room = harbor ? harbor->GetHarborMaxCapacity() : 0;
    // Remembers the standing these texts were made from; Update compares against it.
    shownStanding_ = {Porto::GetCurrentContainerCount(), room};
    const std::string warehouse = fmt::format("{} / {}", used, room);
    const std::string limit = fmt::format("{} / {}", count, Porto::kOrderLimit);
    if (infoValues.size() >= 3) {
        // The dials keep to the limit, but containers may arrive after the draft was made, so it
        // can still come out too large.
        SetText(infoValues[0], used > room ? Red(warehouse) : warehouse);
        SetText(infoValues[1], count > Porto::kOrderLimit ? Red(limit) : limit);
        SetText(infoValues[2], Money(Porto::PriceOf(currentValues)));
    }
}

void ShipOrdersWindow::ConfirmOrder() {
    GameManagerClasses::PlayButtonSound();
    Porto* harbor = p.Get();
    if (!harbor) return;
    // A refused order leaves the draft in place, so the player can adjust it.
    if (const std::string why = harbor->OrderRefused(currentValues); !why.empty()) {
        SetMessage(why);
        return;
    }
    harbor->ConfirmOrder(currentValues);
    // Only after the harbor has received currentValues, since this empties it.
    Reset();
    ShowProgress();
}

void ShipOrdersWindow::Reset() {
    currentValues = {};
    SetMessage("");
    CalculateShipPrices();
}

void ShipOrdersWindow::RefundButton() {
    GameManagerClasses::PlayMoneySound();
    Porto::Refund();
    Update();
}

// A reason shown as a sentence of its own ("Too little money.").
void ShipOrdersWindow::SetMessage(const std::string& text) {
    std::string sentence = text;
    if (!sentence.empty()) {
        // The cast is needed because toupper is undefined for negative char values, which accented
        // letters can have.
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        sentence = Red(sentence + ".");
    }
    SetText(message, sentence);
}

void ShipOrdersWindow::ShowProgress() {
    const float tmp = std::max(Porto::globalShippingTimeInfo, 0.0f);
    // Both conditions are needed: the order is dereferenced below only when due is true.
    const bool due = tmp > 0.0f && Porto::shippingIncoming.has_value();
    if (due != inProgress_) {
        inProgress_ = due;
        if (engine::GameObject* buy = buyWindow.Get()) buy->SetActive(!due);
        if (engine::GameObject* progress = progressWindow.Get()) progress->SetActive(due);
        // Back in the buying view, the player starts from an empty draft and no message.
        if (!due) Reset();
    }
    if (!due) return;
    const Porto::Fuel& order = *Porto::shippingIncoming;
    for (int k = 0; k < Porto::kFuelKinds; ++k) {
        if (engine::GameObject* row = At(prgRows, k); row && row->activeSelf() != (order[k] > 0)) row->SetActive(order[k] > 0);
        if (k < static_cast<int>(prgRowValues.size())) SetText(prgRowValues[k], Units(order[k]));
    }
    const float whole = Porto::initialTime + Porto::GetShipRealTripTime();
    // The share of the time still left, so the bar runs from full to empty: 90 s left of 60 + 120
    // gives 0.5.
    const float ratio = whole > 0.0f ? std::clamp(tmp / whole, 0.0f, 1.0f) : 0.0f;
    if (engine::Image* fill = fillTimer.Get()) fill->fillAmount = ratio;
    // Once loading is over, or in its last second, the refund button is hidden and its value shows
    // as a dash.
    const bool refundable = Porto::OrderLoading() && Porto::timeRemaining > 1.0f;
    if (prgInfoValues.size() >= 3) {
        SetText(prgInfoValues[0], GameManagerClasses::FormatTime(static_cast<double>(tmp)));
        SetText(prgInfoValues[1], std::to_string(Porto::GetContainersCount(order)));
        SetText(prgInfoValues[2], refundable ? Money(Porto::RefundValue()) : std::string("-"));
    }
    if (engine::Button* refund = refundButton.Get(); refund && refund->gameObject()->activeSelf() != refundable)
        refund->gameObject()->SetActive(refundable);
}

void ShipOrdersWindow::Update() {
    const Porto* harbor = p.Get();
    if (!harbor) return;
    ShowProgress();
    // Containers come and go (a delivery, fuel burnt) and the room grows with the level: the buying view
    // follows them.
    const std::pair<int32_t, int32_t> standing{Porto::GetCurrentContainerCount(), harbor->GetHarborMaxCapacity()};
    // Skipped while an order is under way: the Reset on returning to the buying view recalculates
    // anyway.
    if (!inProgress_ && standing != shownStanding_) CalculateShipPrices();
}

// Returns the texts as displayed, including the colour tags of values over their limit. An unset
// reference gives an empty string, so positions still match infoValues.
std::vector<std::string> ShipOrdersWindow::InfoTexts() const {
    std::vector<std::string> out;
    for (const engine::Ref<engine::Text>& t : infoValues) out.push_back(TextOf(t));
    return out;
}

std::string ShipOrdersWindow::MessageText() const { return TextOf(message); }

std::vector<std::string> ShipOrdersWindow::ProgressTexts() const {
    std::vector<std::string> out;
    for (const engine::Ref<engine::Text>& t : prgInfoValues) out.push_back(TextOf(t));
    return out;
}
