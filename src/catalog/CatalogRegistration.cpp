/*
 * Gives the catalog a single entry point: component types first, then the static resets, then the
 * console's command and state.
 */
#include "catalog/CatalogRegistration.h"

#include "catalog/AdjustRedMesh.h"
#include "catalog/Catalog.h"
#include "catalog/PlaceableObject.h"
#include "catalog/SO_UI_Item.h"
#include "catalog/SO_UI_Research.h"
#include "catalog/SO_UI_Root.h"
#include "platform/Content.h"
#include "platform/Engine.h"

void RegisterCatalog() {
    engine::RegisterComponent<AdjustRedMesh>();
    engine::RegisterComponent<PlaceableObject>();
    engine::RegisterComponent<SO_UI_Item>();
    engine::RegisterComponent<SO_UI_Research>();
    engine::RegisterComponent<SO_UI_Root>();
    // The resets are handed over as functions, not called here; both clear data that belongs to no
    // single object.
    engine::Engine::RegisterStaticReset(Catalog::ResetRunTimeFlags);
    engine::Engine::RegisterStaticReset(PlaceableObject::ResetStatics);
    RegisterCatalogCommands();
    RegisterCatalogState();
}
