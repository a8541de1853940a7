#include "world/RiverController.h"

#include <limits>

#include "energy/GenericEnergyTechnology.h"
#include "platform/SceneServices.h"
#include "world/BarragemTechnology.h"

std::optional<RiverController::SaveState> RiverController::savedRecord;

RiverController::SaveState RiverController::SaveState::Take(const SaveContext&) {
    if (const RiverController* river = engine::SceneService<RiverController>::Get())
        savedRecord = SaveState{river->vazaoBarragem, river->fillController, river->currentFill,
                                river->currentBFill, river->lvlBarragem, river->lockFill};
    return savedRecord.value_or(SaveState{});
}

void RiverController::SaveState::Give(const SaveContext&) const {
    savedRecord = *this;
    RiverController* river = engine::SceneService<RiverController>::Get();
    if (!river) return;
    river->vazaoBarragem = vazaoBarragem;
    river->fillController = fillController;
    river->currentFill = currentFill;
    river->currentBFill = currentBFill;
    river->lockFill = lockFill;
    // A bursting dam read earlier left the level at -2: the river comes back without a dam, full.
    if (river->lvlBarragem == -2) {
        river->lvlBarragem = -1;
        river->currentFill = 1.0f;
    } else {
        river->lvlBarragem = lvlBarragem;
    }
    if (!engine::SceneService<BarragemTechnology>::Get()) {
        river->lvlBarragem = -1;
        river->currentFill = (river->currentFill + river->currentBFill) / 2.0f;
        river->currentBFill = 0.0f;
    }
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
