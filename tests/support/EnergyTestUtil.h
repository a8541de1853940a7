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

#include "catalog/Catalog.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericResearch.h"
#include "maps/LoadGame.h"
#include "platform/Resources.h"
#include "support/GameTest.h"

namespace energytest {

// A building copied from its catalog record's template (ports, parts and record as in the game), placed and
// listed as a purchase lists it. Start runs with the next frame.
template <class T = PObject_Base>
T* Bought(const std::string& record, glm::vec3 position = glm::vec3(0.0f)) {
    const std::string path = record == "ElectricCentral" ? "Templates/ElectricCentral" : "Templates/" + record;
    const engine::GameObject* model = engine::Resources::LoadTemplate(path);
    if (!model) return nullptr;
    engine::GameObject* go = engine::Instantiate(model, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto* building = go->GetComponent<T>();
    if (building) GameManager::GameBuildings.emplace_back(building);
    return building;
}

// One whole tick over GameManager::GameBuildings at once: the tick routine's own phase steps, in list order,
// without its frames and waits.
inline void RunTick() { GameManager::RunWholeTick(); }

// Game tests on the island with the catalog's records; automatic repair flags cleared after each case.
class EconomyTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        GameManager::CurrentMapIndex = 1;
        LoadGame::LoadingGame = false;
        ASSERT_TRUE(Catalog::Load());
    }
    void TearDown() override {
        GameManagerClasses::CleanUpBuildFiles();
        GameTest::TearDown();
    }
};

}  // namespace energytest
