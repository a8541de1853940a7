// The nuclear plant: a producer that burns nuclear fuel from the harbor's stock. Each step takes the fuel
// chosen (0 to 64 units) and lasts 3 + taken / 4 ticks, producing the table value times the units taken on
// every tick. Up to 16 units a step the temperature settles under a ceiling; above that it climbs by the
// units / 5000 a tick: the player is warned at 0.88, and at 1.5 the plant explodes and takes every energy
// node of its map within 200 units with it (not the central). An empty stock gives steps of 0 units: no
// energy, and the plant cools. Its save record is the producer's, then its fuel, on/off flags and
// temperature.
#pragma once

#include "energy/GenericEnergyProducer.h"
#include "persistence/SaveChecks.h"

class SO_Build;

class NuclearTechnology : public GenericEnergyProducer {
    VI_COMPONENT(NuclearTechnology)
public:
    static constexpr int32_t kTickCountPerFuelUnit = 3;
    static constexpr int32_t kMostFuelPerStep = 64;
    static constexpr double kOverheating = 0.88;
    static constexpr double kExplosion = 1.5;
    static constexpr float kExplosionRange = 200.0f;
    static inline int32_t tickCountPerFuelUnit = kTickCountPerFuelUnit;  // class-wide: base ticks of a step; the last plant read sets it
    int32_t targetFuelAmount = 1;   // fuel units taken at each step (the window's dial)
    int32_t fuelTick = 0;           // ticks left in the step
    int32_t currentFuelAmount = 1;  // fuel units taken for the current step
    bool isOn = false;
    bool forceOff = false;              // a stop was asked: it takes effect when the step is used up
    bool overheatNotification = false;  // warned, and not below 0.88 since
    float temperature = 0.0f;

    // The producer's record, then the fuel, the on/off flags and the temperature.
    template <class V>
    static void SaveRecord(V& v) {
        using N = NuclearTechnology;
        GenericEnergyProducer::SaveRecord(v);
        v.Int32("targetFuelAmount", &N::targetFuelAmount, {SaveChecks::FuelPerStep});
        v.Int32("tickCountPerFuelUnit", &N::tickCountPerFuelUnit, {SaveChecks::TicksPerUnit});
        v.Int32("fuelTick", &N::fuelTick, {SaveChecks::Count});
        v.Int32("currentFuelAmount", &N::currentFuelAmount, {SaveChecks::FuelPerStep});
        v.Bool("isOn", &N::isOn);
        v.Bool("forceOff", &N::forceOff);
        v.Bool("overheatNotification", &N::overheatNotification);
        v.Float("temperature", &N::temperature, {SaveChecks::Temperature});
    }
    SaveRecordKind SaveKind() const override { return SaveRecordKind::Nuclear; }
    static void ResetStatics() { tickCountPerFuelUnit = kTickCountPerFuelUnit; }

    // The temperature a step of f units settles under (none above 16 units).
    static std::optional<float> Ceiling(int32_t f);
    // After every producing tick: cools above the ceiling, else heats; the warning; the explosion.
    void TemperatureControl();
    // A new step from the stock (0 units when it is empty); false while the step lasts.
    bool Refill();
    // The window's dial (kept within 0 and 64).
    void SetFuelAmount(int32_t amount);
    int32_t GetCurrentFuelAmount() const { return targetFuelAmount; }
    float GetTemperature() const { return temperature; }
    bool IsOn() const { return isOn && !forceOff; }
    bool IsStopping() const { return isOn && forceOff; }
    // The window's switch: on switches on at once (and cancels a stop asked); off asks for a stop at the
    // end of the step.
    void SetOnOff(bool on);
    void InternSetOnOff(bool on);

    // What one of the plant's cables carries a tick at a step of `units`.
    float CablePerTick(int32_t units) const;
    // The largest transformer the player has unlocked for this map (null when none): what it takes a tick.
    static const SO_Build* LargestGrid(float* takes);
    // The window's note under the dial: what a cable carries at the dial's step against the largest
    // transformer unlocked; `over` is set when that transformer cannot take it (its cables would overload).
    std::string CableNote(bool* over) const;

    void ProduceEnergy() override;
    // At health 0: every other energy node of the plant's map within 200 units explodes with it (not the
    // centrals, nor one already exploding), then the plant's own explosion.
    void CheckHealth() override;
    void EnableObject(bool enable) override;
    void OnSaveRecordRead() override;

    // Template parts: the steam over the cooling towers, shown while the plant runs.
    std::vector<engine::Ref<engine::GameObject>> vfx_steam;
    void Reflect(engine::FieldVisitor& v) override {
        GenericEnergyProducer::Reflect(v);
        v("vfx_steam", vfx_steam);
    }

private:
    void ShowEffects();
};
