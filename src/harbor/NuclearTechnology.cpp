#include "harbor/NuclearTechnology.h"

#include <glm/glm.hpp>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/EnergyLinks.h"
#include "harbor/Porto.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"

std::optional<float> NuclearTechnology::Ceiling(int32_t f) {
    if (f <= 4) return 0.4f;
    if (f <= 8) return 0.6f;
    if (f <= 16) return 0.85f;
    return std::nullopt;
}

void NuclearTechnology::SetFuelAmount(int32_t amount) { targetFuelAmount = std::clamp(amount, 0, kMostFuelPerStep); }

void NuclearTechnology::ShowEffects() {
    for (const engine::Ref<engine::GameObject>& effect : vfx_steam)
        if (engine::GameObject* go = effect.Get(); go && go->activeSelf() != isOn) go->SetActive(isOn);
}

void NuclearTechnology::InternSetOnOff(bool on) {
    isOn = on;
    ShowEffects();
    Wake();
}

void NuclearTechnology::SetOnOff(bool on) {
    if (on) InternSetOnOff(true);
    forceOff = !on;
}

bool NuclearTechnology::Refill() {
    if (fuelTick > 0) return false;
    const int32_t taken = Porto::GetFromStorage(Porto::stackItem::Nuclear, targetFuelAmount);
    currentFuelAmount = taken;
    fuelTick = tickCountPerFuelUnit + taken / 4;
    return true;
}

void NuclearTechnology::ProduceEnergy() {
    if (!isOn) {
        capacity = 0.0f;
        return;
    }
    Wake();
    if (fuelTick > 0) {
        capacity = RecordProduction() * static_cast<float>(currentFuelAmount);
        --fuelTick;
        GenericEnergyProducer::ProduceEnergy(false, capacity);
        TemperatureControl();
        return;
    }
    if (forceOff) {
        capacity = 0.0f;
        InternSetOnOff(false);
        forceOff = false;
        return;
    }
    // A new step: this tick still carries the last one's energy (none after a stop); the new step's
    // energy follows from the next tick.
    Refill();
    --fuelTick;
    GenericEnergyProducer::ProduceEnergy(false, capacity);
    TemperatureControl();
}

void NuclearTechnology::TemperatureControl() {
    const int32_t f = currentFuelAmount;
    if (const std::optional<float> ceiling = Ceiling(f); ceiling && temperature > *ceiling)
        temperature -= 0.05f;
    else
        temperature += static_cast<float>(f) / 5000.0f;

    const double t = temperature;
    if (t >= kOverheating) {
        if (!overheatNotification) {
            const std::string name = EnergyLinks::NameOf(this);
            Notification::Send(notification.Get(),
                               Localisation::Choose(name + " está superaquecendo", name + " is overheating",
                                                    name + " se está recalentando"),
                               Notification::Type::Alert, build ? build->GetIcon() : nullptr);
            overheatNotification = true;
        }
    } else if (t < kOverheating) {
        overheatNotification = false;
    }
    if (t >= kExplosion && Health > 0.0f && Health <= 100.0f) {
        Health = 0.0f;
        CheckHealth();
    }
}

void NuclearTechnology::CheckHealth() {
    if (Health <= 0.0f) {
        const glm::vec3 here = transform().position();
        for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings) {
            PObject_Base* other = ref.Get();
            auto* node = dynamic_cast<GenericEnergyTechnology*>(other);
            if (!node || node == this || typeid(*node) == typeid(ElectricCentral) || node->builtMapIndex != builtMapIndex) continue;
            if (glm::distance(node->transform().position(), here) <= kExplosionRange) node->Explode();
        }
    }
    GenericEnergyProducer::CheckHealth();
}

void NuclearTechnology::EnableObject(bool enable) {
    GenericEnergyProducer::EnableObject(enable);
    if (enable) ShowEffects();
}

void NuclearTechnology::OnSaveRecordRead() {
    GenericEnergyProducer::OnSaveRecordRead();
    ShowEffects();
}
