// The settings' part of the console's `state` JSON:
//   "settings": the values the game runs with (applied, not what the options window shows before Apply):
//               {"selectors": [9 values], "volume", "frameCounter", "renderScale", "interfaceScale",
//                "patterns", "language", "qualityLevel", "textureLimit", "shadowDistance",
//                "shadowResolution", "reflectionProbes", "reflectionResolution", "sunUpdateRateInSec",
//                "detailDistance", "detailQuality", "antiAliasing", "renderSize": [w, h], "detailsShown"}
#include "core/GameState.h"
#include "settings/OptionWindow.h"
#include "settings/SettingsRegistration.h"

void RegisterSettingsState() { GameState::RegisterSection("settings", OptionWindow::StateJson); }
