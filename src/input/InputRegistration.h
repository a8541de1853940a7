// Registration of the player's input: the tap controller and the camera rig, the `camera` command,
// and the camera, panel and connection-mode state with what each building shows on screen.
#pragma once

void RegisterInput();

void RegisterInputCommands();
void RegisterInputState();
