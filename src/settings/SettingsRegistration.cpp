/*
 * Registers the settings components, the statics to reset, the console command and the state
 * section in a single call.
 */
#include "settings/SettingsRegistration.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "settings/DetailDistance.h"
#include "settings/OptionWindow.h"
#include "settings/Palette.h"
#include "settings/RPRenderer.h"
#include "settings/TextureRenderController.h"
#include "settings/Translations.h"

void RegisterSettings() {
    engine::RegisterComponent<Translations>();
    engine::RegisterComponent<OptionWindow>();
    engine::RegisterComponent<TextureRenderController>();
    engine::RegisterComponent<DetailDistance>();
    engine::RegisterComponent<RPRenderer>();
    engine::Engine::RegisterStaticReset(OptionWindow::ResetStatics);
    // Puts the static patterns flag back to false, since it belongs to no object whose destruction
    // would clear it.
    engine::Engine::RegisterStaticReset(Palette::ResetStatics);
    RegisterSettingsCommands();
    RegisterSettingsState();
}
