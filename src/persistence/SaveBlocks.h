// The save file's records by kind: which class's field list each building record kind is, and the
// building records written and read through those lists.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericResearch.h"
#include "energy/PObject_Base.h"
#include "harbor/FurnaceTechnology.h"
#include "harbor/NuclearTechnology.h"
#include "persistence/SaveRecordKind.h"
#include "world/BarragemTechnology.h"
#include "world/WaterWheelTechnology.h"

namespace SaveBlocks {

// Calls f.template operator()<C>() with the class C whose field list is the record of `kind` (the
// building head for None: what a building the file does not hold carries when it moves).
template <class F>
decltype(auto) WithRecordClass(SaveRecordKind kind, F&& f) {
    switch (kind) {
        case SaveRecordKind::None:
        case SaveRecordKind::Base: return f.template operator()<PObject_Base>();
        case SaveRecordKind::Node: return f.template operator()<GenericEnergyTechnology>();
        case SaveRecordKind::Producer: return f.template operator()<GenericEnergyProducer>();
        case SaveRecordKind::Central: return f.template operator()<ElectricCentral>();
        case SaveRecordKind::Research: return f.template operator()<GenericResearch>();
        case SaveRecordKind::Dam: return f.template operator()<BarragemTechnology>();
        case SaveRecordKind::Furnace: return f.template operator()<FurnaceTechnology>();
        case SaveRecordKind::Nuclear: return f.template operator()<NuclearTechnology>();
        case SaveRecordKind::WaterWheel: return f.template operator()<WaterWheelTechnology>();
    }
    return f.template operator()<PObject_Base>();
}

// The building's record as its kind gives it.
void WriteBuilding(const PObject_Base& b, std::vector<uint8_t>& out);
// Reads the building's record at index (std::out_of_range and nothing changed when it is cut short, unless
// `checked`: the record was checked already); runs what reading does besides storing the values. Returns
// the index after it.
int ReadBuilding(PObject_Base& b, std::span<const uint8_t> data, int index, bool checked = false);

}  // namespace SaveBlocks
