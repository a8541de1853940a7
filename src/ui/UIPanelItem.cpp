/*
 * Fills the panel of one building: chooses its tabs and home buttons by type, writes its icon,
 * name and description, and hands it to the windows inside the panel. `instance` must be set
 * before the panel is enabled, because OnEnable runs Fill and Fill stops without a building.
 * HomeItems makes the buttons, attaches their actions and ends in RefreshHomeWindowButtons, which
 * writes the current prices and counts. The actions read `instance` at the click instead of
 * keeping a pointer to the building. Update follows a change of language and, for buildings whose
 * numbers move by themselves, repeats the refresh about once a second.
 */
#include "ui/UIPanelItem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <typeinfo>

#include "catalog/SO_Base.h"
#include "catalog/PlaceableObject.h"
#include "catalog/SO_UI_Root.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/BuildingActions.h"
#include "energy/ElectricCentral.h"
#include "energy/EolicTechnology.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/GenericResearch.h"
#include "harbor/FurnaceTechnology.h"
#include "harbor/NuclearTechnology.h"
#include "harbor/Porto.h"
#include "input/TapOnObject.h"
#include "maps/Heliporto.h"
#include "maps/RemovableSceneObject.h"
#include "maps/RockTreeData.h"
#include "platform/Log.h"
#include "platform/SceneServices.h"
#include "platform/Sprites.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "ui/InformationPanel.h"
#include "ui/InputOutputWindow.h"
#include "ui/HarborStorageWindow.h"
#include "ui/NuclearTechWindow.h"
#include "ui/ShipOrdersWindow.h"
#include "ui/SteamTechWindow.h"
#include "ui/TopWindowMenu.h"
#include "ui/UIHomeWindow.h"
#include "world/BarragemTechnology.h"
#include "world/UIBarragem.h"
#include "world/WindControl.h"

using Items = UIHomeWindow::Items;

namespace {

// Compares the exact run-time type, so a subclass does not match. Null gives false, which lets
// callers pass an empty instance.
template <class T>
bool Is(const PObject_Base* b) {
    return b && typeid(*b) == typeid(T);
}

// Accepts T and its subclasses, and gives false for null. Choosing between this and Is decides
// whether a derived building gets the same tabs and buttons as its base.
template <class T>
bool IsOrSub(const PObject_Base* b) {
    return dynamic_cast<const T*>(b) != nullptr;
}

void Set(std::vector<bool>& flags, Items item, bool on) { flags[static_cast<size_t>(item)] = on; }

}  // namespace

void UIPanelItem::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("itemOutlineIcon", itemOutlineIcon);
    v("itemIcon", itemIcon);
    v("itemTitle", itemTitle);
    v("itemDescription", itemDescription);
    v("BuildUiScript", BuildUiScript);
    v("windowContainer", windowContainer);
    v("ActiveWindows", ActiveWindows);
    v("closeButton", closeButton);
}

// Looked up again while missing: the tap component may come later in the scene than the panel.
TapOnObject* UIPanelItem::Tap() {
    if (!tapOnObject) tapOnObject = engine::SceneService<TapOnObject>::Get();
    return tapOnObject.Get();
}

void UIPanelItem::Awake() {
    // Only fills the cached reference early. The close handler asks Tap() again at the click, so
    // it does not depend on this lookup succeeding.
    Tap();
    if (engine::GameObject* close = closeButton.Get())
        if (auto* button = close->GetComponent<engine::Button>())
            button->onClick.push_back([this] {
                GameManagerClasses::PlayButtonSound();
                if (TapOnObject* tap = Tap()) tap->CloseUI();
            });
}

void UIPanelItem::OnEnable() { Fill(); }

InformationPanel* UIPanelItem::Information() const { return Window<InformationPanel>(); }

ShipOrdersWindow* UIPanelItem::Orders() const { return Window<ShipOrdersWindow>(); }

std::vector<bool> UIPanelItem::TabsFor(const PObject_Base* building) {
    // Every tab starts on and the lines below switch off what the building lacks. The indices are
    // tab positions in TopWindowMenu, so reordering the tabs there means changing them here. Tab 0
    // is never switched off.
    std::vector<bool> tabs(TopWindowMenu::kTabCount, true);
    tabs[6] = IsOrSub<NuclearTechnology>(building);
    tabs[5] = IsOrSub<FurnaceTechnology>(building);
    tabs[3] = tabs[7] = Is<Porto>(building);
    tabs[4] = Is<BarragemTechnology>(building);
    if (const auto* node = dynamic_cast<const GenericEnergyTechnology*>(building)) {
        // A building that takes no inputs but has outputs loses tab 1 and keeps tab 2.
        if (node->GetMaxInputConnections() == 0) tabs[1] = false;
        if (node->GetMaxOutputConnections() == 0) tabs[2] = false;
    } else {
        // Without being an energy node, a building has no connections to show. Null ends here too.
        tabs[1] = tabs[2] = false;
    }
    return tabs;
}

