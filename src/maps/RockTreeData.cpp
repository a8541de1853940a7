/*
 * Books, times and finishes the clearing of trees and rocks on both maps, and remembers which of
 * them still stand. The state is static, so it outlives the scene component and can be saved or
 * loaded without one. StartRemoving takes a slot, Update counts it down and finishes it through
 * the object's Remove, and ApplyCurrentMap fits the stored state to the scenery at start and after
 * a load. A slot is free when its removeTime is exactly -1. SaveState copies the standing flags as
 * last taken by SaveCurrentMapProgress, so that has to run first for a record to show the present
 * scenery.
 */
#include "maps/RockTreeData.h"

#include <algorithm>

#include "core/GameManager.h"
#include "maps/PurchaseField.h"
#include "maps/RemovableSceneObject.h"
#include "maps/TerrainGenerator.h"
#include "platform/Physics.h"
#include "platform/Time.h"

RockTreeData::TreeData RockTreeData::rockTreeData;
// Map 2 starts from its own percentages, so a reset has to call ValleyTreeData again rather than
// use a default TreeData.
RockTreeData::TreeData RockTreeData::rockTreeData2 = RockTreeData::ValleyTreeData();
// Four slots for each map, shared by trees and rocks; the limit for each kind applies on top of
// that.
std::array<RockTreeData::RemovingData, 4> RockTreeData::removingDataMap1;
std::array<RockTreeData::RemovingData, 4> RockTreeData::removingDataMap2;
// Empty until flags are taken or loaded; ApplyCurrentMap then leaves the scenery as it was
// generated.
std::optional<std::vector<uint8_t>> RockTreeData::map1Data;
std::optional<std::vector<uint8_t>> RockTreeData::map2Data;

void RockTreeData::RestartStaticVars() {
    removingDataMap1 = {};
    removingDataMap2 = {};
    map1Data.reset();
    map2Data.reset();
    rockTreeData = {};
    rockTreeData2 = ValleyTreeData();
}

void RockTreeData::ResetStatics() { RestartStaticVars(); }

// Any number other than 1 gives map 2's data, so the methods that change the current map's state
// check for 1 or 2 first.
RockTreeData::TreeData& RockTreeData::DataOf(int map) { return map == 1 ? rockTreeData : rockTreeData2; }
std::array<RockTreeData::RemovingData, 4>& RockTreeData::SlotsOf(int map) {
    return map == 1 ? removingDataMap1 : removingDataMap2;
}

// The percentage grows by kPercentageStep with each booking of that kind on that map, so each
// clearing costs more than the one before; TimeOf grows the same way.
float RockTreeData::PriceOf(int map, bool tree) {
    const TreeData& d = DataOf(map);
    return tree ? kTreeBasePrice * d.TreesPercentage : kRockBasePrice * d.RocksPercentage;
}

float RockTreeData::TimeOf(int map, bool tree) {
    const TreeData& d = DataOf(map);
    return tree ? kTreeBaseTime * d.TreesPercentage : kRockBaseTime * d.RocksPercentage;
}

int32_t RockTreeData::InClearing(int map, bool tree) {
    const TreeData& d = DataOf(map);
    return tree ? d.CurrentRemoveNumberTree : d.CurrentRemoveNumberRock;
}

void RockTreeData::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("terrain", terrain);
    v("removeTreeClip", removeTreeClip);
    v("removeRockClip", removeRockClip);
}

void RockTreeData::Awake() { SetUpdateMode(engine::UpdateMode::WhenWoken); }

void RockTreeData::Start() { ApplyCurrentMap(); }

// Null when no terrain is set or it has no such child; the loops below test for that in their
// conditions.
engine::Transform* RockTreeData::Parent(bool tree) const {
    engine::GameObject* go = terrain.Get();
    return go ? go->transform().Find(tree ? "Trees" : "Rocks") : nullptr;
}

int RockTreeData::CountOf(bool tree) const {
    const engine::Transform* parent = Parent(tree);
    return parent ? parent->gameObject()->childObjectCount() : 0;
}

bool RockTreeData::StartRemoving(int index, bool isTree) {
    const int map = GameManager::CurrentMapIndex;
    if (map != 1 && map != 2) return false;
    TreeData& d = DataOf(map);
    int32_t& count = isTree ? d.CurrentRemoveNumberTree : d.CurrentRemoveNumberRock;
    // Refuses before anything is changed, so a failed call leaves counts, percentages and slots as
    // they were.
    if (count >= (isTree ? MaxRemovingTrees : MaxRemovingRocks) || ImBeingRemoved(index, isTree)) return false;
    // Read before the percentage is raised: this clearing runs for the time that applied when it
    // was booked, and only the next one takes longer.
    const float time = TimeOf(map, isTree);
    std::array<RemovingData, 4>& slots = SlotsOf(map);
    const auto free = std::find_if(slots.begin(), slots.end(), [](const RemovingData& s) { return s.removeTime == -1.0f; });
    if (free == slots.end()) return false;
    ++count;
    (isTree ? d.TreesPercentage : d.RocksPercentage) += kPercentageStep;
    *free = RemovingData{index, isTree, time, time};
    KeepAwake(true);
    return true;
}

