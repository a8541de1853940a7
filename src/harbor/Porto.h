// The harbor: the fuel stock, ship orders and their timing, the containers standing on its stacking
// areas, and its three levels (model, icon, areas and paths each).
//
// Almost all of it is class-wide, so an order, the stock and the ship's journey go on while the player is
// on the valley and the harbor object (an object of the island's scene) does not exist. The standing
// containers are the contents list (one entry a container) and a stack of their looks; the harbor object
// shows them on its current level's areas whenever it exists, so leaving and coming back never doubles
// them. Its save record is produced from the class-wide state (currentSave keeps the last one read).
#pragma once

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "energy/PObject_Base.h"
#include "harbor/EditorPathMaker.h"
#include "harbor/Navio.h"
#include "platform/SceneServices.h"
#include "persistence/SaveChecks.h"

struct SaveContext;

class Porto : public PObject_Base {
    VI_COMPONENT(Porto)
public:
    static constexpr int kFuelKinds = 4;  // Porto.stackItem values
    enum class stackItem : int32_t { Coal = 0, Oil = 1, NaturalGas = 2, Nuclear = 3, Length = 4 };
    using Fuel = std::array<int32_t, kFuelKinds>;
    static constexpr Fuel containerCapacity{5000, 1000, 1000, 1000};
    // Money a fuel unit: a fifth of what a unit makes in a medium steam turbine, or in the nuclear plant.
    static constexpr std::array<int64_t, kFuelKinds> kUnitPrice{780, 3900, 3120, 10000};
    static constexpr int32_t kOrderLimit = 27;  // containers one order may take
    static constexpr float kLoadingPerContainer = 30.0f;

    struct InsideContainerData {
        int32_t value = 0;  // fuel units still in it
        int32_t item = 0;   // fuel kind
        bool operator==(const InsideContainerData&) const = default;
    };

    // Class-wide stock: containers waiting to be taken away and fuel units stored, by fuel kind.
    static Fuel pendingContainerRemove;
    static Fuel storage;
    static std::vector<InsideContainerData> containerInsideValue;
    static std::vector<int32_t> standingLooks;  // the look of each standing container, bottom of the stack first

    // Class-wide order and journey.
    static float globalShippingTimeInfo;  // until the ship is due (loading and sailing); -1 nothing due
    static std::optional<Fuel> shippingIncoming;
    static float timeRemaining;  // loading left; <= 0 not loading
    static float initialTime;
    static bool shipIsComing;
    static int32_t selectedPathToHarbor;
    static int32_t currentShippingPrice;
    static bool shipUnloaded;
    static bool startedShipUnload;
    static int32_t unloadPassed;  // containers of the current unload already shown on the harbor
    static int32_t currentLevel;
    static int32_t loadedPathLevel;  // 0: no paths loaded
    static std::vector<EditorPathMaker::PathData> toPath, fromPath;
    static std::vector<float> timeToHarbor;  // sailing time of each to-harbor path

    // The harbor's class-wide frame work, run by GameManager whether or not the harbor object exists.
    static void HarborStaticUpdate();

    // Orders.
    static int32_t GetContainersCount(const Fuel& amounts);
    // The price of amounts, in 64 bits (amounts up to the largest int32 each).
    static int64_t PriceOf(const Fuel& amounts);
    // Why an order cannot be placed now (empty: it can): the ship still in sight, an order under way, no
    // path, nothing dialled, over the limit or the room, a price money cannot hold, too little money.
    std::string OrderRefused(const Fuel& amounts) const;
    // Places the order if it can (pays it); false when refused.
    bool ConfirmOrder(const Fuel& amounts);
    static void SucessSold(int32_t containerCount, const Fuel& values, int32_t price);
    // The refund while loading: the share of the price not yet loaded, truncated; 0 when not loading.
    static int64_t RefundValue();
    static bool Refund();
    static void CancelShipping();
    static bool OrderLoading() { return shippingIncoming && timeRemaining > 0.0f; }
    static float GetShipRealTripTime();
    static float GetShipTimeRemaining();
    static bool IsShipInProgress() { return timeRemaining >= 0.0f || shipIsComing; }

    // Fuel taken by the furnaces and the nuclear plant: at most what is in stock; the containers follow.
    static int32_t GetFromStorage(stackItem item, int32_t amount);
    // Fills the stock as a delivery would, containers included (a testing aid).
    static void Deliver(const Fuel& amounts);
    // Takes pending units out of the kind's containers, partly filled ones first; emptied ones go.
    static void RemovePending(int kind);

    // Levels.
    int32_t GetLevel() const { return currentLevel; }
    int32_t GetHarborMaxCapacity() const { return RoomAt(currentLevel); }
    int32_t RoomAt(int level) const;
    static int32_t GetCurrentContainerCount() { return static_cast<int32_t>(containerInsideValue.size()); }

