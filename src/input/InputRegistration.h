// Registration of the player's input: the tap controller and the camera rig, the `camera` command and
// the `camera` state.
#pragma once

void RegisterInput();

void RegisterInputCommands();
void RegisterInputState();