namespace {

// Free slots are skipped by their time, so whatever index they hold cannot match. A slot at 0 is
// still found: its object counts as being cleared until Update frees it.
const RockTreeData::RemovingData* SlotOf(int map, int index, bool isTree) {
    for (const RockTreeData::RemovingData& s : RockTreeData::SlotsOf(map))
        if (s.removeTime != -1.0f && s.index == index && s.isTree == isTree) return &s;
    return nullptr;
}

// Looks at both maps, because the countdowns of the map not shown run on as well and need Update.
bool AnyTaken() {
    for (int map : {1, 2})
        for (const RockTreeData::RemovingData& s : RockTreeData::SlotsOf(map))
            if (s.removeTime != -1.0f) return true;
    return false;
}

}  // namespace

float RockTreeData::GetRemoveTime(int index, bool isTree, bool baseTime) const {
    const RemovingData* s = SlotOf(GameManager::CurrentMapIndex, index, isTree);
    return s ? (baseTime ? s->baseRemoveTime : s->removeTime) : -1.0f;
}

bool RockTreeData::ImBeingRemoved(int index, bool isTree) const {
    return SlotOf(GameManager::CurrentMapIndex, index, isTree) != nullptr;
}

void RockTreeData::Update() {
    const float dt = engine::Time::deltaTime();
    bool removed = false;
    for (size_t j = 0; j < 4; ++j)
        for (int map : {1, 2}) {
            RemovingData& s = SlotsOf(map)[j];
            // The clamp stops at 0, so a running slot cannot drift to -1 and read as free. With
            // 0.01 s left and a frame of 0.016 s the slot becomes 0 now and is finished by the
            // next Update.
            if (s.removeTime > 0.0f) {
                s.removeTime = std::max(0.0f, s.removeTime - dt);
                continue;
            }
            // A slot that ran out on the other map waits at 0 until the player is there, since
            // only the current map's objects can be reached through Parent.
            if (s.removeTime == -1.0f || map != GameManager::CurrentMapIndex) continue;
            // Time is up on the map shown: the object falls or sinks, and the slot is free again.
            engine::Transform* parent = Parent(s.isTree);
            // The index is checked against the children present; if it fits none, the slot is
            // freed all the same.
            if (parent && s.index >= 0 && s.index < parent->gameObject()->childObjectCount())
                if (auto* object = parent->gameObject()->childObject(s.index)->GetComponent<RemovableSceneObject>())
                    object->Remove(s.isTree ? removeTreeClip : removeRockClip);
            TreeData& d = DataOf(map);
            int32_t& count = s.isTree ? d.CurrentRemoveNumberTree : d.CurrentRemoveNumberRock;
            count = std::max(0, count - 1);
            s = RemovingData{};
            removed = true;
        }
    // One refresh after the loop serves all the objects removed in this frame.
    if (removed) RefreshScenery();
    KeepAwake(AnyTaken());
}

// Switches off the colliders of trees and rocks on unbought plots and switches them on elsewhere.
// Without a PurchaseField everything is solid. It has to run again after a plot is bought for the
// colliders there to return.
void RockTreeData::FollowLand(const PurchaseField* plots) {
    for (const bool tree : {true, false}) {
        engine::Transform* parent = Parent(tree);
        for (int i = 0; parent && i < parent->gameObject()->childObjectCount(); ++i) {
            engine::GameObject* go = parent->gameObject()->childObject(i);
            const bool solid = !plots || !plots->UnboughtAt(go->transform().position());
            for (engine::Collider* collider : go->GetComponents<engine::Collider>())
                if (collider->enabled() != solid) collider->SetEnabled(solid);
        }
    }
}

void RockTreeData::RefreshScenery() {
    if (engine::GameObject* go = terrain.Get())
        if (auto* generator = go->GetComponent<TerrainGenerator>()) generator->RefreshDecoration();
    engine::Physics::SyncTransforms();
}

// The flags hold all trees first, then all rocks: with 3 trees and 2 rocks, the second rock is
// flags[3 + 1]. SaveCurrentMapProgress writes the same order, and the two must change together.
void RockTreeData::LoadMapData(const std::vector<uint8_t>& flags) {
    const int trees = CountOf(true), rocks = CountOf(false);
    if (static_cast<int>(flags.size()) != trees + rocks) return;  // another scenery: everything stands
    for (const bool tree : {true, false}) {
        engine::Transform* parent = Parent(tree);
        for (int i = 0; parent && i < parent->gameObject()->childObjectCount(); ++i)
            parent->gameObject()->childObject(i)->SetActive(flags[static_cast<size_t>(tree ? i : trees + i)] != 0);
    }
}

void RockTreeData::SaveCurrentMapProgress() {
    const int map = GameManager::CurrentMapIndex;
    if (map != 1 && map != 2) return;
    std::vector<uint8_t> flags;
    for (const bool tree : {true, false}) {
        const engine::Transform* parent = Parent(tree);
        for (int i = 0; parent && i < parent->gameObject()->childObjectCount(); ++i)
            flags.push_back(parent->gameObject()->childObject(i)->activeSelf() ? 1 : 0);
    }
    (map == 1 ? map1Data : map2Data) = std::move(flags);
}

