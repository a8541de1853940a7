/*
 * Moves game state into save records and back. Buildings go through the field list their SaveKind
 * selects, straight to or from bytes. The class-wide records work in pairs instead: Take copies
 * live values into a plain record, and Give puts a record's values back. Lists carry no names, so
 * their entries are matched to the live ones by position alone.
 */
#include "persistence/SaveBlocks.h"


#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "persistence/SaveContext.h"
#include "persistence/SaveFields.h"
#include "persistence/SaveTable.h"
#include "world/UIBarragem.h"

namespace SaveBlocks {

void WriteBuilding(const PObject_Base& b, std::vector<uint8_t>& out) {
    WithRecordClass(b.SaveKind(), [&]<class C>() { SaveFields::Write(static_cast<const C&>(b), out); });
}

// Unless `checked`, SaveFields::Read walks the record twice, first checking and then storing, so a
// throw comes before any field is set and before OnSaveRecordRead runs.
int ReadBuilding(PObject_Base& b, std::span<const uint8_t> data, int index, bool checked) {
    // The static_cast inside is unchecked: SaveKind must name the object's own class or a base of
    // it.
    WithRecordClass(b.SaveKind(), [&]<class C>() {
        index = checked ? SaveFields::ReadChecked(static_cast<C&>(b), data, index)
                        : SaveFields::Read(static_cast<C&>(b), data, index);
    });
    b.OnSaveRecordRead();
    return index;
}

}  // namespace SaveBlocks

// ---------------------------------------------------------------------------------------------------
// The game manager's records of the save table


namespace SaveTable {

Technologies Technologies::Take(const SaveContext&) {
    Technologies t;
    t.list.reserve(GameManager::technologies.size());
    for (const GameManager::Technology& g : GameManager::technologies) t.list.push_back({g.CurrentPercentage, g.UpgradeLevel});
    return t;
}

void Technologies::Give(const SaveContext&) const {
    // Stops at the shorter list: with 5 records and 7 technologies, the last two keep their
    // current values.
    for (size_t i = 0; i < list.size() && i < GameManager::technologies.size(); ++i) {
        GameManager::technologies[i].CurrentPercentage = list[i].CurrentPercentage;
        GameManager::technologies[i].UpgradeLevel = list[i].UpgradeLevel;
    }
}

AutoRepair AutoRepair::Take(const SaveContext& c) {
    AutoRepair a;
    a.flags.reserve(c.items.size());
    for (const SO_Base* item : c.items) {
        const auto* record = dynamic_cast<const SO_Build*>(item);
        // An item that is no SO_Build still adds a false, which keeps flag k lined up with
        // items[k].
        a.flags.push_back(record && record->GetAutoRepair());
    }
    return a;
}

void AutoRepair::Give(const SaveContext& c) const {
    GameManagerClasses::CleanUpBuildFiles();
    for (size_t k = 0; k < flags.size() && k < c.items.size(); ++k)
        if (auto* record = dynamic_cast<SO_Build*>(c.items[k])) record->SetAutoRepair(flags[k]);
}

Economy Economy::Take(const SaveContext&) {
    return {static_cast<float>(GameManager::Money), static_cast<float>(GameManager::Research), GameManager::Level};
}

void Economy::Give(const SaveContext&) const {
    GameManager::Money = money;
    GameManager::Research = research;
    GameManager::Level = level;
}

TotalResearch TotalResearch::Take(const SaveContext&) { return {static_cast<float>(GameManager::totalResearch)}; }

void TotalResearch::Give(const SaveContext&) const { GameManager::totalResearch = totalResearch; }

DamOutflow DamOutflow::Take(const SaveContext&) { return {UIBarragem::VazaoSliderCurrentValue}; }

void DamOutflow::Give(const SaveContext&) const { UIBarragem::SetSavedValue(VazaoSliderCurrentValue); }

// Any index but 2 is stored as 1, so 0 becomes 1; SaveChecks::MapIndex accepts just these two.
CurrentMap CurrentMap::Take(const SaveContext&) { return {GameManager::CurrentMapIndex == 2 ? 2 : 1}; }

// Only notes the number in `read`; GameManager::CurrentMapIndex is not changed here.
void CurrentMap::Give(const SaveContext&) const { read = CurrentMapIndex; }

}  // namespace SaveTable
