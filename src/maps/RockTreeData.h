// The tree and rock clearing controller of a map scene. Its clearing state is class-wide: the clearing
// costs and counters of each map, the four clearing slots of each map and which trees and rocks of each
// map still stand.
//
// A clearing costs and takes its kind's base (a tree 205 and 5 s, a rock 340 and 5 s) times the map's
// percentage of that kind, which starts at 1 on the island and 20 in the valley and grows by 0.4 with every
// clearing started there (price and time grow together). Each map clears at most two trees and two rocks
// at once; the countdowns of both maps run whichever map is shown, and one whose time is up while its map
// is not shown ends when the map is back. The controller sleeps while no slot is taken.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "persistence/SaveChecks.h"

struct SaveContext;
class PurchaseField;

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

    // Scene fields: the map's terrain (its "Trees" and "Rocks" are the map's trees and rocks, numbered
    // by their place there) and the sounds of a falling tree and a sinking rock.
    engine::Ref<engine::GameObject> terrain;
    std::string removeTreeClip = "SFX/Clearing/tree";
    std::string removeRockClip = "SFX/Clearing/rock";

    static constexpr int32_t MaxRemovingTrees = 2, MaxRemovingRocks = 2;
    static constexpr float kTreeBaseTime = 5.0f, kRockBaseTime = 5.0f, kTreeBasePrice = 205.0f, kRockBasePrice = 340.0f;
    static constexpr float kPercentageStep = 0.4f;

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

    // A new game on both maps: free slots, every tree and rock standing, and the first prices and times
    // again (a restart after a game over that kept the counts would leave clearing blocked for good).
    static void RestartStaticVars();
    static void ResetStatics();

    // Map 1's records and slots for map 1, the valley's for any other.
    static TreeData& DataOf(int map);
    static std::array<RemovingData, 4>& SlotsOf(int map);
    // What clearing the next tree (or rock) on a map costs, and how long it takes.
    static float PriceOf(int map, bool tree);
    static float TimeOf(int map, bool tree);
    static int32_t InClearing(int map, bool tree);

    // Books a clearing of object `index` on the current map: false when that kind's limit is reached or
    // no slot is free (or the object is being cleared already).
    bool StartRemoving(int index, bool isTree);
    // Seconds left (or, with baseTime, the whole time) of the current map's clearing of the object; -1
    // when it is not being cleared.
    float GetRemoveTime(int index, bool isTree, bool baseTime) const;
    bool ImBeingRemoved(int index, bool isTree) const;

    // The map's trees and rocks, each numbered by its place under its parent.
    engine::Transform* Parent(bool tree) const;
    int CountOf(bool tree) const;
    // Applies presence flags (all trees in order, then all rocks): a list of another length (another
    // scenery) leaves every tree and rock standing.
    void LoadMapData(const std::vector<uint8_t>& flags);
    // Keeps which trees and rocks of the current map still stand (before a save and before travel).
    void SaveCurrentMapProgress();
    // After a load or when the map starts: the map's flags applied, its slots checked against its
    // scenery, and every object in clearing showing its countdown again.
    void ApplyCurrentMap();
    // Trees and rocks on land not bought yet take no part in physics (that land refuses taps and building
    // by itself, and hundreds of colliders would cost every physics step): their colliders follow the plots.
    void FollowLand(const PurchaseField* plots);
    // Rebuilds the drawn trees and rocks from the ones standing.
    void RefreshScenery();

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    // The scene's clearing controller (engine::SceneService<RockTreeData>) while enabled.
    void OnEnable() override { engine::SceneService<RockTreeData>::Enter(this); }
    void OnDisable() override { engine::SceneService<RockTreeData>::Leave(this); }
};
