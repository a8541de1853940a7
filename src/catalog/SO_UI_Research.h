// The research shop: level unlocks and automatic repair, sold for research points. Its entries are made
// from building records, once, when the shop is first shown; the level a building unlocks sets the
// prices: reaching level L costs `unlockPrices`[L - 1] points (content, paced by tools/balance.py), and
// the automatic repair of a building costs half the unlock of the level after the building's own.
//   - an unlock entry for every building still above the player's level, buyable from the level just
//     below it; it raises the level by one. Buildings sharing an unlock level share the first one's
//     entry, so no level is sold twice;
//   - an automatic-repair entry for every energy building whose repair is not unlocked yet, buyable
//     from its unlock level.
// Bought entries disappear; each showing of the shop refreshes texts and locks.
#pragma once

#include <string>
#include <vector>

#include "platform/GameObject.h"

class SO_Base;
class SO_Build;
class SO_UI_Item;

class SO_UI_Research : public engine::Component {
    VI_COMPONENT(SO_UI_Research)
public:
    std::vector<SO_Base*> buildings;  // building records, in display order (content: names)
    std::string entryTemplate;        // resource path of the entry template (an SO_UI_Item with a button)
    std::vector<engine::Ref<SO_UI_Item>> items;        // unlock entries by building position (unset: none)
    std::vector<engine::Ref<SO_UI_Item>> repairItems;  // repair entries by building position (unset: none)
    std::string unlockName, repairName, desc;          // texts in the current language

    // Research points to reach each level from the one below: [0] buys level 1 (content).
    std::vector<double> unlockPrices;

    // The price of reaching level (1 or more; beyond the list, the last price).
    double UnlockPrice(int level) const;
    // Automatic repair of a building unlocked at level: half the unlock of level + 1.
    double RepairPrice(int level) const { return UnlockPrice(level + 1) / 2.0; }

    void Instantiate();
    void Translation();
    // Texts and locks of every entry again (and entries no longer needed hidden).
    void Refresh();
    // The buttons of the entries at position i.
    void Unlock(size_t position);
    void Repair(size_t position);

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;

private:
    SO_Build* BuildingAt(size_t position) const;
    // The first building of the list with this unlock level offers its unlock.
    bool OffersUnlock(size_t position) const;
    void Fill(size_t position);
    bool created_ = false;
};
