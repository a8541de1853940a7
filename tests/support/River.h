// A valley river for tests of the flood test: a RiverController whose river surface, dam level and
// reservoir front stand where the given levels say.
#pragma once

#include "platform/GameObject.h"
#include "world/RiverController.h"

namespace energytest {

inline RiverController* RiverAt(const RiverController::FloodLevels& levels) {
    engine::GameObject* root = engine::GameObject::Create("River");
    engine::GameObject* river = engine::GameObject::Create("Agua", &root->transform());
    river->transform().SetPosition({0.0f, levels.riverSurface, 0.0f});
    engine::GameObject* lake = engine::GameObject::Create("Reservoir", &root->transform());
    engine::GameObject::Create("Surface", &lake->transform());
    engine::GameObject* front = engine::GameObject::Create("Front", &lake->transform());
    front->transform().SetPosition({0.0f, 0.0f, levels.damFrontZ});
    auto* controller = root->AddComponent<RiverController>();
    controller->aguaRio = river;
    controller->aguaBarrada = lake;
    controller->lvlBarragem = levels.damLevel;
    controller->waveRunning = levels.waveRunning;
    controller->waveStartZ = levels.waveStartZ;
    // The level model keeps the surface where it stands, whatever the fill.
    controller->minHeight = controller->maxHeight = levels.riverSurface;
    return controller;
}

}  // namespace energytest
