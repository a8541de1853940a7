// The game's own console commands: `state` and the `set` testing aids.
#pragma once

// Adds them to the console (once; later calls do nothing). The headless runner and the desktop console
// call it before they read commands.
void RegisterGameCommands();
