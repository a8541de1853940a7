/*
 * Makes the harbor's components, console command and state sections known to the engine.
 */
#include "harbor/HarborRegistration.h"

#include "harbor/FurnaceTechnology.h"
#include "harbor/Navio.h"
#include "harbor/NuclearTechnology.h"
#include "harbor/Porto.h"
#include "platform/Content.h"
#include "platform/Engine.h"

void RegisterHarbor() {
    engine::RegisterComponent<Porto>();
    engine::RegisterComponent<Navio>();
    engine::RegisterComponent<FurnaceTechnology>();
    engine::RegisterComponent<NuclearTechnology>();
    // These three classes keep changing values in statics, which outlive their objects and so need
    // a reset of their own.
    engine::Engine::RegisterStaticReset(Porto::ResetStatics);
    engine::Engine::RegisterStaticReset(Navio::ResetStatics);
    engine::Engine::RegisterStaticReset(NuclearTechnology::ResetStatics);
    RegisterHarborCommands();
    RegisterHarborState();
}
