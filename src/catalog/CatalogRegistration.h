// Registration of the catalog: the placement and build-menu components, the reset of the records'
// run-time flags and the placement's class-wide flag, the console's `spawn` and the placement's part of
// the state.
#pragma once

void RegisterCatalog();
void RegisterCatalogCommands();
void RegisterCatalogState();
