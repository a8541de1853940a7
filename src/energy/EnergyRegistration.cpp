/*
 * Makes the energy building and cable components known to the engine by type, hooks the nodes'
 * class-wide data into the engine reset, and then adds the energy console commands and state
 * fields.
 */
#include "energy/EnergyRegistration.h"

#include "energy/ElectricCentral.h"
#include "energy/EolicTechnology.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/GenericResearch.h"
#include "energy/PObject_Base.h"
#include "energy/RodaAroda.h"
#include "energy/RopeRenderer.h"
#include "energy/SolarTechnology.h"
#include "energy/linerenderSimpleObj.h"
#include "platform/Content.h"
#include "platform/Engine.h"

void RegisterEnergy() {
    engine::RegisterComponent<PObject_Base>();
    engine::RegisterComponent<GenericEnergyTechnology>();
    engine::RegisterComponent<GenericEnergyProducer>();
    engine::RegisterComponent<SolarTechnology>();
    engine::RegisterComponent<EolicTechnology>();
    engine::RegisterComponent<ElectricCentral>();
    engine::RegisterComponent<GenericResearch>();
    engine::RegisterComponent<RodaAroda>();
    engine::RegisterComponent<RopeRenderer>();
    engine::RegisterComponent<linerenderSimpleObj>();
    // The cable counter and the loaded cables are static and belong to no single building, so
    // destroying the buildings does not clear them.
    engine::Engine::RegisterStaticReset(GenericEnergyTechnology::ResetStatics);
    RegisterEnergyCommands();
    RegisterEnergyState();
}
