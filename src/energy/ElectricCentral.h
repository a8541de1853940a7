// The electric central of a map: sells the energy that transformers deliver to it, up to its capacity a
// tick, one money per unit. It takes no wear, passes nothing on in the transport phase and is never
// flooded; energy beyond its capacity waits in it for later ticks or for SellAllEnergy.
#pragma once

#include "energy/GenericEnergyTechnology.h"
#include "persistence/SaveChecks.h"

class ElectricCentral : public GenericEnergyTechnology {
    VI_COMPONENT(ElectricCentral)
public:
    float TotalEnergySold = 0.0f;  // all the money its sales ever paid (whole units, as credited)

    // The sale limit of a tick: GameManager::GetProductionPerSecond(ElectricCentral, Big), whatever level
    // the record names.
    static float SaleCapacity();

    // Sale phase of the tick: sells up to the capacity and adds the money (truncated to a whole number).
    virtual void SellEnergy();
    // Sells everything waiting at once; false (and nothing earned) when nothing waits.
    bool SellAllEnergy();
    float GetTotalEnergySold() const { return TotalEnergySold; }

    void DealDamage() override {}
    using GenericEnergyTechnology::SendEnergy;
    void SendEnergy() override {}
    void DestroyOnHighWaterLevel() override {}

    // The energy node's record, then TotalEnergySold: 49 bytes. Loading sets the capacity.
    template <class V>
    static void SaveRecord(V& v) {
        GenericEnergyTechnology::SaveRecord(v);
        v.Float("TotalEnergySold", &ElectricCentral::TotalEnergySold, {SaveChecks::NotNegative});
    }
    SaveRecordKind SaveKind() const override { return SaveRecordKind::Central; }
    void OnSaveRecordRead() override;

    void Start() override;
    // The energy node's frame work; then, if the capacity is 0 (a tick with nothing sold), the whole
    // start-up again, which restores it.
    void FrameWork() override;
    bool NeedsFrameWork() const override { return GenericEnergyTechnology::NeedsFrameWork() || capacity == 0.0f; }

private:
    // A notice, once while it lasts, that more waits than a tick sells.
    void TellWhenFull();
    // Pays a sale of `sold` units (truncated to whole money) and counts what it paid.
    void Credit(float sold);

    bool toldFull_ = false;
};
