// Registration of the player's input: the tap controller.
#pragma once

void RegisterInput();
