// Registration of the player's input: the tap controller, the `key` command and the tap controller's part of the state.
#pragma once

void RegisterInput();

void RegisterInputCommands();
void RegisterInputState();
