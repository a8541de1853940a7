// One list of the build menu: its catalog records and its entries.
#pragma once

#include <vector>

#include "platform/GameObject.h"

class SO_Base;

class SO_UI_Root : public engine::Component {
    VI_COMPONENT(SO_UI_Root)
public:
    std::vector<SO_Base*> items;  // the records the list sells, in list order
    bool UpdateItems = false;     // a refresh of every entry is pending

    // Asks the list to refresh all its entries.
    void UpdateAllItems() { UpdateItems = true; }
};
