/*
 * Credits a building's table production as research points and adds it to its own total; without
 * an SO_Build record both gain 0.
 */
#include "energy/GenericResearch.h"

#include "catalog/SO_Base.h"
#include "core/GameManagerClasses.h"
#include "persistence/SaveBytes.h"

void GenericResearch::Research() {
    const auto* record = dynamic_cast<const SO_Build*>(build);
    capacity = record ? GameManager::GetProductionPerSecond(record->EnergyType, record->Level) : 0.0f;
    GameManagerClasses::AddResearchPoints(capacity);
    totalProduction += capacity;
}


