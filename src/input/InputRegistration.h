// Registration of the player's input: the tap controller and its part of the state.
#pragma once

void RegisterInput();

void RegisterInputState();
