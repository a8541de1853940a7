// The steam furnace: a producer that burns the harbor's fuel. The fuel work gives it its behaviour; its
// save record is the producer's, then the fuel kind and tick, the on/off flags and its effects playing.
#pragma once

#include "energy/GenericEnergyProducer.h"
#include "persistence/SaveChecks.h"

class FurnaceTechnology : public GenericEnergyProducer {
    VI_COMPONENT(FurnaceTechnology)
public:
    int32_t fuelType = 0;  // a fuel kind of the harbor
    int32_t fuelTick = 0;
    bool isOn = false;
    bool forceOff = false;

    // The producer's record, then the fuel kind and tick, the on/off flags, and for each kind of effect
    // (the template has one of each) how many there are and each one playing.
    template <class V>
    static void SaveRecord(V& v) {
        using F = FurnaceTechnology;
        GenericEnergyProducer::SaveRecord(v);
        v.Int32("fuelType", &F::fuelType, {SaveChecks::FuelKind});
        v.Int32("fuelTick", &F::fuelTick, {SaveChecks::Count});
        v.Bool("isOn", &F::isOn);
        v.Bool("forceOff", &F::forceOff);
        v.Bools("vfx_blueFire", SaveFields::Computed{[](const F& f) { return Playing(f.vfx_blueFire); },
                                                     [](F& f, const std::vector<bool>& p) { PlayAgain(f.vfx_blueFire, p); }});
        v.Bools("vfx_whiteSmoke", SaveFields::Computed{[](const F& f) { return Playing(f.vfx_whiteSmoke); },
                                                       [](F& f, const std::vector<bool>& p) { PlayAgain(f.vfx_whiteSmoke, p); }});
    }
    SaveRecordKind SaveKind() const override { return SaveRecordKind::Furnace; }
    static std::vector<bool> Playing(const engine::Ref<engine::GameObject>& effect);
    // An effect flagged as playing plays again; the others are left as they are.
    static void PlayAgain(const engine::Ref<engine::GameObject>& effect, const std::vector<bool>& playing);
    // It sleeps between changes as every energy node does: it has no frame work of its own (the fuel work,
    // when it comes, wakes it on what it reacts to).

    // Template parts.
    engine::Ref<engine::GameObject> vfx_blueFire;    // blue flames, shown while burning natural gas
    engine::Ref<engine::GameObject> vfx_whiteSmoke;  // smoke, shown while switched on

    void Reflect(engine::FieldVisitor& v) override {
        GenericEnergyProducer::Reflect(v);
        v("vfx_blueFire", vfx_blueFire);
        v("vfx_whiteSmoke", vfx_whiteSmoke);
    }
};
