// Registration of the interface: its components, the `notify` command and the `notifications` state.
#pragma once

void RegisterUi();

void RegisterUiCommands();
void RegisterUiState();
