// A power station: an energy node that produces energy every tick and hands it to the buildings on its
// output ports, one equal share per output port (the shares of unlinked ports are lost). The network
// search (IsAlreadyConnectedTo) never passes through a producer.
#pragma once

#include "energy/GenericEnergyTechnology.h"
#include "persistence/SaveChecks.h"

class GenericEnergyProducer : public GenericEnergyTechnology {
    VI_COMPONENT(GenericEnergyProducer)
public:
    GenericEnergyProducer() { isProducer_ = true; }

    float TotalEnergyProduced = 0.0f;  // all energy ever produced

    // Production phase of the tick: the table production of the record's type and level becomes this
    // tick's capacity and goes out through the output ports; then wear.
    virtual void ProduceEnergy();
    // Sends amount out, counts it as produced and, unless noDamage, wears; capacity is not changed.
    virtual void ProduceEnergy(bool noDamage, float amount);
    // This tick's production (capacity).
    virtual float GetProductionPerSecond() const { return capacity; }
    float GetTotalProduction() const { return TotalEnergyProduced; }

    using GenericEnergyTechnology::SendEnergy;
    // amount / (number of output ports) to the building of every linked output port.
    void SendEnergy(float amount) override;
    // capacity per output port (0 without output ports).
    float GetOutputPerTick() const override;

    // The energy node's record, then TotalEnergyProduced: 49 bytes.
    template <class V>
    static void SaveRecord(V& v) {
        GenericEnergyTechnology::SaveRecord(v);
        v.Float("TotalEnergyProduced", &GenericEnergyProducer::TotalEnergyProduced, {SaveChecks::NotNegative});
    }
    SaveRecordKind SaveKind() const override { return SaveRecordKind::Producer; }
};
