#include "maps/RockTreeData.h"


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

RockTreeData::MapRecord Map(const RockTreeData::TreeData& head, const std::array<RockTreeData::RemovingData, 4>& removing,
                            const std::optional<std::vector<uint8_t>>& standing) {
    RockTreeData::MapRecord m{head, removing, {}};
    if (standing) m.standing.assign(standing->begin(), standing->end());
    return m;
}

void Keep(const RockTreeData::MapRecord& m, RockTreeData::TreeData& head, std::array<RockTreeData::RemovingData, 4>& removing,
          std::optional<std::vector<uint8_t>>& standing) {
    head = m.head;
    removing = m.removing;
    standing.emplace(m.standing.begin(), m.standing.end());
}

}  // namespace

RockTreeData::SaveState RockTreeData::SaveState::Take(const SaveContext&) {
    SaveState s{Map(rockTreeData, removingDataMap1, map1Data), std::nullopt};
    if (map2Data) s.map2 = Map(rockTreeData2, removingDataMap2, map2Data);
    return s;
}

void RockTreeData::SaveState::Give(const SaveContext&) const {
    Keep(map1, rockTreeData, removingDataMap1, map1Data);
    if (map1Data->empty()) map1Data.reset();  // saved before the map's flags were taken
    if (map2) Keep(*map2, rockTreeData2, removingDataMap2, map2Data);
    else map2Data.reset();
}
