#include "harbor/NuclearTechnology.h"

int32_t NuclearTechnology::tickCountPerFuelUnit = NuclearTechnology::kTickCountPerFuelUnit;
