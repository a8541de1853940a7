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
#include "persistence/SaveChecks.h"

struct SaveContext;

class RockTreeData : public engine::Component {
    VI_COMPONENT(RockTreeData)
public:
    // One clearing slot; a free slot is index -1, not a tree, times -1.
    struct RemovingData {
        int32_t index = -1;
        bool isTree = false;
        float removeTime = -1.0f;
        float baseRemoveTime = -1.0f;

        template <class V>
        static void SaveRecord(V& v) {
            v.Int32("index", &RemovingData::index, {SaveChecks::ClearingIndex});
            v.Bool("isTree", &RemovingData::isTree);
            v.Float("removeTime", &RemovingData::removeTime, {SaveChecks::Seconds});
            v.Float("baseRemoveTime", &RemovingData::baseRemoveTime, {SaveChecks::Seconds});
        }
    };
    // The clearing state of one map that the save file keeps.
    struct TreeData {
        int32_t CurrentRemoveNumberRock = 0;
        int32_t CurrentRemoveNumberTree = 0;
        float RocksPercentage = 1.0f;  // Rocks.CurrentPercentage
        float TreesPercentage = 1.0f;  // Trees.CurrentPercentage

        template <class V>
        static void SaveRecord(V& v) {
            v.Int32("CurrentRemoveNumberRock", &TreeData::CurrentRemoveNumberRock, {SaveChecks::Count});
            v.Int32("CurrentRemoveNumberTree", &TreeData::CurrentRemoveNumberTree, {SaveChecks::Count});
            v.Float("RocksPercentage", &TreeData::RocksPercentage, {SaveChecks::NotNegative});
            v.Float("TreesPercentage", &TreeData::TreesPercentage, {SaveChecks::NotNegative});
        }
    };
    // One map's part of the clearing record: its head, its four slots, its standing flags (none: the
    // map was not saved yet).
    struct MapRecord {
        TreeData head;
        std::array<RemovingData, 4> removing;
        std::vector<bool> standing;

        template <class V>
        static void SaveRecord(V& v) {
            v.template Record<TreeData>("head", &MapRecord::head);
            v.template Array<RemovingData>("removing", &MapRecord::removing);
            v.Bools("standing", &MapRecord::standing);
        }
    };
    // The clearing record: map 1's part, then map 2's when it has standing flags.
    struct SaveState {
        MapRecord map1;
        std::optional<MapRecord> map2;

        template <class V>
        static void SaveRecord(V& v) {
            v.template Record<MapRecord>("map1", &SaveState::map1);
            v.template Flagged<MapRecord>("map2", &SaveState::map2);
        }
        static SaveState Take(const SaveContext&);
        void Give(const SaveContext&) const;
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

    static void ResetStatics();

    // The scene's clearing controller (engine::SceneService<RockTreeData>) while enabled.
    void OnEnable() override { engine::SceneService<RockTreeData>::Enter(this); }
    void OnDisable() override { engine::SceneService<RockTreeData>::Leave(this); }
};
