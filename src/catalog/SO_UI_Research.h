// The research shop: level unlocks and automatic repair, sold for research points. Its entries are made
// from building records, once, when the shop is first shown; the place of a building in the list sets
// the prices: the unlock of the building at position i costs 20 × 4^(i+1) points (80, 320, 1280, 5120,
// ...), its automatic repair half that.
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

    static float UnlockPrice(size_t position);
    static float RepairPrice(size_t position) { return UnlockPrice(position) / 2.0f; }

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