std::vector<bool> UIPanelItem::HomeItemsFor(const PObject_Base* building) {
    // Every item starts off. The general rules by type come first and the blocks for research and
    // dams correct them afterwards, so the order of the blocks matters.
    std::vector<bool> items(UIHomeWindow::kItemCount, false);
    if (!building) return items;
    const bool dam = Is<BarragemTechnology>(building);
    if (Is<EolicTechnology>(building)) Set(items, Items::WindSpeed, true);
    if (dam) Set(items, Items::AddWaterWheel, true);
    // An exact Porto matches none of the rules and ends with no home items.
    if (!Is<Porto>(building)) {
        if (Is<Heliporto>(building)) {
            Set(items, Items::TravelToOtherMap, true);
            // On other maps the heliport offers only the trip.
            if (GameManager::CurrentMapIndex == 1) Set(items, Items::Move, true);
        } else if (IsOrSub<GenericEnergyTechnology>(building) && !Is<ElectricCentral>(building)) {
            // The exclusion above tests the exact type, so a subclass of ElectricCentral that is
            // also an energy node lands here and gets these three items instead of
            // SellElectricity.
            Set(items, Items::Move, true);
            Set(items, Items::Repair, true);
            Set(items, Items::Destroy, true);
        } else if (IsOrSub<ElectricCentral>(building)) {
            Set(items, Items::SellElectricity, true);
        } else if (Is<RemovableSceneObject>(building)) {
            Set(items, Items::Destroy, true);
        }
    }
    // Sets all three items whatever the branches above decided. Repair is switched off explicitly
    // in case the energy node branch turned it on.
    if (Is<GenericResearch>(building)) {
        Set(items, Items::Move, true);
        Set(items, Items::Destroy, true);
        Set(items, Items::Repair, false);
    }
    // Takes back Move and Destroy, which the energy node branch may have set. Repair is left as it
    // was, so a dam that is an energy node shows Repair and AddWaterWheel.
    if (dam) {
        Set(items, Items::Move, false);
        Set(items, Items::Destroy, false);
    }
    return items;
}

namespace {
// A tree or a rock has no catalog record: its own picture from the icon set.
const char* SceneryIconName(const PObject_Base* building) {
    const auto* scenery = dynamic_cast<const RemovableSceneObject*>(building);
    // The cast of a null building is null, so the first test also protects the read of `build`.
    if (!scenery || building->build) return nullptr;
    return scenery->IsTree() ? "Tree" : "Rock";
}
}  // namespace

// Tries the catalog icon, then the tree or rock picture, then a general one for research or
// energy. A picture that does not load falls through to the next step, so a record with a broken
// icon path still gets an icon.
std::shared_ptr<const engine::Sprite> UIPanelItem::IconOf(const PObject_Base* building) {
    const SO_Base* record = building ? building->build : nullptr;
    if (std::shared_ptr<const engine::Sprite> icon = record && !record->Icon.empty() ? record->GetIcon() : nullptr) return icon;
    if (const char* scenery = SceneryIconName(building))
        if (std::shared_ptr<const engine::Sprite> icon = engine::Sprite::Load(std::string("Icons/") + scenery)) return icon;
    return engine::Sprite::Load(IsOrSub<GenericResearch>(building) ? "UI/Skin/Research" : "UI/Skin/Bolt");
}

