// Buildings for the energy tests: nodes with a given number of ports, each connector a child object.
#pragma once

#include <fmt/format.h>

#include <string>

#include "core/GameManager.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericEnergyTechnology.h"
#include "platform/GameObject.h"

namespace energytest {

template <class T = GenericEnergyTechnology>
T* Node(const std::string& name, int inputs, int outputs, glm::vec3 position = glm::vec3(0.0f)) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetPosition(position);
    auto* node = go->AddComponent<T>();
    for (int i = 0; i < inputs; ++i) {
        engine::GameObject* c = engine::GameObject::Create(fmt::format("In{}", i), &go->transform());
        c->transform().SetLocalPosition({-1.0f, 1.0f, static_cast<float>(i)});
        node->InputCableConnector.emplace_back(c);
    }
    for (int i = 0; i < outputs; ++i) {
        engine::GameObject* c = engine::GameObject::Create(fmt::format("Out{}", i), &go->transform());
        c->transform().SetLocalPosition({1.0f, 1.0f, static_cast<float>(i)});
        node->OutputCableConnector.emplace_back(c);
    }
    GameManager::GameBuildings.emplace_back(node);
    return node;
}

// A link from sender's first free output to receiver's first free input, as the taps make it.
inline engine::GameObject* Link(GenericEnergyTechnology* sender, GenericEnergyTechnology* receiver) {
    engine::GameObject* cable = GenericEnergyTechnology::ConnectCable(sender->GetAvaliableOutput(),
                                                                      receiver->GetAvaliableInput(), nullptr, nullptr, nullptr);
    sender->ConnectInputToOutput(receiver, cable);
    receiver->ConnectOutputToInput(sender, cable);
    return cable;
}

}  // namespace energytest
