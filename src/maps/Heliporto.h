// The heliport: carries the player between the island and the valley.
#pragma once

#include "energy/PObject_Base.h"

class Heliporto : public PObject_Base {
    VI_COMPONENT(Heliporto)
};
