// The building panel: one panel object reused for every tapped building. The tap controller gives it the
// building (`instance`) and grows it open; each time it becomes active it fills itself: the building's
// outline icon, icon, name and description, the tabs that apply to the kind of building (TopWindowMenu),
// the home tab's buttons and actions (UIHomeWindow), the information tab and the connection tabs.
//
// Home actions: Move (the build window's placement on a copy; confirmed, the copy takes the building's
// state, place and links), Repair (5 health for 5 % of
// the price, or the automatic-repair switch once researched), Destroy (no refund), Sell electricity (the
// central's waiting energy), Travel (the game saved once per opening, then the heliport's trip to the other
// map); Wind speed and Add water wheel are shown for their buildings and do nothing harmful until the wind
// and the dam give them their work.
#pragma once

#include <memory>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

class BarragemTechnology;
class InformationPanel;
class InputOutputWindow;
class PObject_Base;
class ShipOrdersWindow;
class SO_UI_Root;
class TapOnObject;
class TopWindowMenu;
class UIHomeWindow;

class UIPanelItem : public engine::Component {
    VI_COMPONENT(UIPanelItem)
public:
    engine::Ref<PObject_Base> instance;  // the building shown

    // Scene fields.
    std::vector<engine::Ref<engine::Image>> itemOutlineIcon, itemIcon;
    std::vector<engine::Ref<engine::Text>> itemTitle, itemDescription;
    engine::Ref<SO_UI_Root> BuildUiScript;           // the building list whose build window Move borrows
    engine::Ref<engine::GameObject> windowContainer;  // the strip of tab windows, one child per tab
    std::vector<bool> ActiveWindows = std::vector<bool>(9, true);  // one flag per tab
    engine::Ref<engine::GameObject> closeButton;      // closes the panel

    // Run-time state.
    engine::Ref<TopWindowMenu> topMenu;
    std::vector<engine::Ref<InputOutputWindow>> inputref;
    engine::Ref<UIHomeWindow> homeWindow;
    engine::Ref<TapOnObject> tapOnObject;
    float updateTime = 0.0f;
    bool travelStarted = false;  // the travel button works once per opening

    // Refreshes the home buttons' texts and prices.
    void RefreshData() { RefreshHomeWindowButtons(); }
    void RefreshHomeWindowButtons();
    // Fills the panel for `instance` (done each time the panel becomes active).
    void Fill();
    // The header: the building's icons, name and description in the game's language.
    void FillHeader();
    // The tab flags for a building.
    static std::vector<bool> TabsFor(const PObject_Base* building);
    // The home items for a building (one flag per UIHomeWindow::Items).
    static std::vector<bool> HomeItemsFor(const PObject_Base* building);
    InformationPanel* Information() const;
    ShipOrdersWindow* Orders() const;
    // The tab window of a kind (the first one in the strip), or null.
    template <class T>
    T* Window() const {
        const engine::GameObject* strip = windowContainer.Get();
        return strip ? strip->GetComponentInChildren<T>(true) : nullptr;
    }
    // The building's catalog icon; while a record has no picture, a skin glyph of its kind.
    static std::shared_ptr<const engine::Sprite> IconOf(const PObject_Base* building);

    // The home actions (BuildingActions, and the build window's move for Move).
    void MoveAction();
    void RepairAction();
    void DestroyAction();
    // A dam's next water wheel, for half the dam's catalog price.
    void AddWaterWheelAction();
    static float WaterWheelPrice(const BarragemTechnology& dam);
    void SellAction();
    void TravelAction();

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    TapOnObject* Tap();
    void HomeItems();
    int shownLanguage_ = -1;  // the language the header was written in
};
