// The desktop game: a window, GL drawing and sound (built only with the desktop backend).
#pragma once

#include "platform/CommandLine.h"

// Runs the game in a window until the player quits; returns the process exit code. It starts the game
// with BootGame() (app/GameBoot.h), like the headless run.
int RunDesktop(const engine::CommandLine& commandLine);