void UIPanelItem::Fill() {
    PObject_Base* building = instance.Get();
    if (!building) return;
    // Each filling allows one trip again; TravelAction sets the flag to ignore repeated presses.
    travelStarted = false;
    updateTime = 0.0f;
    FillHeader();

    // Tabs.
    ActiveWindows = TabsFor(building);
    if (!topMenu) topMenu = GetComponentInChildren<TopWindowMenu>(true);
    if (TopWindowMenu* menu = topMenu.Get()) menu->ActivateWindows(ActiveWindows);

    // The information and connection windows.
    if (InformationPanel* info = Information()) info->Initialize(building);
    // The list is rebuilt from the strip on each filling, so no window is entered twice. The
    // windows are started at the end of this method.
    inputref.clear();
    if (const engine::GameObject* strip = windowContainer.Get())
        for (InputOutputWindow* w : strip->GetComponentsInChildren<InputOutputWindow>(true)) inputref.emplace_back(w);

    // The exact type has just been checked, which is what makes the static_cast below valid.
    if (Is<Porto>(building)) {
        if (ShipOrdersWindow* orders = Orders()) orders->Initialize(static_cast<Porto*>(building));
        if (auto* storage = Window<HarborStorageWindow>()) storage->Initialize(static_cast<Porto*>(building));
    }
    if (auto* steam = Window<SteamTechWindow>()) steam->Initialize(building);
    if (auto* nuclear = Window<NuclearTechWindow>()) nuclear->Initialize(building);
    if (auto* dam = dynamic_cast<BarragemTechnology*>(building); dam && Is<BarragemTechnology>(building))
        if (const engine::GameObject* strip = windowContainer.Get())
            for (UIBarragem* window : strip->GetComponentsInChildren<UIBarragem>(true)) window->Initialize(dam);

    HomeItems();
    // Only an energy node can start the connection windows; for other buildings they are left as
    // they are, and TabsFor has switched their tabs off.
    for (const engine::Ref<InputOutputWindow>& w : inputref)
        if (InputOutputWindow* window = w.Get())
            if (auto* node = dynamic_cast<GenericEnergyTechnology*>(building)) window->StartUp(node);
}

// Kept apart from Fill so that a change of language can rewrite the header without initializing
// the windows again.
void UIPanelItem::FillHeader() {
    PObject_Base* building = instance.Get();
    if (!building) return;
    // Update compares against this value. If it were not stored here, Update would rewrite the
    // header and remake the home buttons every frame.
    shownLanguage_ = GameManager::language;
    const SO_Base* record = building->build;
    // Loaded separately from IconOf because the outline must match the catalog or scenery picture.
    // A catalog sprite named "Mill" leads to "Outline/outline_Mill" and a tree to
    // "Outline/outline_Tree", while the general fallback icon gets no outline.
    const std::shared_ptr<const engine::Sprite> catalogIcon = record && !record->Icon.empty() ? record->GetIcon() : nullptr;
    const std::shared_ptr<const engine::Sprite> icon = IconOf(building);
    const char* scenery = SceneryIconName(building);
    const std::shared_ptr<const engine::Sprite> outline =
        catalogIcon ? engine::Sprite::Load("Outline/outline_" + catalogIcon->name)
        : scenery   ? engine::Sprite::Load(std::string("Outline/outline_") + scenery)
                    : nullptr;
    for (const engine::Ref<engine::Image>& img : itemOutlineIcon)
        if (engine::Image* i = img.Get()) {
            i->SetSprite(outline);
            i->SetEnabled(outline != nullptr);  // no outline picture: nothing rather than a blank square
        }
    for (const engine::Ref<engine::Image>& img : itemIcon)
        if (engine::Image* i = img.Get()) i->SetSprite(icon);
    // Without a record the object's own name is the title and the description is empty; trees and
    // rocks replace both below.
    std::string name = record ? record->GetName() : building->gameObject()->name();
    std::string description = record ? record->GetDescription() : std::string();
    if (const auto* scenery = dynamic_cast<const RemovableSceneObject*>(building); scenery && !record) {
        name = scenery->IsTree() ? Localisation::Choose("Árvore", "Tree", "Árbol") : Localisation::Choose("Pedra", "Rock", "Roca");
        description = Localisation::Choose("Remova-a para construir aqui", "Clear it to build here", "Quítala para construir aquí");
    }
    // The harbor's record describes its upgrade (the Upgrades list adds the level); the panel tells its level.
    if (const auto* harbor = dynamic_cast<const Porto*>(building)) description = harbor->PanelDescription();
    for (const engine::Ref<engine::Text>& t : itemTitle)
        if (engine::Text* text = t.Get()) text->SetText(name);
    for (const engine::Ref<engine::Text>& t : itemDescription)
        if (engine::Text* text = t.Get()) text->SetText(description);
}

