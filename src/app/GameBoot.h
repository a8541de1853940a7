// Start-up of the game, the same for the desktop and headless runs.
#pragma once

#include <optional>
#include <string>

// Registers every subsystem with the engine, in order: components for content files, class-wide resets,
// console commands and sections of the state JSON (each folder's <Folder>Registration.cpp). Once per
// process; later calls do nothing. BootGame calls it; tests and benchmarks call it before their first case.
void RegisterGame();

// Loads what the game needs to run and opens the loading screen, which puts the game on map 1 a few
// seconds of game time later (GameLoading() turns false). Returns false (after logging why) when the game
// cannot start.
bool BootGame();
// The first load (scenes and save file) has not finished yet.
bool GameLoading();

// Sends the application's quit event (the game saves, where it may). Returns why that save failed, when it
// was tried and did not succeed.
std::optional<std::string> QuitGame();
