// The home tab of the building panel: one button per action the building offers (move, repair, destroy,
// sell electricity, travel, wind speed, add a water wheel), made from a template, and a damage gauge.
// The buttons' pictures, colours and texts in three languages are scene data (`buttons`, one per item).
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "platform/GameObject.h"

namespace engine {
class Image;
}  // namespace engine

class HomeButtonInfo;
class PObject_Base;

class UIHomeWindow : public engine::Component {
    VI_COMPONENT(UIHomeWindow)
public:
    enum class Items : int32_t {
        Move = 0, Repair = 1, Destroy = 2, SellElectricity = 3, TravelToOtherMap = 4, WindSpeed = 5,
        AddWaterWheel = 6, Length = 7
    };
    static constexpr size_t kItemCount = static_cast<size_t>(Items::Length);
    // The item's name as scripts see it ("Move", "SellElectricity", ...).
    static const char* ItemName(Items item);

    // Title at position 0 and description at position 1, per language.
    struct TextData {
        std::vector<std::string> EN_Text, PT_Text, ES_Text;
        void Reflect(engine::FieldVisitor& v) {
            v("EN_Text", EN_Text);
            v("PT_Text", PT_Text);
            v("ES_Text", ES_Text);
        }
    };
    struct ButtonData {
        std::string icon;  // sprite resource path
        glm::vec4 icon_Color{1.0f}, icon_BackgroundColor{1.0f}, backgroundColor{1.0f};
        TextData textData;
        void Reflect(engine::FieldVisitor& v) {
            v("icon", icon);
            v("icon_Color", icon_Color);
            v("icon_BackgroundColor", icon_BackgroundColor);
            v("backgroundColor", backgroundColor);
            v("textData", textData);
        }
    };

    // Scene fields.
    engine::Ref<engine::GameObject> container;       // parent of the buttons
    engine::Ref<engine::Image> fillImage;            // the damage gauge
    engine::Ref<engine::GameObject> buttonTemplate;  // an inactive button carrying HomeButtonInfo
    std::vector<ButtonData> buttons;                 // per item

    // Run-time state.
    engine::Ref<PObject_Base> instance;
    std::vector<engine::Ref<HomeButtonInfo>> instances;  // the buttons made, in item order

    // Makes one button per enabled item (in item order) for obj, after removing the old ones.
    void Initialize(const std::vector<bool>& enabledItens, PObject_Base* obj);
    // The item's title and description in the current language.
    std::string GetButtonTitle(Items item) const;
    std::string GetButtonDesc(Items item) const;
    // Title and description on the item's button, price displays hidden; false without such a button.
    bool TryUpdateButtonInfo(Items item, const std::string& Title, const std::string& Description);
    // Title on the button, description hidden; Money or Research: that price display shows Description.
    bool TryUpdateButtonInfo(Items item, const std::string& Title, const std::string& Description,
                             GameManager::Currency currency);
    // The button runs only action when clicked.
    bool TryUpdateButtonAction(Items item, std::function<void()> action);
    // Greys a button out (a player cannot press it); false without such a button.
    bool SetButtonInteractable(Items item, bool interactable);
    // The button of an item, or null.
    HomeButtonInfo* ButtonOf(Items item) const;
    // The items shown, in order.
    std::vector<Items> ShownItems() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Update() override;
};
