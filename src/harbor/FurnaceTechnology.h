// The steam furnace: a producer that burns the harbor's fuel. Switched on, it takes a load of the chosen
// fuel (5 units, 20 for a big one) and produces for the load's ticks (2 a coal load, 10 oil, 8 natural gas);
// a switch-off waits for the end of the load; an empty stock of the chosen kind switches it off. White smoke
// while it runs, blue flames on natural gas. Its save record is the producer's, then the fuel kind and tick,
// the on/off flags and its effects playing.
#pragma once

#include <array>

#include "energy/GenericEnergyProducer.h"
#include "harbor/Porto.h"
#include "persistence/SaveChecks.h"

class FurnaceTechnology : public GenericEnergyProducer {
    VI_COMPONENT(FurnaceTechnology)
public:
    static constexpr int kFuelChoices = 3;  // coal, oil, natural gas: nuclear fuel is not burnt here
    // Class-wide: producing ticks of a full load, by fuel kind.
    static constexpr std::array<int32_t, Porto::kFuelKinds> tickCountPerFuelUnit{2, 10, 8, 0};
    static constexpr int32_t kLoad = 5, kBigLoad = 20;

    int32_t fuelType = 0;  // a fuel kind of the harbor, burnt from the next load
    int32_t fuelTick = 0;  // producing ticks left on the load; -1 after a load worth no tick
    bool isOn = false;
    bool forceOff = false;  // a stop was asked: it takes effect when the load is used up

    // The producer's record, then the fuel kind and tick, the on/off flags, and for each kind of effect
    // (the template has one of each) how many there are and each one playing.
    template <class V>
    static void SaveRecord(V& v) {
        using F = FurnaceTechnology;
        GenericEnergyProducer::SaveRecord(v);
        v.Int32("fuelType", &F::fuelType, {SaveChecks::BurntFuelKind});
        v.Int32("fuelTick", &F::fuelTick, {SaveChecks::CountOrNone});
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

    // Working: on and no stop asked. Stopping: on with a stop asked.
    bool IsOn() const { return isOn && !forceOff; }
    bool IsStopping() const { return isOn && forceOff; }
    // The window's switch: on switches on at once (and cancels a stop asked); off asks for a stop at the
    // end of the load.
    void SetOnOff(bool on);
    void InternSetOnOff(bool on);
    Porto::stackItem GetCurrentFuel() const { return static_cast<Porto::stackItem>(fuelType); }
    // The kind of the next load (coal, oil or natural gas; anything else is ignored).
    void ChangeToFuel(Porto::stackItem fuel);
    // Fuel units of a load: 5, or 20 for a big furnace.
    int32_t LoadSize() const;
    // A new load from the stock when the last one is used up; false when there is none to take.
    bool Refill();

    void ProduceEnergy() override;
    void EnableObject(bool enable) override;

    // Template parts.
    engine::Ref<engine::GameObject> vfx_blueFire;    // blue flames, shown while burning natural gas
    engine::Ref<engine::GameObject> vfx_whiteSmoke;  // smoke, shown while switched on

    void Reflect(engine::FieldVisitor& v) override {
        GenericEnergyProducer::Reflect(v);
        v("vfx_blueFire", vfx_blueFire);
        v("vfx_whiteSmoke", vfx_whiteSmoke);
    }

private:
    // The producer's tick: the table production of the record's type and level, sent on, with wear.
    void Produce() { GenericEnergyProducer::ProduceEnergy(); }
};
