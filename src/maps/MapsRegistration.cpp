/*
 * Tells the engine which component types the maps use, then hands over the resets of their
 * class-wide state, and last adds the maps' sections to the state JSON.
 */
#include "maps/MapsRegistration.h"

#include "core/GameManagerClasses.h"
#include "maps/FieldsData.h"
#include "maps/Helicoptero.h"
#include "maps/Heliporto.h"
#include "maps/LoadGame.h"
#include "maps/PurchaseField.h"
#include "maps/RemovableSceneObject.h"
#include "maps/RockTreeData.h"
#include "maps/TerrainGenerator.h"
#include "platform/Content.h"
#include "platform/Engine.h"

void RegisterMaps() {
    engine::RegisterComponent<TerrainGenerator>();
    engine::RegisterComponent<WaterSurface>();
    engine::RegisterComponent<SceneAtmosphere>();
    engine::RegisterComponent<LoadGame>();
    engine::RegisterComponent<Heliporto>();
    engine::RegisterComponent<Helicoptero>();
    engine::RegisterComponent<RockTreeData>();
    engine::RegisterComponent<RemovableSceneObject>();
    engine::RegisterComponent<PurchaseField>();
    engine::RegisterComponent<FieldsData>();
    // Static members outlive the objects and scenes that use them, so these classes give the
    // engine a way to put them back to their starting values.
    engine::Engine::RegisterStaticReset(RockTreeData::ResetStatics);
    engine::Engine::RegisterStaticReset(LoadGame::ResetStatics);
    engine::Engine::RegisterStaticReset(Heliporto::ResetStatics);
    GameManagerClasses::OnNewGame(Heliporto::ResetStatics);  // a restart during a trip ends it
    RegisterMapsState();
}
