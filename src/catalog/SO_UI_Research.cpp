/*
 * Sells level unlocks and automatic repair for research points. Reflect loads and checks the
 * prices and the building records, Start builds the entries once, and later OnEnable calls refresh
 * them. Each entry's onTap carries its building position back to Unlock or Repair, which test
 * level and balance again before granting anything. The lists items and repairItems run parallel
 * to buildings, with an unset reference where no entry was made, and Fill updates or hides the
 * pair at one position.
 */
#include "catalog/SO_UI_Research.h"

#include <fmt/format.h>

#include <algorithm>

#include "catalog/Catalog.h"
#include "catalog/CatalogIcons.h"
#include "catalog/SO_Base.h"
#include "catalog/SO_UI_Item.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/GenericEnergyTechnology.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/ui/Image.h"
#include "platform/Resources.h"
#include "settings/Localisation.h"

void SO_UI_Research::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("entryTemplate", entryTemplate);
    v("unlockPrices", unlockPrices);
    // The negated comparison also rejects NaN, which a test for <= 0.0 would let through.
    for (size_t i = 0; i < unlockPrices.size(); ++i)
        if (!(unlockPrices[i] > 0.0))
            throw engine::ContentError(fmt::format("{}: component SO_UI_Research: field \"unlockPrices[{}]\": a price must be above 0, got {}",
                                                   gameObject() ? gameObject()->transform().Path() : "?", i, unlockPrices[i]));
    std::vector<std::string> names;
    for (const SO_Base* record : buildings) names.push_back(record ? record->name() : std::string());
    v("buildings", names);
    // The new list is collected separately and replaces buildings after the last name was found,
    // so a throw leaves the old list untouched. The dynamic_cast also rejects records that exist
    // but are not buildings.
    std::vector<SO_Base*> records;
    for (size_t i = 0; i < names.size(); ++i) {
        SO_Base* record = Catalog::Find(names[i]);
        if (!dynamic_cast<SO_Build*>(record))
            throw engine::ContentError(fmt::format("{}: component SO_UI_Research: field \"buildings[{}]\": no building record named \"{}\"",
                                                   gameObject() ? gameObject()->transform().Path() : "?", i, names[i]));
        records.push_back(record);
    }
    buildings = std::move(records);
}

double SO_UI_Research::UnlockPrice(int level) const {
    if (unlockPrices.empty()) return 0.0;
    // With prices {10, 20, 40}, level 0 clamps to 1 and costs 10, level 2 costs 20, and level 5
    // clamps to 3 and costs 40. The empty list has to be handled before this, because clamp needs
    // an upper bound that is not below 1.
    const size_t at = static_cast<size_t>(std::clamp(level, 1, static_cast<int>(unlockPrices.size())) - 1);
    return unlockPrices[at];
}

SO_Build* SO_UI_Research::BuildingAt(size_t position) const {
    return position < buildings.size() ? dynamic_cast<SO_Build*>(buildings[position]) : nullptr;
}

// For unlock levels 2, 3, 3, 4, position 2 is refused because position 1 already offers level 3;
// the other positions answer true.
bool SO_UI_Research::OffersUnlock(size_t position) const {
    const SO_Build* record = BuildingAt(position);
    if (!record) return false;
    for (size_t i = 0; i < position; ++i)
        if (const SO_Build* earlier = BuildingAt(i); earlier && earlier->UnlockLevel == record->UnlockLevel) return false;
    return true;
}

void SO_UI_Research::Translation() {
    unlockName = Localisation::Choose("Desbloquear", "Unlock", "Desbloquear");
    repairName = Localisation::Choose("Auto Reparo", "Auto Repair", "Auto Reparación");
    desc = Localisation::Choose("Reparo automático de ", "Automatic repair ", "Reparación automática de ");
}

void SO_UI_Research::Start() { Instantiate(); }

void SO_UI_Research::OnEnable() {
    // Before Instantiate has run there is nothing to refresh, and Instantiate fills the entries
    // itself.
    if (created_) Refresh();
}

