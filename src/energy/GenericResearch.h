// A research center: yields research points every tick.
#pragma once

#include "energy/PObject_Base.h"

class GenericResearch : public PObject_Base {
    VI_COMPONENT(GenericResearch)
public:
    // Production phase of the tick.
    void Research() {}
};
