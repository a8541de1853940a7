#include "harbor/FurnaceTechnology.h"

std::vector<bool> FurnaceTechnology::Playing(const engine::Ref<engine::GameObject>& effect) {
    const engine::GameObject* go = effect.Get();
    if (!go) return {};
    return {go->activeSelf()};
}

void FurnaceTechnology::PlayAgain(const engine::Ref<engine::GameObject>& effect, const std::vector<bool>& playing) {
    if (!playing.empty() && playing[0])
        if (engine::GameObject* go = effect.Get()) go->SetActive(true);
}
