/*
 * Builds the action buttons of one building from a template and keeps their texts, prices, clicks
 * and greyed-out look up to date. Initialize has to come first: it remembers the building and
 * fills `instances` with one copy per enabled item. The later calls find a button by its item
 * through ButtonOf and return false when the building does not offer that item, so a caller need
 * not check beforehand. Texts are taken in the language current at the call, so a change of
 * language shows only after they are written again. Update leaves the buttons alone and drives the
 * damage gauge.
 */
#include "ui/UIHomeWindow.h"

#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/PObject_Base.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "ui/HomeButtonInfo.h"

// The names stand in the order of Items, so a new item needs its name at the same position. Length
// gives "?", and so does a negative value, which becomes a huge size_t and fails the same test.
const char* UIHomeWindow::ItemName(Items item) {
    static constexpr const char* kNames[] = {"Move",     "Repair",    "Destroy",      "SellElectricity",
                                             "TravelToOtherMap", "WindSpeed", "AddWaterWheel"};
    const auto i = static_cast<size_t>(item);
    return i < kItemCount ? kNames[i] : "?";
}

void UIHomeWindow::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("container", container);
    v("fillImage", fillImage);
    v("buttonTemplate", buttonTemplate);
    v("buttons", buttons);
}

namespace {

std::string TextAt(const UIHomeWindow::TextData& data, size_t position) {
    // English serves every language other than Spanish and Portuguese.
    const std::vector<std::string>* texts = &data.EN_Text;
    if (GameManager::language == Localisation::Spanish)
        texts = &data.ES_Text;
    else if (GameManager::language == Localisation::Portuguese)
        texts = &data.PT_Text;
    // A list that is too short gives an empty string: with a single entry the title shows and the
    // description stays blank.
    return position < texts->size() ? (*texts)[position] : std::string();
}

// An unset reference is skipped here and in Show, so a template may lack some of its parts.
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

void Show(const engine::Ref<engine::GameObject>& go, bool show) {
    if (engine::GameObject* g = go.Get()) g->SetActive(show);
}

}  // namespace

std::string UIHomeWindow::GetButtonTitle(Items item) const {
    const auto i = static_cast<size_t>(item);
    return i < buttons.size() ? TextAt(buttons[i].textData, 0) : std::string();
}

std::string UIHomeWindow::GetButtonDesc(Items item) const {
    const auto i = static_cast<size_t>(item);
    return i < buttons.size() ? TextAt(buttons[i].textData, 1) : std::string();
}

// Flags are read by item number: {true, false, true} makes Move and Destroy. Missing flags count
// as off. The old buttons go together with their click actions and greyed-out state, so both must
// be set again after each call.
void UIHomeWindow::Initialize(const std::vector<bool>& enabledItens, PObject_Base* obj) {
    instance = obj;
    // The old buttons go before the template is checked, so without a template the previous
    // building's actions do not stay on show.
    for (const engine::Ref<HomeButtonInfo>& button : instances)
        if (HomeButtonInfo* b = button.Get()) engine::Destroy(b->gameObject());
    instances.clear();
    engine::GameObject* model = buttonTemplate.Get();
    engine::GameObject* parent = container.Get();
    if (!model || !parent) return;
    for (size_t i = 0; i < enabledItens.size() && i < kItemCount; ++i) {
        if (!enabledItens[i]) continue;
        const auto item = static_cast<Items>(i);
        engine::GameObject* copy = engine::Instantiate(model, &parent->transform());
        copy->SetName(std::string(ItemName(item)) + "Button");
        // The template is inactive, so its copy has to be switched on.
        copy->SetActive(true);
        auto* info = copy->GetComponent<HomeButtonInfo>();
        if (!info) continue;
        // This number is the key by which ButtonOf finds the button later.
        info->buttonType = static_cast<int32_t>(i);
        // An item without scene data keeps the template's look and gets empty texts.
        if (i < buttons.size()) {
            const ButtonData& data = buttons[i];
            if (engine::Image* icon = info->Icon.Get()) {
                icon->SetSprite(data.icon);
                icon->color = data.icon_Color;
            }
            if (engine::Image* back = info->IconBackground.Get()) back->color = data.icon_BackgroundColor;
            if (engine::Image* back = info->Background.Get()) back->color = data.backgroundColor;
        }
        SetText(info->Title, GetButtonTitle(item));
        SetText(info->Description, GetButtonDesc(item));
        // Both price displays stay hidden until the overload with a currency turns one on.
        Show(info->MoneyWindow, false);
        Show(info->ResearchWindow, false);
        instances.emplace_back(info);
    }
}

