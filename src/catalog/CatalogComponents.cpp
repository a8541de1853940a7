// Registration of the catalog subsystem's components for content files and Instantiate.
#include "catalog/AdjustRedMesh.h"
#include "catalog/PlaceableObject.h"
#include "platform/Content.h"

VI_REGISTER_COMPONENT(AdjustRedMesh);
VI_REGISTER_COMPONENT(PlaceableObject);
