// Registration of the maps: terrain, water and atmosphere of the map scenes, template copies in scenes,
// the loading screen, the heliport, the land plots, trees and rocks.
#pragma once

void RegisterMaps();
// The "land" section of the state JSON (MapsState.cpp).
void RegisterMapsState();
