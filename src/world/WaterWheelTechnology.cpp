#include "world/WaterWheelTechnology.h"
