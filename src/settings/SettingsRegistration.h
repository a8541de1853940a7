// Registration of settings and localisation: the texts that follow the language, the options window and
// the graphics components it drives, the `pref` command and the `settings` state.
#pragma once

void RegisterSettings();
void RegisterSettingsCommands();
void RegisterSettingsState();
