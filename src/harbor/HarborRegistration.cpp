#include "harbor/HarborRegistration.h"

#include "harbor/FurnaceTechnology.h"
#include "harbor/NuclearTechnology.h"
#include "harbor/Porto.h"
#include "platform/Content.h"

void RegisterHarbor() {
    engine::RegisterComponent<Porto>();
    engine::RegisterComponent<FurnaceTechnology>();
    engine::RegisterComponent<NuclearTechnology>();
}
