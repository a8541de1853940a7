// What the records of the save file's blocks are taken from and given to besides class-wide state: the
// build menu's item list and the scene's managers, found by the save manager.
#pragma once

#include <vector>

class DayManager;
class PurchaseField;
class SO_Base;

struct SaveContext {
    const std::vector<SO_Base*>& items;  // the build menu's building list
    DayManager* day = nullptr;            // the scene's clock, if any
    PurchaseField* plots = nullptr;       // the scene's land plots, if any
};
