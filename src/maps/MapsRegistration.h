// Registration of the maps: terrain, water and atmosphere of the map scenes, template copies in scenes,
// the loading screen, the heliport, trees and rocks.
#pragma once

void RegisterMaps();
