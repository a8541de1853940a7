// Registration of the world: the day clock, the weather, the day and night presentation, the river and
// dam, the water wheel.
#pragma once

void RegisterWorld();
// Console commands (WorldCommands.cpp) and the state sections (WorldState.cpp).
void RegisterWorldCommands();
void RegisterWorldState();