    static std::string NotNegative(double v, const SaveSchema&) {
        return v >= 0 ? std::string() : fmt::format("{} is below 0", v);
    }
    static std::string FuelKindRefused(double v, const SaveSchema&) {
        return v >= 0 && v < kFuelKinds ? std::string() : fmt::format("fuel kind {} is not one of 0 to 3", v);
    }
    static std::string LevelRefused(double v, const SaveSchema&) {
        return v >= 0 && v <= 3 ? std::string() : fmt::format("harbor level {} is not one of 1 to 3", v);
    }

    // An int32 count, then that many int32 amounts (one per fuel kind).
    struct Amounts {
        std::vector<int32_t> amounts;

        template <class V>
        static void SaveRecord(V& v) {
            v.Int32s("amounts", &Amounts::amounts, {NotNegative});
        }
    };
    // What a container of the harbor holds.
    struct Content {
        int32_t value = 0;
        int32_t item = 0;

        template <class V>
        static void SaveRecord(V& v) {
            v.Int32("value", &Content::value, {NotNegative});
            v.Int32("item", &Content::item, {FuelKindRefused});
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
        std::vector<Navio::AreaRecord> containerAreas;  // the areas of the current level
        std::vector<Content> containerInsideValue;

        // The container areas of the harbor at a level (1, 2, else 3).
        static int AreasAt(const SaveSchema& s, int32_t level) { return s.harborAreas[level == 1 ? 0 : level == 2 ? 1 : 2]; }
        template <class V>
        static void SaveRecord(V& v) {
            v.Bool("shipIsComing", &HarborRecord::shipIsComing);
            v.Bool("shipUnloaded", &HarborRecord::shipUnloaded);
            v.Bool("startedShipUnload", &HarborRecord::startedShipUnload);
            v.Int32With("currentLevel", &HarborRecord::currentLevel, [](auto& v, int32_t level) {
                v.Int32("currentShippingPrice", &HarborRecord::currentShippingPrice, {NotNegative});
                v.Int32("selectedPathToHarbor", &HarborRecord::selectedPathToHarbor, {NotNegative});
                v.Int32("loadedPathLevel", &HarborRecord::loadedPathLevel, {LevelRefused});
                v.Float("timeRemaining", &HarborRecord::timeRemaining, {SaveChecks::Seconds});
                v.Float("initialTime", &HarborRecord::initialTime, {SaveChecks::Seconds});
                v.template Flagged<Amounts>("shippingIncoming", &HarborRecord::shippingIncoming);
                v.template Flagged<Amounts>("storage", &HarborRecord::storage);
                v.template FixedRecords<Navio::AreaRecord>(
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
        // After a record is read: the level's paths, the model and containers, the ship's trip.
        static void AfterRead(int32_t selectedPath);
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

    // Content: each level's icon, stacking areas, path file names and the sailing time of each
    // to-harbor path (levels 1 and 2 share the small harbor's paths).
    std::vector<std::string> levelIcons;
    std::vector<Navio::ContainerArea> containerAreaLVL1, containerAreaLVL2, containerAreaLVL3;
    std::vector<std::string> toPathLVL12, fromPathLVL12, toPathLVL3, fromPathLVL3;
    std::vector<float> timeToHarborLVL12, timeToHarborLVL3;
    float yAxisUp = 1.3f, zAxisForward = 2.8f;  // the distances of the stacking grid

    std::vector<Navio::ContainerArea>& AreasOf(int level);
    const std::vector<Navio::ContainerArea>& AreasOf(int level) const;
    // The container areas of a level (1 to 3).
    int ContainerAreasAt(int level) const { return static_cast<int>(AreasOf(level).size()); }
    // The build menu's harbor upgrade: offered while no ship is coming or in sight and the next level
    // holds every standing container. Upgrade is false (and changes nothing) when it is not offered.
    bool CanUpgradeNow() const;
    bool Upgrade();
    void LoadPaths(int level);
    void LoadIcon(int level);
    // What the harbor's panel says of it: its level and room, and where the next level is bought.
    std::string PanelDescription() const;
    // The Upgrades list's entry: the upgrade record's description and the level it buys; at the last
    // level, the panel's words.
    std::string UpgradeDescription(const std::string& upgrade) const;
    // The screen point of the harbor (where a tap opens its panel).
    glm::vec3 ScreenPoint() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void ShowLevel();
    // Stacks the standing containers (and those of an unloading that have passed) on the level's areas.
    void ShowContainers();

private:
    engine::Routine UnloadShip();
    static inline std::vector<int32_t> unloadLooks_;
    size_t shown_ = static_cast<size_t>(-1);
public:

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
