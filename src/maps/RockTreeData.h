// The tree and rock clearing controller of a map scene. Its clearing state is class-wide: the clearing
// costs and counters of each map, the four clearing slots of each map and which trees and rocks of each
// map still stand. The clearing work gives it its behaviour; the save file keeps its state already.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"

class RockTreeData : public engine::Component {
    VI_COMPONENT(RockTreeData)
public:
    // One clearing slot; a free slot is index -1, not a tree, times -1.
    struct RemovingData {
        int32_t index = -1;
        bool isTree = false;
        float removeTime = -1.0f;
        float baseRemoveTime = -1.0f;
    };
    // The clearing state of one map that the save file keeps.
    struct TreeData {
        int32_t CurrentRemoveNumberRock = 0;
        int32_t CurrentRemoveNumberTree = 0;
        float RocksPercentage = 1.0f;  // Rocks.CurrentPercentage
        float TreesPercentage = 1.0f;  // Trees.CurrentPercentage
    };

    static TreeData rockTreeData, rockTreeData2;
    // The valley's clearing costs start at 20 times the island's.
    static TreeData ValleyTreeData() {
        TreeData d;
        d.RocksPercentage = d.TreesPercentage = 20.0f;
        return d;
    }
    static std::array<RemovingData, 4> removingDataMap1, removingDataMap2;
    // One byte per tree, then per rock, of each map: 1 still standing. None until the map was saved.
    static std::optional<std::vector<uint8_t>> map1Data, map2Data;

    // Forgets the clearing state of both maps, for a new game.
    static void RestartStaticVars();
    // Keeps which trees and rocks of the current map still stand. The clearing work fills it in.
    void SaveCurrentMapProgress() {}

    // The clearing record: map 1's head and data, then map 2's when it has data.
    static std::vector<uint8_t> GetDataToSave();
    static int LoadSavedData(const std::vector<uint8_t>& data, int index);

    static void ResetStatics();

    // The scene's clearing controller (engine::SceneService<RockTreeData>) while enabled.
    void OnEnable() override { engine::SceneService<RockTreeData>::Enter(this); }
    void OnDisable() override { engine::SceneService<RockTreeData>::Leave(this); }
};
