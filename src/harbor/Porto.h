// The harbor: fuel stock, orders and the ship's timing.
//
// Its save record is kept class-wide as well (currentSave), so the harbor block can be written while the
// player is on the map without the harbor. Until the harbor stands in a scene, the record holds the
// harbor's first values: level 1, nothing ordered, nothing stored, no container areas.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "energy/PObject_Base.h"
#include "platform/SceneServices.h"

class Porto : public PObject_Base {
    VI_COMPONENT(Porto)
public:
    static constexpr int kFuelKinds = 4;  // Porto.stackItem values

    // The harbor's class-wide frame work, run whether or not the harbor object exists. The harbor work
    // fills it in.
    static void HarborStaticUpdate() {}

    // Class-wide stock: containers waiting to be taken away and fuel units stored, by fuel kind.
    static std::array<int32_t, kFuelKinds> pendingContainerRemove;
    static std::array<int32_t, kFuelKinds> storage;
    static float globalShippingTimeInfo;
    // The harbor record as last produced or loaded; empty: the harbor's first values.
    static std::vector<uint8_t> currentSave;

    // The harbor record of the harbor's first values.
    static std::vector<uint8_t> DefaultRecord();
    // The harbor block: the harbor record (fresh when a harbor is in the scene), the ship record, the
    // global shipping time.
    static std::vector<uint8_t> StaticGetDataToSave();
    // Reads the harbor block at index; returns the index after it. Throws std::out_of_range when cut short.
    static int StaticLoadSavedData(const std::vector<uint8_t>& data, int index);
    // The fuel-stock block: int32 n, then n × (pendingContainerRemove, storage).
    static std::vector<uint8_t> GetUpdate4SaveData();
    static int LoadUpdate4SaveData(const std::vector<uint8_t>& data, int index);

    static void ResetStatics();
    int32_t currentLevel = 1;  // 1 to 3
    // The build menu's harbor upgrade: offered while the harbor can take it.
    bool CanUpgradeNow() const { return true; }
    void Upgrade() {
        if (currentLevel < 3) ++currentLevel;
    }

    // The scene's harbor (engine::SceneService<Porto>) while enabled.
    void OnEnable() override {
        PObject_Base::OnEnable();
        engine::SceneService<Porto>::Enter(this);
    }
    void OnDisable() override {
        engine::SceneService<Porto>::Leave(this);
        PObject_Base::OnDisable();
    }
};
