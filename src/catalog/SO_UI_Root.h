// One list of the build menu: its catalog records and its entries. The build-menu work gives it its
// behaviour; content files already fill its list: "items": ["Solar_Small", "Transformator_Small", ...].
#pragma once

#include <vector>

#include "platform/GameObject.h"

class SO_Base;

class SO_UI_Root : public engine::Component {
    VI_COMPONENT(SO_UI_Root)
public:
    int ThisWindowIndex = 0;      // identifies the list; 0 is the building list
    std::vector<SO_Base*> items;  // the records the list sells, in list order
    bool UpdateItems = false;     // a refresh of every entry is pending

    // Asks the list to refresh all its entries.
    void UpdateAllItems() { UpdateItems = true; }

    // The records travel by their asset names; an unknown name fails the content file.
    void Reflect(engine::FieldVisitor& v) override;
};
