// Registration of the catalog: the placement and build-menu components and the reset of the records'
// run-time flags.
#pragma once

void RegisterCatalog();
