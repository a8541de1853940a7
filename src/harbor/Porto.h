// The harbor: fuel stock, orders and the ship's timing.
#pragma once

#include "energy/PObject_Base.h"

class Porto : public PObject_Base {
    VI_COMPONENT(Porto)
public:
    // The harbor's class-wide frame work, run whether or not the harbor object exists. The harbor work
    // fills it in.
    static void HarborStaticUpdate() {}

    int32_t currentLevel = 1;  // 1 to 3
    // The build menu's harbor upgrade: offered while the harbor can take it.
    bool CanUpgradeNow() const { return true; }
    void Upgrade() {
        if (currentLevel < 3) ++currentLevel;
    }
};