HomeButtonInfo* UIHomeWindow::ButtonOf(Items item) const {
    for (const engine::Ref<HomeButtonInfo>& button : instances)
        if (HomeButtonInfo* b = button.Get(); b && b->buttonType == static_cast<int32_t>(item)) return b;
    return nullptr;
}

std::vector<UIHomeWindow::Items> UIHomeWindow::ShownItems() const {
    std::vector<Items> out;
    for (const engine::Ref<HomeButtonInfo>& button : instances)
        if (const HomeButtonInfo* b = button.Get()) out.push_back(static_cast<Items>(b->buttonType));
    return out;
}

bool UIHomeWindow::TryUpdateButtonInfo(Items item, const std::string& Title, const std::string& Description) {
    HomeButtonInfo* b = ButtonOf(item);
    if (!b) return false;
    SetText(b->Title, Title);
    SetText(b->Description, Description);
    if (engine::Text* d = b->Description.Get()) d->gameObject()->SetActive(true);
    Show(b->MoneyWindow, false);
    Show(b->ResearchWindow, false);
    return true;
}

// Here Description is a price and goes into the display of its currency. With a currency other
// than Money and Research both displays are hidden and the text appears nowhere.
bool UIHomeWindow::TryUpdateButtonInfo(Items item, const std::string& Title, const std::string& Description,
                                       GameManager::Currency currency) {
    HomeButtonInfo* b = ButtonOf(item);
    if (!b) return false;
    SetText(b->Title, Title);
    if (engine::Text* d = b->Description.Get()) d->gameObject()->SetActive(false);
    const bool money = currency == GameManager::Currency::Money;
    const bool research = currency == GameManager::Currency::Research;
    Show(b->MoneyWindow, money);
    Show(b->ResearchWindow, research);
    if (engine::Text* price = HomeButtonInfo::PriceText(money ? b->MoneyWindow : b->ResearchWindow);
        price && (money || research))
        price->SetText(Description);
    return true;
}

bool UIHomeWindow::TryUpdateButtonAction(Items item, std::function<void()> action) {
    HomeButtonInfo* b = ButtonOf(item);
    auto* button = b ? b->GetComponent<engine::Button>() : nullptr;
    if (!button) return false;
    // Clearing first keeps repeated calls from stacking up, which would make one click run several
    // actions.
    button->onClick.clear();
    button->onClick.push_back(std::move(action));
    return true;
}

bool UIHomeWindow::SetButtonInteractable(Items item, bool interactable) {
    HomeButtonInfo* b = ButtonOf(item);
    auto* button = b ? b->GetComponent<engine::Button>() : nullptr;
    if (!button) return false;
    button->interactable = interactable;
    // Greyed out: the card, its picture and its texts fade.
    const float alpha = interactable ? 1.0f : 0.4f;
    // Only the alpha changes, so the colours from the scene data stay.
    if (engine::Image* back = b->Background.Get()) back->color.w = alpha;
    if (engine::Image* icon = b->Icon.Get()) icon->color.w = alpha;
    if (engine::Text* title = b->Title.Get()) title->color.w = alpha;
    if (engine::Text* description = b->Description.Get()) description->color.w = alpha;
    return true;
}

void UIHomeWindow::Update() {
    engine::Image* gauge = fillImage.Get();
    if (!gauge) return;
    const auto* node = dynamic_cast<const GenericEnergyTechnology*>(instance.Get());
    // The cap keeps the fill from going below zero: Health 70 fills 0.3 of the gauge, Health 120
    // fills none.
    const float health = node ? std::min(node->Health, 100.0f) : 100.0f;
    gauge->fillAmount = node ? (100.0f - health) / 100.0f : 0.0f;
    // The gauge and its label show only for a building that wears (the central never does).
    const bool wears = node && !dynamic_cast<const ElectricCentral*>(node);
    // The state is compared first, so SetActive is called only when it changes and not every
    // frame.
    if (engine::Transform* parent = gauge->transform().parent())
        if (parent->gameObject()->activeSelf() != wears) parent->gameObject()->SetActive(wears);
}
