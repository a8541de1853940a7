#include "settings/SettingsRegistration.h"

#include "platform/Content.h"
#include "settings/Translations.h"

void RegisterSettings() { engine::RegisterComponent<Translations>(); }
