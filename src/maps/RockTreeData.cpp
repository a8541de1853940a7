#include "maps/RockTreeData.h"

#include "persistence/SaveBytes.h"

RockTreeData::TreeData RockTreeData::rockTreeData;
RockTreeData::TreeData RockTreeData::rockTreeData2 = RockTreeData::ValleyTreeData();
std::array<RockTreeData::RemovingData, 4> RockTreeData::removingDataMap1;
std::array<RockTreeData::RemovingData, 4> RockTreeData::removingDataMap2;
std::optional<std::vector<uint8_t>> RockTreeData::map1Data;
std::optional<std::vector<uint8_t>> RockTreeData::map2Data;

void RockTreeData::RestartStaticVars() {
    removingDataMap1 = {};
    removingDataMap2 = {};
    map1Data.reset();
    map2Data.reset();
}

void RockTreeData::ResetStatics() {
    RestartStaticVars();
    rockTreeData = {};
    rockTreeData2 = ValleyTreeData();
}

namespace {

void PutMap(std::vector<uint8_t>& out, const RockTreeData::TreeData& head,
            const std::array<RockTreeData::RemovingData, 4>& removing, const std::vector<uint8_t>* standing) {
    SaveBytes::Put<int32_t>(out, head.CurrentRemoveNumberRock);
    SaveBytes::Put<int32_t>(out, head.CurrentRemoveNumberTree);
    SaveBytes::Put<float>(out, head.RocksPercentage);
    SaveBytes::Put<float>(out, head.TreesPercentage);
    for (const RockTreeData::RemovingData& slot : removing) {
        SaveBytes::Put<int32_t>(out, slot.index);
        SaveBytes::PutBool(out, slot.isTree);
        SaveBytes::Put<float>(out, slot.removeTime);
        SaveBytes::Put<float>(out, slot.baseRemoveTime);
    }
    SaveBytes::Put<int32_t>(out, standing ? static_cast<int32_t>(standing->size()) : 0);
    if (standing)
        for (const uint8_t flag : *standing) SaveBytes::PutBool(out, flag != 0);
}

int TakeMap(const std::vector<uint8_t>& data, int index, RockTreeData::TreeData& head,
            std::array<RockTreeData::RemovingData, 4>& removing, std::optional<std::vector<uint8_t>>& standing) {
    head.CurrentRemoveNumberRock = SaveBytes::Take<int32_t>(data, index);
    head.CurrentRemoveNumberTree = SaveBytes::Take<int32_t>(data, index);
    head.RocksPercentage = SaveBytes::Take<float>(data, index);
    head.TreesPercentage = SaveBytes::Take<float>(data, index);
    for (RockTreeData::RemovingData& slot : removing) {
        slot.index = SaveBytes::Take<int32_t>(data, index);
        slot.isTree = SaveBytes::TakeBool(data, index);
        slot.removeTime = SaveBytes::Take<float>(data, index);
        slot.baseRemoveTime = SaveBytes::Take<float>(data, index);
    }
    const int32_t n = SaveBytes::Take<int32_t>(data, index);
    std::vector<uint8_t> flags;
    flags.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) flags.push_back(SaveBytes::TakeBool(data, index) ? 1 : 0);
    standing = std::move(flags);
    return index;
}

}  // namespace

std::vector<uint8_t> RockTreeData::GetDataToSave() {
    std::vector<uint8_t> out;
    PutMap(out, rockTreeData, removingDataMap1, map1Data ? &*map1Data : nullptr);
    SaveBytes::PutBool(out, map2Data.has_value());
    if (map2Data) PutMap(out, rockTreeData2, removingDataMap2, &*map2Data);
    return out;
}

int RockTreeData::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    index = TakeMap(data, index, rockTreeData, removingDataMap1, map1Data);
    if (map1Data && map1Data->empty()) map1Data.reset();  // saved before the map's flags were taken
    if (SaveBytes::TakeBool(data, index)) {
        index = TakeMap(data, index, rockTreeData2, removingDataMap2, map2Data);
    } else {
        map2Data.reset();
    }
    return index;
}