void SO_UI_Research::Instantiate() {
    if (created_) return;
    created_ = true;
    Translation();
    const engine::GameObject* model = engine::Resources::LoadTemplate(entryTemplate);
    // Both lists get their full size before the template check, so Fill can index them even when
    // no entry could be made.
    items.assign(buildings.size(), {});
    repairItems.assign(buildings.size(), {});
    if (!model) return;
    // The callbacks keep a Ref instead of a raw this, so a tap arriving after the shop is gone
    // finds null and does nothing.
    const engine::Ref<SO_UI_Research> self(this);
    auto make = [&](size_t i, const char* kind, void (SO_UI_Research::*action)(size_t)) -> engine::Ref<SO_UI_Item> {
        engine::GameObject* copy = engine::Instantiate(model, &transform());
        copy->SetName(fmt::format("{}_{}", kind, buildings[i]->name()));
        auto* entry = copy->GetComponent<SO_UI_Item>();
        if (!entry) {
            engine::Log::Error("{}: the research entry template has no SO_UI_Item", entryTemplate);
            return {};
        }
        entry->currency = GameManager::Currency::Research;
        entry->index = static_cast<int>(i);
        entry->onTap = [self, i, action] {
            if (SO_UI_Research* shop = self.Get()) (shop->*action)(i);
        };
        return entry;
    };
    for (size_t i = 0; i < buildings.size(); ++i) {
        const SO_Build* record = BuildingAt(i);
        if (GameManager::Level < record->UnlockLevel && OffersUnlock(i)) items[i] = make(i, "Unlock", &SO_UI_Research::Unlock);
        // Buildings whose templates are not made yet offer no repair (and log nothing).
        const bool hasModel = record->HasBuildTemplate() &&
                              engine::Resources::ResolvePath(record->BuildTemplate, {".json"}, false).has_value();
        const engine::GameObject* model3d = hasModel ? record->GetBuildTemplate() : nullptr;
        const bool node = model3d && model3d->GetComponent<GenericEnergyTechnology>();
        if (node && !record->GetAutoRepair()) repairItems[i] = make(i, "Repair", &SO_UI_Research::Repair);
        Fill(i);
    }
}

void SO_UI_Research::Fill(size_t i) {
    const SO_Build* record = BuildingAt(i);
    if (!record) return;
    const std::string name = record->GetName();
    if (SO_UI_Item* unlock = items[i].Get()) {
        if (GameManager::Level >= record->UnlockLevel) {
            unlock->gameObject()->SetActive(false);  // reached another way (a loaded game, another entry)
        } else {
            // The last argument locks the entry until the player is one level below the building:
            // for unlock level 5, level 3 shows it locked and level 4 opens it.
            unlock->UpdateUi(name, unlockName + " " + name + ".", static_cast<float>(UnlockPrice(record->UnlockLevel)), nullptr,
                             GameManager::Level < record->UnlockLevel - 1);
            CatalogIcons::Apply(*record, unlock->Image.Get(), unlock->Tile.Get());
        }
    }
    if (SO_UI_Item* repair = repairItems[i].Get()) {
        if (record->GetAutoRepair()) {
            repair->gameObject()->SetActive(false);
        } else {
            // Opens at the building's own level. With unlock level 3 and prices {10, 20, 40, 80},
            // the repair costs half the price of level 4, which is 40.
            repair->UpdateUi(repairName, desc + name + ".", static_cast<float>(RepairPrice(record->UnlockLevel)), nullptr,
                             GameManager::Level < record->UnlockLevel);
            CatalogIcons::Apply(*record, repair->Image.Get(), repair->Tile.Get());
        }
    }
}

void SO_UI_Research::Refresh() {
    Translation();
    // The second bound ends the loop at once while items is still empty, before Instantiate.
    for (size_t i = 0; i < buildings.size() && i < items.size(); ++i) Fill(i);
}

void SO_UI_Research::Unlock(size_t i) {
    const SO_Build* record = BuildingAt(i);
    SO_UI_Item* entry = i < items.size() ? items[i].Get() : nullptr;
    // A hidden entry counts as sold, so a repeated tap cannot buy the same level again.
    if (!record || !entry || !entry->gameObject()->activeSelf()) return;
    const double price = UnlockPrice(record->UnlockLevel);
    if (GameManager::Research < price || GameManager::Level < record->UnlockLevel - 1) return;
    GameManager::Level += 1;
    // Has to follow the level change: Fill then opens the entries the new level allows and hides
    // those it has reached.
    Refresh();
    GameManagerClasses::RemoveResearchPoints(price);
    entry->gameObject()->SetActive(false);
    GameManagerClasses::UpdateUI_Data();
    GameManagerClasses::PlayLevelUpSound();
}

void SO_UI_Research::Repair(size_t i) {
    SO_Build* record = BuildingAt(i);
    SO_UI_Item* entry = i < repairItems.size() ? repairItems[i].Get() : nullptr;
    if (!record || !entry || !entry->gameObject()->activeSelf()) return;
    const double price = RepairPrice(record->UnlockLevel);
    // Stricter than Unlock: a building of unlock level 3 can be unlocked from level 2, but its
    // repair needs level 3.
    if (GameManager::Research < price || GameManager::Level < record->UnlockLevel) return;
    GameManagerClasses::PlayLevelUpSound();
    GameManagerClasses::EnableAutoRepair(record);
    GameManagerClasses::RemoveResearchPoints(price);
    // The player's level has not changed, so the locks of the other entries stay valid and this
    // entry alone is hidden.
    entry->gameObject()->SetActive(false);
}
