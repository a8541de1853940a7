#include "energy/ElectricCentral.h"

#include <cmath>

#include "catalog/SO_Base.h"
#include "core/GameManagerClasses.h"
#include "persistence/SaveBytes.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"

float ElectricCentral::SaleCapacity() {
    return GameManager::GetProductionPerSecond(GameManager::EnergyType::ElectricCentral, GameManager::BuildLevel::Big);
}

void ElectricCentral::Credit(float sold) {
    // A sale pays whole money; the total counts what was paid, so that the overview's spending (sales and
    // grants minus the money held) does not grow by the dropped fractions while nothing is bought.
    const float paid = std::trunc(sold);
    TotalEnergySold += paid;
    GameManagerClasses::AddMoney(paid);
}

void ElectricCentral::SellEnergy() {
    const float c = SaleCapacity();
    capacity = c;
    float sold;
    if (EnergyReceived >= c) {
        sold = c;
        EnergyReceived -= c;
    } else {
        sold = EnergyReceived;
        EnergyReceived = 0.0f;
        capacity = sold;
    }
    Credit(sold);
    TellWhenFull();
    Wake();
}

void ElectricCentral::TellWhenFull() {
    // More waits than a tick sells: the grid brings more than the central takes and the stock only grows.
    // Told once until the stock is sold down again.
    const bool full = EnergyReceived > SaleCapacity();
    if (full && !toldFull_) {
        const std::string name = build ? build->GetName() : gameObject()->name();
        Notification::Send(notification.Get(),
                           Localisation::Choose(name + " recebe mais do que vende: Contratos de Rede (Melhorias) aumentam a venda",
                                                name + " receives more than it sells: Grid Contracts (Upgrades) raise its sales",
                                                name + " recibe más de lo que vende: Contratos de Red (Mejoras) aumentan la venta"),
                           Notification::Type::Alert, build ? build->GetIcon() : nullptr);
    }
    toldFull_ = full;
}

bool ElectricCentral::SellAllEnergy() {
    const bool waiting = EnergyReceived > 0.0f;
    Credit(EnergyReceived);
    EnergyReceived = 0.0f;
    return waiting;
}

void ElectricCentral::Start() {
    GenericEnergyTechnology::Start();
    capacity = SaleCapacity();
    Wake();
}

void ElectricCentral::FrameWork() {
    GenericEnergyTechnology::FrameWork();
    // After a tick with nothing sold the sale capacity comes back (the start-up's other work, the build
    // date among it, is not done again).
    if (capacity == 0.0f) {
        capacity = SaleCapacity();
        Wake();
    }
}

void ElectricCentral::OnSaveRecordRead() {
    GenericEnergyTechnology::OnSaveRecordRead();
    capacity = SaleCapacity();
}
