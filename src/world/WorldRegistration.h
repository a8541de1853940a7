// Registration of the world: the day clock, the wind, the river and dam, the water wheel.
#pragma once

void RegisterWorld();
