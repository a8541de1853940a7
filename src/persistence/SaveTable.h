// The save file's blocks after its three sections, in file order: one line per block, naming the record
// (a field list next to its owner) and whether the payload may stop before it. The writer
// (SaveGameManager::BuildFile), the reader and checker (ParsePayload) and Apply walk this table.
//
// Each record type R has its field list (R::SaveRecord), R::Take(context), the record as the game stands,
// and r.Give(context), which puts a record read into the game.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "harbor/Porto.h"
#include "maps/PurchaseField.h"
#include "maps/RockTreeData.h"
#include "persistence/OfflineBonus.h"
#include "persistence/SaveFile.h"
#include "world/DayManager.h"
#include "world/RiverController.h"
#include "persistence/SaveChecks.h"

struct SaveContext;

namespace SaveTable {

// The records of the game manager's class-wide state and of the build menu's list.

// GameManager.technologies in EnergyType order.
struct Technologies {
    struct Technology {
        float CurrentPercentage = 1.0f;
        int32_t UpgradeLevel = 0;

        template <class V>
        static void SaveRecord(V& v) {
            v.Float("CurrentPercentage", &Technology::CurrentPercentage, {SaveChecks::UpgradeFactor});
            v.Int32("UpgradeLevel", &Technology::UpgradeLevel, {SaveChecks::UpgradeLevel});
        }
    };
    std::vector<Technology> list;

    template <class V>
    static void SaveRecord(V& v) {
        v.template Records<Technology>("technologies", &Technologies::list);
    }
    static Technologies Take(const SaveContext&);
    void Give(const SaveContext&) const;
};

// The automatic-repair flag of each entry of the build menu's list. Reading clears every record's flag first.
struct AutoRepair {
    std::vector<bool> flags;

    template <class V>
    static void SaveRecord(V& v) {
        v.Bools("autoRepair", &AutoRepair::flags);
    }
    static AutoRepair Take(const SaveContext&);
    void Give(const SaveContext&) const;
};

// The file keeps single-precision values whatever the game holds them in.
struct Economy {
    float money = 0.0f, research = 0.0f;
    int32_t level = 0;

    template <class V>
    static void SaveRecord(V& v) {
        v.Float("money", &Economy::money, {SaveChecks::Money});
        v.Float("research", &Economy::research, {SaveChecks::Money});
        v.Int32("level", &Economy::level, {SaveChecks::Count});
    }
    static Economy Take(const SaveContext&);
    void Give(const SaveContext&) const;
};

struct TotalResearch {
    float totalResearch = 0.0f;

    template <class V>
    static void SaveRecord(V& v) {
        v.Float("totalResearch", &TotalResearch::totalResearch, {SaveChecks::Money});
    }
    static TotalResearch Take(const SaveContext&);
    void Give(const SaveContext&) const;
};

// The dam window's outflow slider.
struct DamOutflow {
    float VazaoSliderCurrentValue = 0.0f;  // the dam window opens with the outflow open

    template <class V>
    static void SaveRecord(V& v) {
        v.Float("VazaoSliderCurrentValue", &DamOutflow::VazaoSliderCurrentValue, {SaveChecks::NotNegative});
    }
    static DamOutflow Take(const SaveContext&);
    void Give(const SaveContext&) const;
};

// The map the player was on: a game saved in the valley starts in the valley.
struct CurrentMap {
    int32_t CurrentMapIndex = 1;
    // The map of the file read last (1 when it had none, or none was read): where the first load takes the player.
    static inline int32_t read = 1;

    template <class V>
    static void SaveRecord(V& v) {
        v.Int32("CurrentMapIndex", &CurrentMap::CurrentMapIndex, {SaveChecks::MapIndex});
    }
    static CurrentMap Take(const SaveContext&);
    void Give(const SaveContext&) const;
};

template <class R>
struct Entry {
    using Record = R;
    const char* name;
    bool tail = false;  // the payload may stop before it: a file of an earlier build
    SaveFile::Shown shown = SaveFile::Shown::Object;
};

using S = SaveFile::Shown;
inline constexpr std::tuple kBlocks{
    Entry<RockTreeData::SaveState>{"clearing"},
    Entry<Technologies>{"technologies", false, S::Value},
    Entry<AutoRepair>{"autoRepair", false, S::Value},
    Entry<Economy>{"economy", false, S::Spread},
    Entry<DayManager::SaveState>{"day"},
    Entry<Porto::SaveState>{"harbor"},
    Entry<PurchaseField::SaveState>{"landPlots"},
    Entry<RiverController::SaveState>{"river"},
    Entry<Porto::FuelStock>{"fuelStock", true, S::Value},
    Entry<TotalResearch>{"totalResearch", true, S::Value},
    Entry<OfflineBonus::SaveState>{"offline", true},
    Entry<DamOutflow>{"damOutflow", true, S::Value},
    Entry<CurrentMap>{"currentMap", true, S::Value},
};

// Calls f(entry) for every block in file order.
template <class F>
void ForEach(F&& f) {
    std::apply([&](const auto&... e) { (f(e), ...); }, kBlocks);
}

}  // namespace SaveTable
