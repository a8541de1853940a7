// A research center: yields research points every tick, without energy and without links. It has no
// health, no ports and no sound, and keeps producing while its map is hidden.
#pragma once

#include "energy/PObject_Base.h"
#include "persistence/SaveChecks.h"

class GenericResearch : public PObject_Base {
    VI_COMPONENT(GenericResearch)
public:
    float capacity = 0.0f;         // research points produced in the last tick
    float totalProduction = 0.0f;  // all research points ever produced

    // Production phase of the tick: the table production of the record's type and level, added to the
    // research points.
    void Research();
    float GetOutputPerTick() const { return capacity; }
    float GetTotalProduction() const { return totalProduction; }

    // The common head, then totalProduction: 32 bytes.
    template <class V>
    static void SaveRecord(V& v) {
        PObject_Base::SaveRecord(v);
        v.Float("totalProduction", &GenericResearch::totalProduction, {SaveChecks::NotNegative});
    }
    SaveRecordKind SaveKind() const override { return SaveRecordKind::Research; }
};
