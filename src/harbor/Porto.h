// The harbor: fuel stock, orders and the ship's timing.
#pragma once

#include "energy/PObject_Base.h"

class Porto : public PObject_Base {
    VI_COMPONENT(Porto)
public:
    // The harbor's class-wide frame work, run whether or not the harbor object exists. The harbor work
    // fills it in.
    static void HarborStaticUpdate() {}
};
