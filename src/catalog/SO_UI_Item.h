// One entry of a build-menu list: icon, name, description, price and the lock shown over it. A tap on it
// (released over the entry, no drag: a drag scrolls the list) buys its record through the list it is in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/GameManager.h"
#include "platform/GameObject.h"
#include "platform/ui/EventSystem.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

class SO_UI_Item : public engine::Component, public engine::IPointerUpHandler {
    VI_COMPONENT(SO_UI_Item)
public:
    int index = 0;  // the entry's place in its list (set on every refresh)
    engine::Ref<engine::Image> Image;
    engine::Ref<engine::Image> Tile;  // the coloured tile under the icon (may be unset)
    engine::Ref<engine::Text> Name, Description, Price;
    engine::Ref<engine::GameObject> Locked;  // shown over the entry while it is locked
    engine::Ref<engine::Button> button;      // the entry's own button, looked up when it starts
    float price = 0.0f;                      // the last price shown
    // What the price is paid in: a price the player cannot pay now is dimmed.
    GameManager::Currency currency = GameManager::Currency::Money;
    // The tap of the research shop's entries (the build-menu lists buy through their SO_UI_Root instead).
    std::function<void()> onTap;

    void UpdateUi(const std::string& name, const std::string& description, float price,
                  const std::shared_ptr<const engine::Sprite>& image, bool locked);
    void UpdateUi(const std::string& name, const std::string& description, bool locked);
    bool IsLocked() const;

    // What a tap on the entry does (buys it through its list, or runs onTap).
    void Press();
    void OnPointerUp(engine::PointerEventData& e) override;
    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    // Dims a price the player cannot pay.
    void Update() override;
};
