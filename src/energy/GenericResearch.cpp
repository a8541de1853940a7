/*
 * Adds a building's catalog production to the game's research points and keeps its running total,
 * the one value it saves after the common head.
 */
#include "energy/GenericResearch.h"

#include "catalog/SO_Base.h"
#include "core/GameManagerClasses.h"
#include "persistence/SaveBytes.h"

void GenericResearch::Research() {
    // A null build or a record of another type makes the cast null, and the output is then 0.
    const auto* record = dynamic_cast<const SO_Build*>(build);
    capacity = record ? GameManager::GetProductionPerSecond(record->EnergyType, record->Level) : 0.0f;
    GameManagerClasses::AddResearchPoints(capacity);
    totalProduction += capacity;
}

std::vector<uint8_t> GenericResearch::GetDataToSave() {
    std::vector<uint8_t> out = PObject_Base::GetDataToSave();
    SaveBytes::Put<float>(out, totalProduction);
    return out;
}

int GenericResearch::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    index = PObject_Base::LoadSavedData(data, index);
    totalProduction = SaveBytes::Take<float>(data, index);
    return index;
}
