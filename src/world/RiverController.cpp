#include "world/RiverController.h"

#include <limits>

engine::Ref<RiverController> RiverController::current_;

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

void RiverController::OnEnable() { current_ = engine::Ref<RiverController>(this); }

void RiverController::OnDisable() {
    if (current_ == this) current_.Reset();
}
