/*
 * Turns a building's table production into energy and passes it on by calling ReceiveEnergy
 * directly on each linked energy node, keeping running totals of what was produced and sent.
 */
#include "energy/GenericEnergyProducer.h"

#include "persistence/SaveBytes.h"

void GenericEnergyProducer::ProduceEnergy() {
    capacity = RecordProduction();
    Wake();
    SendEnergy(capacity);
    TotalEnergyProduced += capacity;
    DealDamage();
}

void GenericEnergyProducer::ProduceEnergy(bool noDamage, float amount) {
    SendEnergy(amount);
    TotalEnergyProduced += amount;
    if (!noDamage) DealDamage();
}

// With 50 units and two output ports, one of them unlinked, the share is 25: TotalEnergySent grows
// by 25, while ProduceEnergy still counts 50.
void GenericEnergyProducer::SendEnergy(float amount) {
    const size_t ports = OutputCableConnector.size();
    if (ports == 0) return;
    const float share = amount / static_cast<float>(ports);
    for (size_t i = 0; i < ports && i < OutputConnection.size(); ++i) {
        if (!Linked(OutputConnection[i]) || !OutputConnection[i]->IsEnergyNode()) continue;
        TotalEnergySent += share;
        static_cast<GenericEnergyTechnology*>(OutputConnection[i].Get())->ReceiveEnergy(share);
    }
}

float GenericEnergyProducer::GetOutputPerTick() const {
    const size_t ports = OutputCableConnector.size();
    return ports == 0 ? 0.0f : capacity / static_cast<float>(ports);
}


