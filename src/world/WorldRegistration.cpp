#include "world/WorldRegistration.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "world/BarragemTechnology.h"
#include "world/DayManager.h"
#include "world/RiverController.h"
#include "world/UIBarragem.h"
#include "world/WaterWheelTechnology.h"
#include "world/WindControl.h"

void RegisterWorld() {
    engine::RegisterComponent<DayManager>();
    engine::RegisterComponent<WindControl>();
    engine::RegisterComponent<RiverController>();
    engine::RegisterComponent<BarragemTechnology>();
    engine::RegisterComponent<WaterWheelTechnology>();
    engine::Engine::RegisterStaticReset(WindControl::ResetStatics);
    engine::Engine::RegisterStaticReset(RiverController::ResetStatics);
    engine::Engine::RegisterStaticReset(UIBarragem::ResetStatics);
}
