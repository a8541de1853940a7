/*
 * Runs one build-menu list together with the build window used for buying and for moving
 * buildings. InstantiateItems makes one entry per record and UpdateItem refreshes it; a tap
 * reaches PurchaseItem, which records the choice in CurrentPurchase. Upgrades and other
 * non-building records are settled at once, while a building record spawns a disabled copy, held
 * in BuildReference until it is placed and paid for or destroyed. BeginMove holds a copy of a
 * standing building in the same BuildReference, and MovedBuilding tells the window's two buttons
 * that a move is under way.
 */
#include "catalog/SO_UI_Root.h"

#include <fmt/format.h>

#include <limits>
#include <typeinfo>

#include "catalog/AdjustRedMesh.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogIcons.h"
#include "catalog/PlaceableObject.h"
#include "catalog/SO_Base.h"
#include "catalog/SO_UI_Item.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/BuildingActions.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/PObject_Base.h"
#include "harbor/Porto.h"
#include "persistence/OfflineBonus.h"
#include "platform/Camera.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "platform/Sprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "ui/Tutorial.h"
#include "ui/WindowManager.h"
#include "world/BarragemTechnology.h"

namespace {

// Matches part of a name, so "Harbor" would also accept a record called "Harbor_2"; a null record
// matches nothing.
bool NameHas(const SO_Base* record, std::string_view part) {
    return record && record->name().find(part) != std::string::npos;
}

// Compares the dynamic type, so a class derived from SO_Build does not match, unlike with
// dynamic_cast. A match is what makes the static_cast in PurchaseItem valid.
bool ExactlyBuild(const SO_Base* record) { return record && typeid(*record) == typeid(SO_Build); }
bool ExactlyUpgrade(const SO_Base* record) { return record && typeid(*record) == typeid(SO_Upgrade); }

engine::Button* NamedButton(engine::GameObject* window, std::string_view part) {
    if (!window) return nullptr;
    for (engine::Button* b : window->GetComponentsInChildren<engine::Button>(true))
        if (b->gameObject()->name().find(part) != std::string::npos) return b;
    return nullptr;
}

// Unlike NamedButton, this needs the whole object name to be equal.
engine::Image* NamedImage(engine::GameObject* window, std::string_view name) {
    if (!window) return nullptr;
    for (engine::Image* i : window->GetComponentsInChildren<engine::Image>(true))
        if (i->gameObject()->name() == name) return i;
    return nullptr;
}

void SetDisplayText(engine::GameObject* display, const std::string& text) {
    if (!display) return;
    if (engine::Text* t = display->GetComponentInChildren<engine::Text>(true)) t->SetText(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Content

void SO_UI_Root::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("ThisWindowIndex", ThisWindowIndex);
    v("ConfirmPurchaseBuildingIndex", ConfirmPurchaseBuildingIndex);
    v("ConfirmPurchaseBuilding", ConfirmPurchaseBuilding);
    v("Confirm_Money", Confirm_Money);
    v("Confirm_Research", Confirm_Research);
    v("buildEntryTemplate", buildEntryTemplate);
    v("otherEntryTemplate", otherEntryTemplate);
    v("BuildingParent", BuildingParent);
    std::vector<std::string> names;
    for (const SO_Base* record : items) names.push_back(record ? record->name() : std::string());
    v("items", names);
    std::vector<SO_Base*> records;
    for (size_t i = 0; i < names.size(); ++i) {
        // An empty name stays in the list as a null record, so the positions of the others do not
        // shift; a name that is not empty but unknown stops the load before items is replaced.
        SO_Base* record = names[i].empty() ? nullptr : Catalog::Find(names[i]);
        if (!record && !names[i].empty())
            throw engine::ContentError(fmt::format("{}: component SO_UI_Root: field \"items[{}]\": no catalog record named \"{}\"",
                                                   gameObject() ? gameObject()->transform().Path() : "?", i, names[i]));
        records.push_back(record);
    }
    items = std::move(records);
}

SO_UI_Root* SO_UI_Root::Find(int windowIndex) {
    for (SO_UI_Root* root : engine::FindObjectsOfType<SO_UI_Root>(true))
        if (root->ThisWindowIndex == windowIndex) return root;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Life

void SO_UI_Root::Start() {
    // Has to come first, because ConfirmButton and CancelButton search inside the panel found
    // here.
    LoadConfirmPanel();
    if (!BuildingParent) BuildingParent = engine::FindGameObject("Buildings");
    // The build window's buttons finish or abandon whatever this list is buying (nothing when idle).
    const engine::Ref<SO_UI_Root> self(this);
    // Handlers are appended, so several lists can share the window's buttons. They hold a Ref and
    // look the list up on each click, which makes them harmless once the list is gone.
    if (engine::Button* ok = ConfirmButton())
        ok->onClick.push_back([self] {
            if (SO_UI_Root* r = self.Get()) r->ConfirmPlacement();
        });
    if (engine::Button* cancel = CancelButton())
        cancel->onClick.push_back([self] {
            if (SO_UI_Root* r = self.Get()) r->CancelPlacement();
        });
    InstantiateItems();
}

void SO_UI_Root::OnDestroy() {
    // The copy in hand is not created under this list, so it would stay in the scene if it were
    // not destroyed here.
    if (PObject_Base* building = BuildReference.Get()) engine::Destroy(building->gameObject());
}

void SO_UI_Root::Update() {
    if (UpdateItems) {
        // Cleared before the routine starts, so one request starts one refresh.
        UpdateItems = false;
        StartRoutine(updateAllSmooth());
    }
    PObject_Base* building = BuildReference.Get();
    // With no building in hand the first-frame flag is armed again, so that the next one sets up
    // the slider afresh.
    if (!building) {
        tempReference.Reset();
        firstPlacingFrame_ = true;
        return;
    }
    engine::Slider* slider = BuildPanel_Slider.Get();
    // Runs once for each building taken in hand. The slider has to be seeded before its value is
    // copied into Rotation below, or the building would take the heading left over from the
    // previous one.
    if (firstPlacingFrame_) {
        firstPlacingFrame_ = false;
        tempReference = building->GetComponent<PlaceableObject>();
        // A bought building starts square to the map; a moved one keeps its heading until turned.
        if (slider) slider->SetValueWithoutNotify(IsPurchasing() ? 0.0f : building->transform().eulerAngles().y);
    }
    PlaceableObject* placement = tempReference.Get();
    if (placement && slider) placement->Rotation = slider->value();
    if (engine::Text* reason = BuildPanel_Reason.Get()) {
        // An empty reason clears the message as soon as the spot is valid or there is no placement
        // component. The comparison below avoids setting the same text again on each update.
        const std::string text = placement && !placement->IsAtValidPosition() ? placement->RefusalReason() : std::string();
        if (reason->text != text) reason->SetText(text);
    }
}

engine::Routine SO_UI_Root::updateAllSmooth() {
    // Refreshes one entry per frame to spread the work: 12 entries take 12 frames. Each pass reads
    // the size again, and UpdateItem checks the index too.
    for (size_t i = 0; i < instances.size(); ++i) {
        UpdateItem(static_cast<int>(i));
        co_await engine::NextFrame();
    }
}

engine::GameObject* SO_UI_Root::MenuRoot() const {
    engine::GameObject* go = gameObject();
    // Climbs four parents and gives null when the hierarchy ends sooner. The list therefore has to
    // stay at this depth below the object that is shown and hidden as the menu.
    for (int i = 0; i < 4 && go; ++i) go = go->parentObject();
    return go;
}

// Fills in references that are still unset, so it can be repeated before each purchase or move
// without replacing what the content assigned.
void SO_UI_Root::LoadConfirmPanel() {
    if (!windowManager) windowManager = engine::SceneService<WindowManager>::Get();
    WindowManager* wm = windowManager.Get();
    // The index counts children of the window manager's object, so reordering the windows there
    // changes which one is taken. An index outside the children leaves the panel unset.
    if (!ConfirmPurchaseBuilding && wm && ConfirmPurchaseBuildingIndex >= 0 &&
        ConfirmPurchaseBuildingIndex < wm->gameObject()->childObjectCount())
        ConfirmPurchaseBuilding = wm->gameObject()->childObject(ConfirmPurchaseBuildingIndex);
    engine::GameObject* window = ConfirmPurchaseBuilding.Get();
    if (!window) return;
    if (!BuildPanel_Slider) BuildPanel_Slider = window->GetComponentInChildren<engine::Slider>(true);
    // Takes the first text the search returns, so a text placed ahead of the title in the window
    // would be used as the title.
    if (!BuildPanel_WindowTitle) BuildPanel_WindowTitle = window->GetComponentInChildren<engine::Text>(true);
    if (!BuildPanel_ItemIcon) BuildPanel_ItemIcon = NamedImage(window, "Icon");
    if (!BuildPanel_ItemIconOutline) BuildPanel_ItemIconOutline = NamedImage(window, "Outline");
    if (!BuildPanel_Reason)
        for (engine::Text* t : window->GetComponentsInChildren<engine::Text>(true))
            if (t->gameObject()->name() == "Reason") BuildPanel_Reason = t;
}

// These lookups rely on the object names containing "Ok_" and "Cancel_"; after a rename the button
// is not found and Start attaches no handler to it.
engine::Button* SO_UI_Root::ConfirmButton() const { return NamedButton(ConfirmPurchaseBuilding.Get(), "Ok_"); }
engine::Button* SO_UI_Root::CancelButton() const { return NamedButton(ConfirmPurchaseBuilding.Get(), "Cancel_"); }

// ---------------------------------------------------------------------------------------------------
// Entries

void SO_UI_Root::InstantiateItems() {
    // Guards against a second set of entries when the method is called again.
    if (created_) return;
    created_ = true;
    instances.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& path = ExactlyBuild(items[i]) ? buildEntryTemplate : otherEntryTemplate;
        const engine::GameObject* model = engine::Resources::LoadTemplate(path);
        SO_UI_Item* entry = nullptr;
        if (model) {
            engine::GameObject* copy = engine::Instantiate(model, &transform());
            copy->SetName(fmt::format("Item_{}", items[i] ? items[i]->name() : std::to_string(i)));
            entry = copy->GetComponent<SO_UI_Item>();
            if (!entry) engine::Log::Error("{}: the entry template has no SO_UI_Item", path);
        }
        // Added even when null, so that instances stays aligned with items and one index serves
        // both lists.
        instances.emplace_back(entry);
        UpdateItem(static_cast<int>(i));
    }
}

void SO_UI_Root::UpdateItem(int index) {
    if (index < 0 || static_cast<size_t>(index) >= items.size() || static_cast<size_t>(index) >= instances.size()) return;
    SO_Base* record = items[static_cast<size_t>(index)];
    SO_UI_Item* entry = instances[static_cast<size_t>(index)].Get();
    if (!record || !entry) return;

    bool locked = record->UnlockLevel > GameManager::Level;
    // On map index 1 the flag map1 decides, on other indexes map2. A record with map1 false is
    // locked on map index 1 whatever the player's level.
    if (const auto* b = dynamic_cast<const SO_Build*>(record))
        locked = locked || !(GameManager::CurrentMapIndex == 1 ? b->map1 : b->map2);
    // These rules go by record name: "Heliporto" is locked while hasHeliport is set and throughout
    // map index 2, and "Barragem" is locked while the scene has a BarragemTechnology.
    if ((GameManager::hasHeliport || GameManager::CurrentMapIndex == 2) && NameHas(record, "Heliporto")) locked = true;
    if (NameHas(record, "Barragem") && engine::SceneService<BarragemTechnology>::Get()) locked = true;

    entry->index = index;
    CatalogIcons::Apply(*record, entry->Image.Get(), entry->Tile.Get());
    if (NameHas(record, "Harbor")) {
        const Porto* harbor = engine::SceneService<Porto>::Get();
        // Without a Porto in the scene the entry is still shown, but locked and with no
        // description.
        if (!harbor) {
            entry->UpdateUi(record->GetName(), "", record->GetPrice(), nullptr, true);
            return;
        }
        // Adds two locks to the general ones: a harbor at level 3 or above, and a harbor that
        // cannot upgrade at the moment.
        locked = locked || harbor->currentLevel >= 3 || !harbor->CanUpgradeNow();
        entry->UpdateUi(record->GetName(), harbor->UpgradeDescription(record->GetDescription()), record->GetPrice(), nullptr,
                        locked);
    } else if (NameHas(record, "OfflineBonus")) {
        const int level = OfflineBonus::GetCurrentUpgradeLevel();
        float price = record->price;
        // Doubles the base price once per level owned: 100 at level 3 goes through 200 and 400 to
        // 800. ConfirmCurrentPurchase repeats this sum, so the two have to change together or the
        // price shown differs from the price taken.
        for (int i = 0; i < level; ++i) price += price;
        const std::string cap = Localisation::Choose(" Tempo máximo atual: ", " Maximum time now: ", " Tiempo máximo actual: ");
        entry->UpdateUi(record->GetName(), record->GetDescription() + cap + OfflineBonus::GetMaxTimeFormatedString() + ".",
                        price, nullptr, locked);
    } else {
        entry->UpdateUi(record->GetName(), record->GetDescription(), record->GetPrice(), nullptr, locked);
    }
}

// ---------------------------------------------------------------------------------------------------
// Purchase

void SO_UI_Root::PurchaseItem(int index) {
    if (IsPurchasing() || index < 0 || static_cast<size_t>(index) >= items.size()) return;
    SO_Base* record = items[static_cast<size_t>(index)];
    const SO_UI_Item* entry = static_cast<size_t>(index) < instances.size() ? instances[static_cast<size_t>(index)].Get() : nullptr;
    // An exact balance is enough. This test uses GetPrice; the amount for an "OfflineBonus" record
    // is worked out and tested separately in ConfirmCurrentPurchase.
    if (!record || GameManager::Money < record->GetPrice() || (entry && entry->IsLocked())) return;

    if (ExactlyBuild(record)) {
        auto* build = static_cast<SO_Build*>(record);
        const bool hasModel = build->HasBuildTemplate() &&
                              engine::Resources::ResolvePath(build->BuildTemplate, {".json"}, false).has_value();
        engine::GameObject* model = hasModel ? build->GetBuildTemplate() : nullptr;
        // Tested before CurrentPurchase is set and before the window opens, so a refusal leaves
        // nothing to undo.
        if (!model || !model->GetComponent<PObject_Base>()) {
            engine::Log::Warning("build menu: {} cannot be built yet (it has no building template)", record->name());
            return;
        }
        CurrentPurchase = index;
        LoadConfirmPanel();
        PrepareBuildWindow(*build);
        // The build window shows what the confirm will take.
        if (engine::GameObject* m = Confirm_Money.Get()) m->SetActive(true);
        if (engine::GameObject* r = Confirm_Research.Get()) r->SetActive(false);
        SetDisplayText(Confirm_Money.Get(), GameManagerClasses::FormatCurrency(record->GetPrice()));
        engine::Transform* parent = BuildingParent ? &BuildingParent->transform() : nullptr;
        engine::GameObject* copy = engine::Instantiate(model, parent);
        auto* building = copy->GetComponent<PObject_Base>();
        // The building component stays off while the copy is being positioned;
        // ConfirmCurrentPurchase turns it on once Place has succeeded.
        building->SetEnabled(false);
        BuildReference = building;
        Tutorial::StartTutorial(Tutorial::BuildingPanel, copy);
        auto* placement = copy->GetComponent<PlaceableObject>();
        if (!placement) return;  // nothing to drag: the build window's cancel takes it away
        placement->Placed = false;
        // A static object keeps the position it was created with, so it is neither made draggable
        // nor moved to the centre of the view.
        if (placement->staticObject) return;
        placement->SetEnabled(true);
        PositionAtViewCentre(building, *placement);
        return;
    }

    // With no copy to position, the purchase is settled within this call. CurrentPurchase has to
    // be set first, because ConfirmCurrentPurchase uses it to find the record.
    CurrentPurchase = index;
    const bool upgrade = ExactlyUpgrade(record);
    if (engine::GameObject* m = Confirm_Money.Get()) m->SetActive(upgrade);
    if (engine::GameObject* r = Confirm_Research.Get()) r->SetActive(!upgrade);
    SetDisplayText(upgrade ? Confirm_Money.Get() : Confirm_Research.Get(), GameManagerClasses::FormatCurrency(record->GetPrice()));
    ConfirmCurrentPurchase();
}

// Casts a ray through the middle of the screen and puts the building on the terrain it hits,
// raised to the water where that is higher. Terrain at height 2 with water at height 5 gives
// height 5 at the terrain's x and z. With water alone the building goes to the water point, and
// with no usable hit it stays where it is.
void SO_UI_Root::PositionAtViewCentre(PObject_Base* building, const PlaceableObject& placement) const {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const glm::vec2 centre(static_cast<float>(camera->pixelWidth() / 2), static_cast<float>(camera->pixelHeight() / 2));
    // Minus infinity stands for no water found, so the first real height replaces it and the test
    // after the loop can tell the cases apart.
    constexpr float kLow = -std::numeric_limits<float>::infinity();
    glm::vec3 water(kLow);
    bool terrain = false;
    engine::Transform& t = building->transform();
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(camera->ScreenPointToRay(centre))) {
        const engine::GameObject* go = hit.gameObject();
        if (!go) continue;
        if (go->CompareTag("Terrain")) {
            t.SetPosition(hit.point);
            terrain = true;
        } else if ((go->CompareTag("River") && placement.placeOnTerrain) || go->CompareTag("Ocean")) {
            // Keeps the highest water point of those hit. A river counts for objects with
            // placeOnTerrain, the ocean for others as well.
            if (hit.point.y > water.y) water = hit.point;
        }
    }
    if (terrain) {
        if (water.y > t.position().y) t.SetPosition({t.position().x, water.y, t.position().z});
    } else if (water.y > kLow) {
        t.SetPosition(water);
    }
}

void SO_UI_Root::ConfirmCurrentPurchase() {
    if (!IsPurchasing()) return;
    SO_Base* record = items[static_cast<size_t>(CurrentPurchase)];
    if (PObject_Base* building = BuildReference.Get()) {
        auto* placement = building->GetComponent<PlaceableObject>();
        // A refused spot returns before anything is charged and leaves the purchase open, so the
        // player can drag the copy elsewhere and confirm again.
        if (placement && !placement->Place()) return;
        for (AdjustRedMesh* area : building->GetComponentsInChildren<AdjustRedMesh>(true)) area->DeformMesh();
        building->SetEnabled(true);
        GameManager::GameBuildings.emplace_back(building);
        GameManagerClasses::RemoveMoney(record->GetPrice());
        if (auto* node = dynamic_cast<GenericEnergyTechnology*>(building)) node->EnableAutoRepair(true);
        engine::Physics::SyncTransforms();
        // Has to be cleared before CancelCurrentPurchase, which destroys whatever BuildReference
        // still holds; in the other order the building just paid for would be removed.
        BuildReference.Reset();
        CancelCurrentPurchase();
        return;
    }
    // Read before OnPurchase, because an upgrade's price doubles with each level bought: with base
    // price 100 and one level owned, 200 is taken, not the 400 of the next level.
    float amount = record->GetPrice();
    if (NameHas(record, "Harbor")) {
        // Paid only when the harbor took the level (a ship may have come since the list was drawn).
        Porto* harbor = engine::SceneService<Porto>::Get();
        const bool upgraded = harbor && harbor->Upgrade();
        // Runs whether or not the harbor took the level, so the entry shows its present state in
        // both cases.
        UpdateItem(CurrentPurchase);
        if (!upgraded) {
            CancelCurrentPurchase();
            return;
        }
    } else if (NameHas(record, "OfflineBonus")) {
        // Worked out before Upgrade raises the level: base price 100 at level 2 costs 400. The
        // balance is compared with this doubled amount, and a shortfall ends the purchase without
        // a charge.
        amount = record->price;
        for (int i = 0, level = OfflineBonus::GetCurrentUpgradeLevel(); i < level; ++i) amount += amount;
        if (GameManager::Money < amount) {
            CancelCurrentPurchase();
            return;
        }
        OfflineBonus::Upgrade();
        UpdateItem(CurrentPurchase);
    }
    GameManagerClasses::RemoveMoney(amount);
    record->OnPurchase();
    CancelCurrentPurchase();
}

// The common end of finished and abandoned purchases; it does nothing when idle. A copy still in
// BuildReference is treated as abandoned and destroyed.
void SO_UI_Root::CancelCurrentPurchase() {
    if (!IsPurchasing()) return;
    if (PObject_Base* building = BuildReference.Get()) engine::Destroy(building->gameObject());
    // Needs CurrentPurchase to be valid still, so the reset to -1 comes later. Other records never
    // opened the build window and leave it alone.
    if (ExactlyBuild(items[static_cast<size_t>(CurrentPurchase)])) EndBuildWindow();
    PlaceableObject::ReleaseCamera();
    GameManagerClasses::SetIsPlacingObject(false);
    CurrentPurchase = -1;
    BuildReference.Reset();
}

// ---------------------------------------------------------------------------------------------------
// The build window

void SO_UI_Root::PrepareBuildWindow(const SO_Build& item) {
    if (engine::GameObject* menu = MenuRoot()) menu->SetActive(true);
    // These settings are undone by EndBuildWindow. BlockSwitch goes on last, after Display has
    // switched to the build window.
    if (WindowManager* wm = windowManager.Get()) {
        wm->DisableOnClose = false;
        wm->CanPress = true;  // the menu buttons' debounce must not keep the build window shut
        if (wm->currentOpenWindow != ConfirmPurchaseBuildingIndex) wm->Display(ConfirmPurchaseBuildingIndex);
        wm->BlockSwitch = true;
    }
    if (engine::Image* icon = BuildPanel_ItemIcon.Get()) {
        CatalogIcons::Apply(item, icon, nullptr);
        if (engine::Image* outline = BuildPanel_ItemIconOutline.Get()) {
            // The record's outline picture when there is one; else the skin's ring in the kind's colour.
            const auto picture = CatalogIcons::Picture(item);
            // A picture named "Solar" gives "Outline/outline_Solar". Without a picture the path
            // stays empty and the ring is used.
            const std::string path = picture ? "Outline/outline_" + picture->name : std::string();
            if (!path.empty() && engine::Resources::ResolvePath(path, {".png"}, false)) {
                outline->SetSprite(path);
                // Resets the tint that the ring may have left on this image for an earlier item.
                outline->color = glm::vec4(1.0f);
            } else {
                outline->SetSprite("UI/Skin/Panel");
                outline->color = CatalogIcons::TileColor(item);
            }
        }
    }
    if (engine::Text* title = BuildPanel_WindowTitle.Get()) title->SetText(Localisation::Choose("Construir", "Build", "Construir"));
    if (engine::Text* reason = BuildPanel_Reason.Get()) reason->SetText("");
    GameManagerClasses::ActiveRedMesh(true);
}

void SO_UI_Root::EndBuildWindow() {
    GameManagerClasses::ActiveRedMesh(false);
    if (WindowManager* wm = windowManager.Get()) {
        // The switch block is lifted and DisableOnClose restored before CloseAll, so the closing
        // runs under the normal settings.
        wm->BlockSwitch = false;
        wm->DisableOnClose = true;
        wm->CloseAll();
    }
    if (engine::GameObject* menu = MenuRoot()) menu->SetActive(false);
}

void SO_UI_Root::SetBuildReference(PObject_Base* building) { BuildReference = building; }

// Forgets the building without destroying it; a caller giving up a copy has to destroy it first,
// as CancelMove does.
void SO_UI_Root::ClearBuildReference() {
    BuildReference.Reset();
    tempReference.Reset();
}

// ---------------------------------------------------------------------------------------------------
// Moving a building

PObject_Base* SO_UI_Root::BeginMove(PObject_Base* building) {
    // Null tells the caller that no move began. These tests and the two below come before any
    // change, so a refusal leaves the window and the building as they were.
    if (!building || IsPurchasing() || IsMoving() || BuildReference) return nullptr;
    auto* record = dynamic_cast<SO_Build*>(building->build);
    if (!record || !building->GetComponent<PlaceableObject>()) return nullptr;
    LoadConfirmPanel();
    if (!BuildingParent) BuildingParent = engine::FindGameObject("Buildings");
    ClearBuildReference();
    PrepareBuildWindow(*record);
    // A move costs nothing: no price in the build window.
    if (engine::GameObject* m = Confirm_Money.Get()) m->SetActive(false);
    if (engine::GameObject* r = Confirm_Research.Get()) r->SetActive(false);
    const bool wasEnabled = building->enabled();
    building->SetEnabled(false);  // the copy's building component starts off
    engine::Transform* parent = BuildingParent ? &BuildingParent->transform() : nullptr;
    engine::GameObject* copy = engine::Instantiate(building->gameObject(), building->transform().position(),
                                                   building->transform().rotation(), parent);
    // The original gets its own state back right after copying, so it is not left switched off
    // during the move.
    building->SetEnabled(wasEnabled);
    auto* placement = copy->GetComponent<PlaceableObject>();
    placement->Placed = false;
    placement->movedFrom = building->gameObject();  // the copy looks through the building it replaces
    placement->SetEnabled(true);
    auto* moved = copy->GetComponent<PObject_Base>();
    SetBuildReference(moved);
    // From here IsMoving is true and the window's buttons lead to ConfirmMove and CancelMove. The
    // original stays standing until the move is confirmed.
    MovedBuilding = building;
    return moved;
}

bool SO_UI_Root::IsMoving() const { return static_cast<bool>(MovedBuilding); }

bool SO_UI_Root::ConfirmMove() {
    if (!IsMoving()) return false;
    PObject_Base* old = MovedBuilding.Get();
    PObject_Base* moved = BuildReference.Get();
    const auto* copyNode = dynamic_cast<const GenericEnergyTechnology*>(moved);
    // The move is dropped when either building has disappeared, or when an energy copy has no
    // health left or is exploding. Copies of other kinds skip the health test.
    if (!old || !moved || (copyNode && (copyNode->Health <= 0.0f || copyNode->Health == GenericEnergyTechnology::kExploding))) {
        CancelMove();
        return false;
    }
    GameManagerClasses::PlayButtonSound();
    auto* placement = moved->GetComponent<PlaceableObject>();
    if (!placement || !placement->Place()) return false;  // not a free spot: the move goes on
    // Relocate needs both buildings, so it runs before EndMove drops the references to them.
    BuildingActions::Relocate(old, moved);
    EndMove();
    return true;
}

void SO_UI_Root::CancelMove() {
    if (!IsMoving()) return;
    GameManagerClasses::PlayButtonSound();
    // The original was never moved, so removing the copy is enough to restore the former state.
    if (PObject_Base* copy = BuildReference.Get()) engine::Destroy(copy->gameObject());
    EndMove();
}

void SO_UI_Root::ConfirmPlacement() {
    // A move does not set CurrentPurchase, so the two cases need separate endings; CancelPlacement
    // makes the same choice.
    if (IsMoving()) ConfirmMove();
    else ConfirmCurrentPurchase();
}

void SO_UI_Root::CancelPlacement() {
    if (IsMoving()) CancelMove();
    else CancelCurrentPurchase();
}

// Shared end of confirmed and cancelled moves. It destroys neither building: CancelMove has
// already removed the copy, and after ConfirmMove the placed one has to survive.
void SO_UI_Root::EndMove() {
    MovedBuilding.Reset();
    EndBuildWindow();
    ClearBuildReference();
    PlaceableObject::ReleaseCamera();
    GameManagerClasses::SetIsPlacingObject(false);
}