void UIPanelItem::HomeItems() {
    if (!homeWindow) homeWindow = GetComponentInChildren<UIHomeWindow>(true);
    UIHomeWindow* home = homeWindow.Get();
    PObject_Base* building = instance.Get();
    if (!home || !building) return;
    // This destroys the old buttons with their actions, so everything below must run again after
    // it. Attaching an action to an item that was not made does nothing, which is why the
    // conditions below can be wider than those in HomeItemsFor: a heliport gets a Destroy action
    // here but has no such button.
    home->Initialize(HomeItemsFor(building), building);

    const bool dam = Is<BarragemTechnology>(building);
    if (Is<Heliporto>(building)) home->TryUpdateButtonAction(Items::TravelToOtherMap, [this] { TravelAction(); });
    if (!Is<ElectricCentral>(building) && !IsOrSub<RemovableSceneObject>(building) && !Is<Porto>(building)) {
        home->TryUpdateButtonAction(Items::Destroy, [this] { DestroyAction(); });
        if (!dam) home->TryUpdateButtonAction(Items::Move, [this] { MoveAction(); });
        if (IsOrSub<GenericEnergyTechnology>(building)) home->TryUpdateButtonAction(Items::Repair, [this] { RepairAction(); });
    }
    if (Is<ElectricCentral>(building)) home->TryUpdateButtonAction(Items::SellElectricity, [this] { SellAction(); });
    if (IsOrSub<RemovableSceneObject>(building))
        home->TryUpdateButtonAction(Items::Destroy, [this] {
            // Scenery is removed through its own method instead of DestroyAction, and the panel is
            // not closed here.
            if (auto* scenery = dynamic_cast<RemovableSceneObject*>(instance.Get())) scenery->RemoveThis();
        });
    if (dam) home->TryUpdateButtonAction(Items::AddWaterWheel, [this] { AddWaterWheelAction(); });
    // Comes last because Initialize wrote only the plain titles and descriptions; this puts the
    // live values over them.
    RefreshHomeWindowButtons();
}

// Changes texts only and makes no buttons, so it can be called as often as needed. HomeItems must
// have run before, since it finds the home window.
void UIPanelItem::RefreshHomeWindowButtons() {
    UIHomeWindow* home = homeWindow.Get();
    PObject_Base* building = instance.Get();
    if (!home || !building) return;
    // The speed is rounded to a whole number: 12.6 becomes 13.
    if (Is<EolicTechnology>(building))
        home->TryUpdateButtonInfo(Items::WindSpeed, home->GetButtonTitle(Items::WindSpeed),
                                  fmt::format("{} KM/H", std::nearbyint(WindControl::windSpeed)));
    auto* node = dynamic_cast<GenericEnergyTechnology*>(building);
    // The second test admits a dam even if it is not an energy node, so `node` may be null below
    // and the price then falls back to 0.
    if ((node && !Is<ElectricCentral>(building)) || Is<BarragemTechnology>(building)) {
        const SO_Build* record = node ? node->BuildRecord() : nullptr;
        // With automatic repair the button tells whether it is on, in place of a price. A record
        // exists only when `node` does, so `node` can be used here.
        if (record && record->GetAutoRepair()) {
            home->TryUpdateButtonInfo(Items::Repair, Localisation::Choose("Auto reparo", "Auto repair", "Auto reparación"),
                                      node->IsAutoRepairEnabled()
                                          ? Localisation::Choose("Ativado", "Enabled", "Habilitado")
                                          : Localisation::Choose("Desativado", "Disabled", "Discapacitado"));
        } else {
            home->TryUpdateButtonInfo(Items::Repair, home->GetButtonTitle(Items::Repair) + " 5%",
                                      GameManagerClasses::FormatCurrency(node ? node->GetRepairPrice() : 0.0f),
                                      GameManager::Currency::Money);
        }
    }
    // A dam's wheels: how many are installed, of how many, and the price of the next.
    if (auto* dam = dynamic_cast<BarragemTechnology*>(building); dam && Is<BarragemTechnology>(building))
        home->TryUpdateButtonInfo(Items::AddWaterWheel,
                                  fmt::format("{} - {}/{}", home->GetButtonTitle(Items::AddWaterWheel), dam->GetWaterWheelAmount(),
                                              dam->GetMaxWaterWheelAmount()),
                                  GameManagerClasses::FormatCurrency(WaterWheelPrice(*dam)), GameManager::Currency::Money);
    // A tree's or rock's clearing: how many of its kind are being cleared on the map, of how many, and the price.
    if (const auto* scenery = dynamic_cast<const RemovableSceneObject*>(building)) {
        // The limit and the price both depend on the kind, so trees and rocks are counted
        // separately on the current map.
        const int map = GameManager::CurrentMapIndex;
        const bool tree = scenery->IsTree();
        home->TryUpdateButtonInfo(Items::Destroy,
                                  fmt::format("{} - {} / {}", home->GetButtonTitle(Items::Destroy), RockTreeData::InClearing(map, tree),
                                              tree ? RockTreeData::MaxRemovingTrees : RockTreeData::MaxRemovingRocks),
                                  GameManagerClasses::FormatCurrency(RockTreeData::PriceOf(map, tree)), GameManager::Currency::Money);
    }
    // The amount is cut, not rounded: 1249.9 received shows as 1249.
    if (auto* central = dynamic_cast<ElectricCentral*>(building); central && Is<ElectricCentral>(building))
        home->TryUpdateButtonInfo(Items::SellElectricity, home->GetButtonTitle(Items::SellElectricity),
                                  GameManagerClasses::FormatCurrency(std::trunc(central->EnergyReceived)),  // what a sale pays
                                  GameManager::Currency::Money);
}