void RockTreeData::ApplyCurrentMap() {
    const int map = GameManager::CurrentMapIndex;
    if (map != 1 && map != 2) return;
    // The flags come first, because RemoveCheck further down starts a countdown only on an object
    // that is active.
    if (const std::optional<std::vector<uint8_t>>& flags = map == 1 ? map1Data : map2Data) LoadMapData(*flags);
    // Slots that name no object of this map's scenery are freed; the counts follow the slots.
    TreeData& d = DataOf(map);
    d.CurrentRemoveNumberTree = d.CurrentRemoveNumberRock = 0;
    for (RemovingData& s : SlotsOf(map)) {
        if (s.removeTime == -1.0f) continue;
        // A booking beyond the present scenery would never find its object, yet it would hold a
        // slot and count toward the limit.
        if (s.index < 0 || s.index >= CountOf(s.isTree)) {
            s = RemovingData{};
            continue;
        }
        ++(s.isTree ? d.CurrentRemoveNumberTree : d.CurrentRemoveNumberRock);
    }
    // Runs after the slots are sorted out, so that only bookings that were kept show a countdown.
    for (const bool tree : {true, false}) {
        engine::Transform* parent = Parent(tree);
        for (int i = 0; parent && i < parent->gameObject()->childObjectCount(); ++i)
            if (auto* object = parent->gameObject()->childObject(i)->GetComponent<RemovableSceneObject>()) object->RemoveCheck();
    }
    FollowLand(engine::SceneService<PurchaseField>::Get());
    RefreshScenery();
    KeepAwake(AnyTaken());
}

namespace {

// Flags not taken yet become an empty list in the record.
RockTreeData::MapRecord Map(const RockTreeData::TreeData& head, const std::array<RockTreeData::RemovingData, 4>& removing,
                            const std::optional<std::vector<uint8_t>>& standing) {
    RockTreeData::MapRecord m{head, removing, {}};
    if (standing) m.standing.assign(standing->begin(), standing->end());
    return m;
}

// The flags are set even when the record's list is empty, so the caller has to turn an empty list
// back into none.
void Keep(const RockTreeData::MapRecord& m, RockTreeData::TreeData& head, std::array<RockTreeData::RemovingData, 4>& removing,
          std::optional<std::vector<uint8_t>>& standing) {
    head = m.head;
    removing = m.removing;
    standing.emplace(m.standing.begin(), m.standing.end());
}

}  // namespace

RockTreeData::SaveState RockTreeData::SaveState::Take(const SaveContext&) {
    SaveState s{Map(rockTreeData, removingDataMap1, map1Data), std::nullopt};
    // Map 2 goes into the record only once its flags exist; map 1 is always written.
    if (map2Data) s.map2 = Map(rockTreeData2, removingDataMap2, map2Data);
    return s;
}

namespace {

// A slot read from a file: a taken one has a time left within its whole time; anything else is free.
// The map's count of each kind is the number of its taken slots of that kind (at most the limit).
void Check(RockTreeData::TreeData& head, std::array<RockTreeData::RemovingData, 4>& slots, float first) {
    // The counts in the file are ignored and built again from the slots that pass.
    head.CurrentRemoveNumberTree = head.CurrentRemoveNumberRock = 0;
    for (RockTreeData::RemovingData& s : slots) {
        // A time that is not a number fails these comparisons too, so its slot is freed.
        const bool taken = s.index >= 0 && s.removeTime >= 0.0f && s.baseRemoveTime >= s.removeTime;
        int32_t& count = s.isTree ? head.CurrentRemoveNumberTree : head.CurrentRemoveNumberRock;
        // Slots are taken in order, so those beyond the kind's limit are the ones dropped.
        if (!taken || count >= (s.isTree ? RockTreeData::MaxRemovingTrees : RockTreeData::MaxRemovingRocks)) {
            s = RockTreeData::RemovingData{};
            continue;
        }
        ++count;
    }
    // A percentage below the map's first (a damaged file) would make clearing cheap or free.
    head.TreesPercentage = std::max(head.TreesPercentage, first);
    // The same starting value serves as the floor for trees and rocks.
    head.RocksPercentage = std::max(head.RocksPercentage, first);
}

}  // namespace

void RockTreeData::SaveState::Give(const SaveContext&) const {
    Keep(map1, rockTreeData, removingDataMap1, map1Data);
    if (map1Data->empty()) map1Data.reset();  // saved before the map's flags were taken
    if (map2) Keep(*map2, rockTreeData2, removingDataMap2, map2Data);
    else map2Data.reset();
    // Both checks come before ApplyCurrentMap, which trusts the times and looks only at the
    // indices.
    Check(rockTreeData, removingDataMap1, TreeData{}.TreesPercentage);
    Check(rockTreeData2, removingDataMap2, ValleyTreeData().TreesPercentage);
    // With no component in the scene the loaded state waits in the statics until Start applies it.
    if (RockTreeData* scene = engine::SceneService<RockTreeData>::Get()) scene->ApplyCurrentMap();
}
