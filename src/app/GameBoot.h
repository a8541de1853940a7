// Start-up of the game, the same for the desktop and headless runs.
#pragma once

// Loads what the game needs to run and puts it on map 1. Returns false (after logging why) when the game
// cannot start.
bool BootGame();