void UIPanelItem::Update() {
    const PObject_Base* building = instance.Get();
    if (building && GameManager::language != shownLanguage_) {
        // A change of language while the panel is open: its header, tab title and home buttons follow.
        FillHeader();
        if (TopWindowMenu* menu = topMenu.Get()) menu->RefreshTitle();
        // The buttons are made anew, not just refreshed, because some of them, such as Move, get
        // their texts only in Initialize.
        HomeItems();
    }
    // Energy received and wind speed change without the player doing anything. Other buildings are
    // refreshed by their actions or on the next filling. A null building also leaves here.
    if (!Is<ElectricCentral>(building) && !Is<EolicTechnology>(building)) return;
    updateTime += engine::Time::deltaTime();
    if (updateTime < 1.0f) return;
    // Starts again from zero and drops the excess, so two refreshes are at least one second apart.
    updateTime = 0.0f;
    RefreshHomeWindowButtons();
}

// ---------------------------------------------------------------------------------------------------
// Actions

void UIPanelItem::MoveAction() {
    PObject_Base* building = instance.Get();
    if (!building) return;
    // The panel's own build script is preferred, and number 0 stands in when none is set. If
    // neither exists the method leaves before CloseUI, so the panel stays open.
    SO_UI_Root* root = BuildUiScript.Get();
    if (!root) root = SO_UI_Root::Find(0);
    if (!root) return;
    if (TapOnObject* tap = Tap()) tap->CloseUI();
    root->BeginMove(building);  // the build window's confirm and cancel end it
}

void UIPanelItem::RepairAction() {
    BuildingActions::Repair(instance.Get());  // nothing at full health or when the player cannot pay
    // The repair price is read again, as the repair may have changed it.
    RefreshHomeWindowButtons();
}

void UIPanelItem::DestroyAction() {
    GameManagerClasses::PlayButtonSound();
    // Read before the panel closes, so the destruction does not depend on what closing does to
    // `instance`. The panel closes first so that it is not left open on a building being
    // destroyed.
    PObject_Base* building = instance.Get();
    if (TapOnObject* tap = Tap()) tap->CloseUI();
    BuildingActions::Destroy(building);
}

// A wheel costs half the dam's price: 5000 gives 2500. Without a record it is 0. The button text
// and the purchase both use this method, so the player pays the price shown.
float UIPanelItem::WaterWheelPrice(const BarragemTechnology& dam) {
    return dam.build ? dam.build->GetPrice() / 2.0f : 0.0f;
}

void UIPanelItem::AddWaterWheelAction() {
    GameManagerClasses::PlayButtonSound();
    auto* dam = dynamic_cast<BarragemTechnology*>(instance.Get());
    if (!dam) return;
    // The funds are checked before a wheel is tried, and payment comes last. At a price of 2500, a
    // player with 2000 gets no attempt at placing one, and a player with 3000 keeps 500 if the
    // wheel is placed.
    const float price = WaterWheelPrice(*dam);
    // The money goes only for a wheel that found its place.
    if (GameManager::Money >= price && dam->BuyWaterWheel()) GameManagerClasses::RemoveMoney(price);
    RefreshHomeWindowButtons();
}

void UIPanelItem::SellAction() {
    auto* central = dynamic_cast<ElectricCentral*>(instance.Get());
    if (!central) return;
    BuildingActions::Sell(*central);
    // Shows the amount after the sale at once instead of waiting for the next timed refresh in
    // Update.
    RefreshHomeWindowButtons();
}

void UIPanelItem::TravelAction() {
    GameManagerClasses::PlayButtonSound();
    // The first press starts the trip and further ones only make the sound, until Fill clears the
    // flag.
    if (travelStarted) return;
    travelStarted = true;
    auto* heliport = dynamic_cast<Heliporto*>(instance.Get());
    if (!heliport) return;
    // Saved before the trip begins, while CurrentMapIndex still names the map being left.
    if (GameManager* manager = engine::SceneService<GameManager>::Get()) manager->SaveGame();
    // Map 1 leads to map 2, and any other map leads back to 1.
    heliport->IniciaViagem(GameManager::CurrentMapIndex == 1 ? 2 : 1);
    if (TapOnObject* tap = Tap()) tap->CloseUI();
}
