// The harbor: fuel stock, orders and the ship's timing.
//
// Its save record is kept class-wide as well (currentSave), so the harbor block can be written while the
// player is on the map without the harbor. Until the harbor stands in a scene, the record holds the
// harbor's first values: level 1, nothing ordered, the class-wide stock, no container areas.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "energy/PObject_Base.h"
#include "harbor/Navio.h"
#include "platform/SceneServices.h"
#include "persistence/SaveChecks.h"

struct SaveContext;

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

    // An int32 count, then that many int32 amounts (one per fuel kind).
    struct Amounts {
        std::vector<int32_t> amounts;

        template <class V>
        static void SaveRecord(V& v) {
            v.Int32s("amounts", &Amounts::amounts, {SaveChecks::Amount});
        }
    };
    // What a container of the harbor holds.
    struct Content {
        int32_t value = 0;
        int32_t item = 0;

        template <class V>
        static void SaveRecord(V& v) {
            v.Int32("value", &Content::value, {SaveChecks::Amount});
            v.Int32("item", &Content::item, {SaveChecks::FuelKindOrNone});
        }
    };
    // The harbor record. Its fresh values are the harbor's first ones: level 1, nothing ordered, not
    // loading, no container areas.
    struct HarborRecord {
        bool shipIsComing = false;
        bool shipUnloaded = false;
        bool startedShipUnload = false;
        int32_t currentLevel = 1;
        int32_t currentShippingPrice = 0;
        int32_t selectedPathToHarbor = 0;
        int32_t loadedPathLevel = 1;
        float timeRemaining = -5.0f;  // not loading
        float initialTime = 0.0f;
        std::optional<Amounts> shippingIncoming;  // an order under way
        std::optional<Amounts> storage;
        std::vector<Navio::ContainerArea> containerAreas;  // the areas of the current level
        std::vector<Content> containerInsideValue;

        // The container areas of the harbor at a level (1, 2, else 3).
        static int AreasAt(const SaveSchema& s, int32_t level) { return s.harborAreas[level == 1 ? 0 : level == 2 ? 1 : 2]; }
        template <class V>
        static void SaveRecord(V& v) {
            v.Bool("shipIsComing", &HarborRecord::shipIsComing);
            v.Bool("shipUnloaded", &HarborRecord::shipUnloaded);
            v.Bool("startedShipUnload", &HarborRecord::startedShipUnload);
            v.Int32With("currentLevel", &HarborRecord::currentLevel, [](auto& v, int32_t level) {
                v.Int32("currentShippingPrice", &HarborRecord::currentShippingPrice, {SaveChecks::Count});
                v.Int32("selectedPathToHarbor", &HarborRecord::selectedPathToHarbor, {SaveChecks::PathIndex});
                v.Int32("loadedPathLevel", &HarborRecord::loadedPathLevel, {SaveChecks::PathIndex});
                v.Float("timeRemaining", &HarborRecord::timeRemaining, {SaveChecks::Seconds});
                v.Float("initialTime", &HarborRecord::initialTime, {SaveChecks::Seconds});
                v.template Flagged<Amounts>("shippingIncoming", &HarborRecord::shippingIncoming);
                v.template Flagged<Amounts>("storage", &HarborRecord::storage);
                v.template FixedRecords<Navio::ContainerArea>(
                    "containerAreas", [level](const SaveSchema& s) { return AreasAt(s, level); },
                    &HarborRecord::containerAreas);
                v.template Records<Content>("containerInsideValue", &HarborRecord::containerInsideValue);
            }, {SaveChecks::HarborLevel});
        }
    };
    // The harbor record as last produced or loaded; none: the harbor's first values.
    static std::optional<HarborRecord> currentSave;
    // The harbor record of the harbor's first values (storing the class-wide stock).
    static HarborRecord DefaultRecord();

    // The harbor block: the harbor record (fresh when a harbor is in the scene), the ship record, the
    // global shipping time.
    struct SaveState {
        HarborRecord harbor;
        Navio::SaveState ship;
        float globalShippingTimeInfo = -1.0f;

        template <class V>
        static void SaveRecord(V& v) {
            v.template Record<HarborRecord>("harbor", &SaveState::harbor);
            v.template Record<Navio::SaveState>("ship", &SaveState::ship);
            v.Float("globalShippingTimeInfo", &SaveState::globalShippingTimeInfo, {SaveChecks::Seconds});
        }
        static SaveState Take(const SaveContext&);
        void Give(const SaveContext&) const;
    };
    // The fuel-stock block: int32 n, then n × (pendingContainerRemove, storage) by fuel kind.
    struct FuelStock {
        struct Kind {
            int32_t pendingContainerRemove = 0;
            int32_t storage = 0;

            template <class V>
            static void SaveRecord(V& v) {
                v.Int32("pendingContainerRemove", &Kind::pendingContainerRemove, {SaveChecks::Amount});
                v.Int32("storage", &Kind::storage, {SaveChecks::Amount});
            }
        };
        std::vector<Kind> stock;

        template <class V>
        static void SaveRecord(V& v) {
            v.template Records<Kind>("stock", &FuelStock::stock);
        }
        static FuelStock Take(const SaveContext&);
        void Give(const SaveContext&) const;
    };

    static void ResetStatics();
    int32_t currentLevel = 1;  // 1 to 3
    // The container areas of a level (1 to 3); the harbor work gives the levels their areas.
    int ContainerAreasAt(int /*level*/) const { return 0; }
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
