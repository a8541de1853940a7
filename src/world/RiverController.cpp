#include "world/RiverController.h"

#include <limits>

#include "energy/GenericEnergyTechnology.h"
#include "persistence/SaveBytes.h"
#include "platform/SceneServices.h"
#include "world/BarragemTechnology.h"

std::vector<uint8_t> RiverController::savedRecord;

std::vector<uint8_t> RiverController::GetDataToSave() const {
    std::vector<uint8_t> out;
    SaveBytes::Put<float>(out, vazaoBarragem);
    SaveBytes::Put<float>(out, fillController);
    SaveBytes::Put<float>(out, currentFill);
    SaveBytes::Put<float>(out, currentBFill);
    SaveBytes::Put<int32_t>(out, lvlBarragem);
    SaveBytes::PutBool(out, lockFill);
    return out;
}

int RiverController::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    vazaoBarragem = SaveBytes::Take<float>(data, index);
    fillController = SaveBytes::Take<float>(data, index);
    currentFill = SaveBytes::Take<float>(data, index);
    currentBFill = SaveBytes::Take<float>(data, index);
    const int32_t level = SaveBytes::Take<int32_t>(data, index);
    lockFill = SaveBytes::TakeBool(data, index);
    // A bursting dam read earlier left the level at -2: the river comes back without a dam, full.
    if (lvlBarragem == -2) {
        lvlBarragem = -1;
        currentFill = 1.0f;
    } else {
        lvlBarragem = level;
    }
    if (!engine::SceneService<BarragemTechnology>::Get()) {
        lvlBarragem = -1;
        currentFill = (currentFill + currentBFill) / 2.0f;
        currentBFill = 0.0f;
    }
    return index;
}

std::vector<uint8_t> RiverController::StaticGetDataToSave() {
    if (const RiverController* river = engine::SceneService<RiverController>::Get()) savedRecord = river->GetDataToSave();
    if (!savedRecord.empty()) return savedRecord;
    // The river's first values: no dam, empty, full outflow.
    std::vector<uint8_t> out;
    SaveBytes::Put<float>(out, 1.0f);   // vazaoBarragem
    SaveBytes::Put<float>(out, 50.0f);  // fillController
    SaveBytes::Put<float>(out, 0.0f);   // currentFill
    SaveBytes::Put<float>(out, 0.0f);   // currentBFill
    SaveBytes::Put<int32_t>(out, -1);
    SaveBytes::PutBool(out, false);
    return out;
}

int RiverController::StaticLoadSavedData(const std::vector<uint8_t>& data, int index) {
    const int start = index;
    SaveBytes::detail::Need(data, index, kRecordSize, "river record");
    savedRecord.assign(data.begin() + start, data.begin() + start + kRecordSize);
    if (RiverController* river = engine::SceneService<RiverController>::Get()) return river->LoadSavedData(data, index);
    return index + kRecordSize;
}

RiverController::FloodLevels RiverController::GetFloodLevels() const {
    FloodLevels levels;
    const engine::GameObject* river = aguaRio.Get();
    // Without its surface the river floods nothing.
    levels.riverSurface = river ? river->transform().position().y : -std::numeric_limits<float>::infinity();
    levels.damLevel = lvlBarragem;
    if (const engine::GameObject* lake = aguaBarrada.Get(); lake && lake->transform().childCount() > 1)
        levels.damFrontZ = lake->transform().GetChild(1)->position().z;
    return levels;
}

void RiverController::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("aguaRio", aguaRio);
    v("aguaBarrada", aguaBarrada);
    v("lvlBarragem", lvlBarragem);
}

void RiverController::OnEnable() {
    engine::SceneService<RiverController>::Enter(this);
    engine::WakeAll<GenericEnergyTechnology>();
}

void RiverController::OnDisable() {
    engine::SceneService<RiverController>::Leave(this);
    engine::WakeAll<GenericEnergyTechnology>();
}
