/*
 * Burns fuel in steps. ProduceEnergy counts fuelTick down, and once a step is used up it either
 * carries out a stop asked for or draws the next step's fuel from the harbor's stock through
 * Refill. Each producing tick ends in TemperatureControl, which may bring Health to 0 and pass on
 * to CheckHealth and its chain of explosions. The window sets the dial and the flags; a changed
 * dial or a stop waits for the end of the running step.
 */
#include "harbor/NuclearTechnology.h"

#include <glm/glm.hpp>

#include <fmt/format.h>

#include "catalog/Catalog.h"
#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/EnergyLinks.h"
#include "harbor/Porto.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"

// The bounds are inclusive: 4 units give 0.4, 5 give 0.6, 17 give none. The ceilings all lie below
// kOverheating.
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

// Switching off leaves isOn set, so ProduceEnergy goes on burning the fuel already taken.
void NuclearTechnology::SetOnOff(bool on) {
    if (on) InternSetOnOff(true);
    forceOff = !on;
}

bool NuclearTechnology::Refill() {
    if (fuelTick > 0) return false;
    const int32_t taken = Porto::GetFromStorage(Porto::stackItem::Nuclear, targetFuelAmount);
    currentFuelAmount = taken;
    // The length follows what was really taken, with whole-number division: at a base of 3, 10
    // units last 3 + 2 = 5 ticks, and an empty stock still gives a step of 3.
    fuelTick = tickCountPerFuelUnit + taken / 4;
    return true;
}

float NuclearTechnology::CablePerTick(int32_t units) const {
    // At least 1 connection is assumed, so a plant without outputs does not divide by zero.
    return RecordProduction() * static_cast<float>(units) / static_cast<float>(std::max(GetMaxOutputConnections(), 1));
}

const SO_Build* NuclearTechnology::LargestGrid(float* takes) {
    const SO_Build* largest = nullptr;
    float most = 0.0f;
    for (const SO_Base* base : Catalog::All()) {
        const auto* b = dynamic_cast<const SO_Build*>(base);
        if (!b || b->EnergyType != GameManager::EnergyType::Transformator || !b->HasBuildTemplate()) continue;
        if (b->UnlockLevel > GameManager::Level || !(GameManager::CurrentMapIndex == 2 ? b->map2 : b->map1)) continue;
        const float capacity = GameManager::GetProductionPerSecond(GameManager::EnergyType::Transformator, b->Level);
        // Being strictly greater keeps the first of equal transformers and passes over one with no
        // capacity.
        if (capacity > most) {
            most = capacity;
            largest = b;
        }
    }
    if (takes) *takes = most;
    return largest;
}

std::string NuclearTechnology::CableNote(bool* over) const {
    float takes = 0.0f;
    const SO_Build* grid = LargestGrid(&takes);
    const float cable = CablePerTick(targetFuelAmount);
    // With no transformer unlocked the cable counts as overloading too, though the note then names
    // no transformer.
    const bool overloads = !grid || cable > takes;
    if (over) *over = overloads;
    const std::string carries = GameManagerClasses::FormatCurrency(cable);
    if (!grid)
        return fmt::format(fmt::runtime(Localisation::Choose("Cada cabo leva {} por segundo.", "Each cable carries {} per second.",
                                                             "Cada cable lleva {} por segundo.")),
                           carries);
    const std::string name = grid->GetName(), room = GameManagerClasses::FormatCurrency(takes);
    if (!overloads)
        return fmt::format(fmt::runtime(Localisation::Choose("Cada cabo leva {} por segundo; um(a) {} recebe {}.",
                                                             "Each cable carries {} per second; a {} takes {}.",
                                                             "Cada cable lleva {} por segundo; un(a) {} recibe {}.")),
                           carries, name, room);
    return fmt::format(
        fmt::runtime(Localisation::Choose(
            "Cada cabo leva {} por segundo, mais do que um(a) {} recebe ({}): os transformadores ficam sobrecarregados e "
            "queimam, e o excesso não é vendido.",
            "Each cable carries {} per second, more than a {} takes ({}): its transformers overload and burn, and the "
            "excess is not sold.",
            "Cada cable lleva {} por segundo, más de lo que un(a) {} recibe ({}): los transformadores se sobrecargan y "
            "se queman, y el exceso no se vende.")),
        carries, name, room);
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
    // The stop is tested before Refill, so it costs no further fuel; clearing forceOff keeps it
    // from ending a later run.
    if (forceOff) {
        capacity = 0.0f;
        InternSetOnOff(false);
        forceOff = false;
        return;
    }
    // A new step: this tick still carries the last one's energy (none after a stop); the new step's
    // energy follows from the next tick.
    Refill();
    // This tick already belongs to the new step: one of 5 ticks has 4 left after it.
    --fuelTick;
    GenericEnergyProducer::ProduceEnergy(false, capacity);
    TemperatureControl();
}

void NuclearTechnology::TemperatureControl() {
    const int32_t f = currentFuelAmount;
    // At 8 units a temperature of 0.62 falls to 0.57, then climbs by 0.0016 a tick until it passes
    // 0.6 again. At 64 units it gains 0.0128 a tick, so from 0 the warning comes after about 69
    // ticks and the explosion after about 118. A step of 0 units adds nothing, so at or below 0.4
    // the temperature stands still.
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
    // Health above 0 is required so that a plant already destroyed does not set off the chain
    // again.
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
            // The typeid test matches the exact class, so a class derived from ElectricCentral
            // would not be spared by it.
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
    // The record writes isOn straight into the field, past InternSetOnOff, so the steam has to be
    // matched here.
    ShowEffects();
}
