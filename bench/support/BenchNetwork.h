// The benchmarks' game of many buildings: buildings placed as confirmed purchases (or as loaded ones) in
// rows of 64, or next to the building they feed, and linked into one network per map under its central.
#pragma once

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "catalog/PlaceableObject.h"
#include "core/GameManager.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/RopeRenderer.h"
#include "input/TapOnObject.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"

namespace benchnet {

constexpr float kSpacing = 12.0f;

// A building of a record on its map, listed as a purchase lists it and keeping its map at start as a
// loaded building does: in row slot / 64, column slot % 64 (the valley 2000 units further on), or beside
// `near` when given (a player links neighbours: cables of a few metres).
inline PObject_Base* Place(const std::string& record, int map, int slot, const PObject_Base* near = nullptr) {
    const engine::GameObject* model = engine::Resources::LoadTemplate("Templates/" + record);
    glm::vec3 at(static_cast<float>(slot % 64) * kSpacing, 0.0f,
                 static_cast<float>(slot / 64) * kSpacing + (map == 2 ? 2000.0f : 0.0f));
    if (near) {
        const float angle = static_cast<float>(slot) * 2.4f;
        at = near->transform().position() + glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * kSpacing;
    }
    engine::GameObject* go = engine::Instantiate(model, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto* building = go->GetComponent<PObject_Base>();
    if (auto* placement = go->GetComponent<PlaceableObject>()) {  // placed, as a confirmed purchase
        placement->Placed = true;
        placement->SetEnabled(false);
    }
    building->builtMapIndex = map;
    building->loadSaveGame = true;
    GameManager::GameBuildings.emplace_back(building);
    return building;
}

// A cable from sender to receiver, as it is once settled (5 s after it was laid): a still line.
inline void Join(GenericEnergyTechnology* sender, GenericEnergyTechnology* receiver) {
    engine::GameObject* cable =
        GenericEnergyTechnology::ConnectCable(sender->GetAvaliableOutput(), receiver->GetAvaliableInput(),
                                              TapOnObject::DefaultPlugTemplate(), TapOnObject::DefaultCableMaterial(), nullptr);
    sender->ConnectInputToOutput(receiver, cable);
    receiver->ConnectOutputToInput(sender, cable);
    if (auto* rope = cable->GetComponent<RopeRenderer>()) rope->PermanentlyFreezeRope();
}

// One map's network of `budget` buildings counting its central (placed already, in slot 0): big
// transformers in a tree under it (each on the first free input, breadth first), producers on the
// remaining inputs. beside: each building stands next to the one it feeds, else in the rows.
inline void Network(ElectricCentral* central, int map, int budget, bool beside) {
    int slot = 1;
    const int transformers = std::max(1, (budget - 7 + 3) / 4);
    std::deque<GenericEnergyTechnology*> open{central};
    const auto freeInput = [&]() -> GenericEnergyTechnology* {
        while (!open.empty() && open.front()->GetAvaliableInputCount() == 0) open.pop_front();
        return open.empty() ? nullptr : open.front();
    };
    for (int i = 0; i < transformers && slot < budget; ++i) {
        GenericEnergyTechnology* into = freeInput();
        auto* t = static_cast<GenericEnergyTechnology*>(Place("Transformator_Big", map, slot++, beside ? into : nullptr));
        t->EnsurePorts();
        Join(t, into);
        open.push_back(t);
    }
    for (int i = 0; slot < budget; ++i) {
        GenericEnergyTechnology* into = freeInput();
        if (!into) break;
        auto* p = static_cast<GenericEnergyTechnology*>(
            Place(i % 2 ? "Eolic_Small" : "Solar_Small", map, slot++, beside ? into : nullptr));
        p->EnsurePorts();
        Join(p, into);
    }
}

}  // namespace benchnet
