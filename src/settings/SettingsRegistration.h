// Registration of settings and localisation: the texts that follow the language.
#pragma once

void RegisterSettings();
