/*
 * Makes the world known to the engine: first its component types, then the resets of its static
 * values, then its console commands and state sections. RegisterWorld calls the other two
 * registration functions itself, so a caller needs only this one.
 */
#include "world/WorldRegistration.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "world/BarragemTechnology.h"
#include "world/Chuva.h"
#include "world/CicloDiaNoite.h"
#include "world/DayManager.h"
#include "world/Lanterna.h"
#include "world/RiverController.h"
#include "world/UIBarragem.h"
#include "world/SpotLightController.h"
#include "world/WaterWheelTechnology.h"
#include "world/Waves.h"
#include "world/WeatherIcons.h"
#include "world/WindControl.h"

void RegisterWorld() {
    engine::RegisterComponent<DayManager>();
    engine::RegisterComponent<Chuva>();
    engine::RegisterComponent<WindControl>();
    engine::RegisterComponent<CicloDiaNoite>();
    engine::RegisterComponent<Waves>();
    engine::RegisterComponent<Lanterna>();
    engine::RegisterComponent<SpotLightController>();
    engine::RegisterComponent<WeatherIcons>();
    engine::RegisterComponent<RiverController>();
    engine::RegisterComponent<BarragemTechnology>();
    engine::RegisterComponent<WaterWheelTechnology>();
    engine::RegisterComponent<UIBarragem>();
    // These values are static and outlive the components that use them, so an engine reset must
    // restore them explicitly. A new static that changes during play needs a reset here too.
    engine::Engine::RegisterStaticReset(WindControl::ResetStatics);
    engine::Engine::RegisterStaticReset(RiverController::ResetStatics);
    engine::Engine::RegisterStaticReset(UIBarragem::ResetStatics);
    // A lone static is put back to its value of 2 directly.
    engine::Engine::RegisterStaticReset([] { CicloDiaNoite::sunUpdateRateInSec = 2.0f; });
    RegisterWorldCommands();
    RegisterWorldState();
}
