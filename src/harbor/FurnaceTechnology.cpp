/*
 * Runs the furnace as a small state machine stepped by ProduceEnergy: each call burns a tick of
 * the current load, or, once the load is used up, stops or takes a new one. SetOnOff only records
 * a wish to stop; InternSetOnOff is what changes isOn, together with the effects.
 */
#include "harbor/FurnaceTechnology.h"

#include "catalog/SO_Base.h"
#include "core/GameManager.h"

std::vector<bool> FurnaceTechnology::Playing(const engine::Ref<engine::GameObject>& effect) {
    const engine::GameObject* go = effect.Get();
    if (!go) return {};
    return {go->activeSelf()};
}

void FurnaceTechnology::PlayAgain(const engine::Ref<engine::GameObject>& effect, const std::vector<bool>& playing) {
    if (!playing.empty() && playing[0])
        if (engine::GameObject* go = effect.Get()) go->SetActive(true);
}

namespace {
void Play(const engine::Ref<engine::GameObject>& effect, bool play) {
    if (engine::GameObject* go = effect.Get(); go && go->activeSelf() != play) go->SetActive(play);
}
}  // namespace

int32_t FurnaceTechnology::LoadSize() const {
    const SO_Build* record = BuildRecord();
    return record && record->Level == GameManager::BuildLevel::Big ? kBigLoad : kLoad;
}

void FurnaceTechnology::InternSetOnOff(bool on) {
    isOn = on;
    Play(vfx_whiteSmoke, on);
    Play(vfx_blueFire, on && fuelType == static_cast<int32_t>(Porto::stackItem::NaturalGas));
    Wake();
}

void FurnaceTechnology::SetOnOff(bool on) {
    // Switching off passes the present state on, so a burning load goes on and only forceOff
    // records the request.
    InternSetOnOff(on ? true : isOn);
    forceOff = !on;
}

void FurnaceTechnology::ChangeToFuel(Porto::stackItem fuel) {
    const auto kind = static_cast<int32_t>(fuel);
    if (kind >= 0 && kind < kFuelChoices) fuelType = kind;
}

bool FurnaceTechnology::Refill() {
    if (fuelTick > 0) return false;
    const int32_t amount = LoadSize();
    const auto kind = static_cast<Porto::stackItem>(fuelType);
    const int32_t stock = Porto::storage[static_cast<size_t>(fuelType)];
    if (amount < stock) {
        Porto::GetFromStorage(kind, amount);
        fuelTick = tickCountPerFuelUnit[static_cast<size_t>(fuelType)];
    } else if (stock < 1) {
        return false;
    } else {
        // The last, partial load: its ticks a unit in whole numbers (a coal load, or any big one, is worth
        // none, and still burns for the tick that takes it).
        const int32_t taken = Porto::GetFromStorage(kind, amount);
        // For oil in a small furnace 10 / 5 = 2 ticks a unit, so 3 units taken burn for 6 ticks.
        fuelTick = taken * (tickCountPerFuelUnit[static_cast<size_t>(fuelType)] / amount);
    }
    return true;
}

void FurnaceTechnology::ProduceEnergy() {
    if (isOn) {
        if (fuelTick > 0) {
            --fuelTick;
            Produce();
            return;
        }
        // Tested before Refill, so a furnace asked to stop takes no further load from the stock.
        if (forceOff) {
            InternSetOnOff(false);
            forceOff = false;
        } else if (Refill()) {
            // The tick that takes a load also burns one: a full oil load leaves 9. A load worth 0
            // leaves -1, which the tests for fuelTick > 0 treat as used up.
            --fuelTick;
            Produce();
            return;
        } else {
            InternSetOnOff(false);
        }
    }
    capacity = 0.0f;
}

void FurnaceTechnology::EnableObject(bool enable) {
    GenericEnergyProducer::EnableObject(enable);
    // Applies the effects again after the base class has enabled the object; a pending stop is
    // kept.
    if (enable && isOn) InternSetOnOff(true);
}
