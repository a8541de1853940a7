// Ports, links, the loop test, breaking links, cables and the clean-up when a building goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "catalog/SO_Base.h"
#include "energy/ElectricCentral.h"
#include "energy/EnergyLinks.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/RopeRenderer.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "support/EnergyTestUtil.h"
#include "support/GameTest.h"

namespace {

using energytest::Link;
using energytest::Node;
using GET = GenericEnergyTechnology;

// Builds small networks of energy buildings with the Node and Link helpers and checks that both
// ends of a link, its cable and its plugs agree as links are made, broken, saved and loaded. A
// link takes one output slot of the sender and one input slot of the receiver, and both slots
// refer to the same cable object. Slots and free-port counts are read straight after a call, while
// cables are looked for after Step has run a frame, because their removal can wait until then. The
// cable counter, the loaded cables and the building list are static, so the buildings of a test
// share them.
class ConnectionTest : public GameTest {};

bool HasPlug(const engine::Ref<engine::GameObject>& connector) { return GET::PlugOf(connector.Get()) != nullptr; }

TEST_F(ConnectionTest, ABrokenLinkFreesItsSlotWhereverItIsAndTheNextLinkTakesIt) {
    // The numbers are inputs, then outputs: T can receive one link and send two.
    GET* t = Node("T", 1, 2);
    GET* a = Node("A", 1, 1);
    GET* b = Node("B", 1, 1);
    GET* c = Node("C", 1, 1);
    // Kept as a Ref because the check after Step needs a handle that turns false once the cable is
    // destroyed. A raw pointer would dangle there.
    const engine::Ref<engine::GameObject> toA = Link(t, a);
    Link(t, b);
    EXPECT_EQ(t->GetAvaliableOutputCount(), 0);
    EXPECT_EQ(t->GetAvaliableOutput(), nullptr);

    // Disconnect clears the slot on both buildings and takes the plugs off both connectors within
    // the call, so the checks below run before any Step.
    EXPECT_TRUE(EnergyLinks::Disconnect(t, a));
    EXPECT_EQ(t->GetOutputByIndex(0), nullptr);
    EXPECT_EQ(t->GetOutputByIndex(1), b) << "the second link stays in slot 1";
    EXPECT_EQ(a->GetInputByIndex(0), nullptr);
    EXPECT_EQ(t->GetAvaliableOutputCount(), 1);
    // The free port is the first empty slot, not the one after the last used. With slot 0 empty
    // and slot 1 held by B, the answer is connector 0.
    EXPECT_EQ(t->GetAvaliableOutput(), &t->OutputCableConnector[0]->transform());
    EXPECT_FALSE(HasPlug(t->OutputCableConnector[0]));
    EXPECT_FALSE(HasPlug(a->InputCableConnector[0]));
    EXPECT_TRUE(HasPlug(t->OutputCableConnector[1]));
    EXPECT_FALSE(EnergyLinks::Disconnect(t, a)) << "nothing left to break";

    Link(t, c);
    EXPECT_EQ(t->GetOutputByIndex(0), c);
    EXPECT_EQ(t->GetOutputByIndex(1), b);
    EXPECT_TRUE(HasPlug(t->OutputCableConnector[0]));
    Step();
    EXPECT_FALSE(toA) << "the broken link's cable is gone";
    // T has input 0 and outputs 0 and 1, so -1 and 2 lie just outside the ranges. The getters
    // answer null for them instead of reading past the list.
    EXPECT_EQ(t->GetInputByIndex(-1), nullptr);
    EXPECT_EQ(t->GetOutputByIndex(2), nullptr);
}

// Each row links the pairs of `links` in order, then asks whether `from` may be linked with `to`.
struct LoopCase {
    // Shown by SCOPED_TRACE when a row fails, since the row number appears nowhere else.
    const char* what;
    std::vector<std::pair<int, int>> links;  // sender, receiver (indices into T1, T2, T3, T4, P)
    // Indices like those in links: IsAlreadyConnectedTo is called on the building at asked, with
    // the one at other as its argument.
    int asked, other;
    bool connected;
};

// The test follows links both with and against their direction, but not through a producer. In the
// last row T4 reaches T2 by going up through T3 to T1 and down again, so the answer is true. In
// the row with two networks the sole path from T3 to T2 runs through P, so the answer is false.
TEST_F(ConnectionTest, TheLoopTestRefusesASecondPathButAProducerMayFeedANetworkTwice) {
    const LoopCase cases[] = {
        {"T1 -> T2 -> T3 refuses T3 -> T1", {{0, 1}, {1, 2}}, 2, 0, true},
        {"... and T1 -> T3 as well", {{0, 1}, {1, 2}}, 0, 2, true},
        {"separate networks may join", {{0, 1}, {2, 3}}, 3, 0, false},
        {"a producer already feeding T1 may feed T3", {{4, 0}, {0, 1}, {1, 2}}, 2, 4, false},
        {"asked from the producer's side", {{4, 0}, {0, 1}, {1, 2}}, 4, 2, false},
        {"a producer may feed the same transformer twice", {{4, 0}}, 0, 4, false},
        {"two networks fed by one producer are still two", {{4, 0}, {4, 2}, {0, 1}}, 2, 1, false},
        {"a branch is part of the network", {{0, 1}, {0, 2}, {2, 3}}, 3, 1, true},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs an empty world, or links and buildings of the row before would remain.
        // The reset comes before the vector is filled, so no pointer from an earlier row is used.
        engine::Engine::Reset();
        // The order must match the indices in the rows: T1 to T4 are 0 to 3 and P is 4. P has to
        // be a GenericEnergyProducer, because the rows with index 4 expect an answer that an
        // ordinary node would not get.
        std::vector<GET*> n{Node("T1", 2, 2), Node("T2", 2, 2), Node("T3", 2, 2), Node("T4", 2, 2),
                            Node<GenericEnergyProducer>("P", 0, 3)};
        for (auto [from, to] : c.links) Link(n[static_cast<size_t>(from)], n[static_cast<size_t>(to)]);
        EXPECT_EQ(n[static_cast<size_t>(c.asked)]->IsAlreadyConnectedTo(n[static_cast<size_t>(c.other)]), c.connected);
    }
}

TEST_F(ConnectionTest, ADestroyedBuildingFreesItsNeighboursPortsAtOnce) {
    GET* t1 = Node("T1", 1, 1);
    GET* t2 = Node("T2", 1, 1);
    GET* t3 = Node("T3", 1, 1);
    // T2 sits in the middle, so its removal has to free an output on one neighbour and an input on
    // the other.
    const engine::Ref<engine::GameObject> in = Link(t1, t2);
    const engine::Ref<engine::GameObject> out = Link(t2, t3);
    ASSERT_EQ(t1->GetAvaliableOutputCount(), 0);

    // Destroy removes the object at the end of the frame, but the neighbours must not count the
    // dying building until then. The four checks that follow therefore come before Step.
    engine::Destroy(t2->gameObject());
    EXPECT_EQ(t1->GetAvaliableOutputCount(), 1) << "free before the frame ends";
    EXPECT_EQ(t3->GetAvaliableInputCount(), 1);
    EXPECT_EQ(t1->GetOutputByIndex(0), nullptr);
    EXPECT_FALSE(t1->IsAlreadyConnectedTo(t3));

    Step();
    EXPECT_FALSE(in);
    EXPECT_FALSE(out);
    EXPECT_FALSE(HasPlug(t1->OutputCableConnector[0]));
    EXPECT_FALSE(HasPlug(t3->InputCableConnector[0]));
    // Reads the stored reference itself. GetOutputByIndex returning null would not tell an emptied
    // slot from one that still refers to a building on its way out.
    EXPECT_FALSE(t1->OutputConnection[0]) << "the slot itself was cleared";
    EXPECT_EQ(GameManager::GameBuildings.size(), 2u);
    // The ports are usable again and not merely counted as free: T1 and T3 have one port of each
    // kind, so this link can only go into the slots T2 held.
    Link(t1, t3);
    EXPECT_EQ(t3->GetInputByIndex(0), t1);
}

TEST_F(ConnectionTest, CablesAreNumberedInOrderAndTheNumberingContinuesFromTheSavedCounter) {
    GET* a = Node("A", 0, 3);
    GET* b = Node("B", 3, 0);
    // Both cables join the same pair, which shows that the number comes from the counter and not
    // from the buildings or their slots.
    engine::GameObject* first = Link(a, b);
    engine::GameObject* second = Link(a, b);
    EXPECT_EQ(first->name(), "0");
    EXPECT_EQ(second->name(), "1");
    EXPECT_EQ(first->tag(), "ElectricCable");
    // The counter holds the next number to give out. A cable takes the current value as its name
    // and the counter then goes up by one, so after cables 0 and 1 it stands at 2.
    EXPECT_EQ(GET::cableID, 2u);

    GET::cableID = 41;  // as a loaded save sets it
    EXPECT_EQ(Link(a, b)->name(), "41");
    EXPECT_EQ(GET::cableID, 42u);
}

TEST_F(ConnectionTest, ACableHasAPlugAtEachEndAndItsLineFreezesAfterFiveSeconds) {
    GET* a = Node("A", 0, 1, {0, 0, 0});
    GET* b = Node("B", 1, 0, {12, 0, 0});
    engine::GameObject* cable = Link(a, b);
    engine::Transform& x = a->OutputCableConnector[0]->transform();
    engine::Transform& y = b->InputCableConnector[0]->transform();
    EXPECT_EQ(x.GetChild(0)->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(y.GetChild(0)->localPosition(), glm::vec3(0.0f));
    auto* line = cable->GetComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->widthMultiplier, 0.3f);
    auto* rope = cable->GetComponent<RopeRenderer>();
    ASSERT_NE(rope, nullptr);
    // The rope gets one node per unit of distance plus five. The buildings stand 12 apart but the
    // connectors 10, which makes 15 nodes, so the line's points run from 0 to 14 and point 7 is
    // the middle.
    EXPECT_EQ(rope->nodesNumber, 10 + 5) << "the connectors stand 10 apart";

    Step(30);
    ASSERT_EQ(line->positionCount(), 15);
    EXPECT_NEAR(glm::distance(line->GetPosition(0), x.position()), 0.0f, 0.05f) << "the ends stay at the plugs";
    EXPECT_NEAR(glm::distance(line->GetPosition(14), y.position()), 0.0f, 0.05f);
    // Copied by value, so that the later position can be compared with this one while the rope is
    // still simulated.
    const glm::vec3 middle = line->GetPosition(7);
    Step(30);
    EXPECT_NE(line->GetPosition(7), middle) << "the rope is still moving";

    // With the 60 frames already run this makes 360, or six seconds at 60 frames a second, which
    // is past the five-second mark. The RopeRenderer and its child nodes are then gone and only
    // the line is left.
    Step(5 * 60);
    EXPECT_EQ(cable->GetComponent<RopeRenderer>(), nullptr);
    EXPECT_EQ(cable->transform().childCount(), 0) << "the nodes are gone";
    // A copy of the points, compared after another 60 frames: nothing may move the line once the
    // rope is gone.
    const std::vector<glm::vec3> frozen = line->points;
    Step(60);
    EXPECT_EQ(line->points, frozen);
    EXPECT_EQ(line->positionCount(), 15);
}

TEST_F(ConnectionTest, TheRopeSettlesOnTheTerrainAndIgnoresEverythingElse) {
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->SetTag("Terrain");
    // The heightmap is placed by its corner. One cell of 40 units starting at -20 covers -20 to 20
    // on both axes, so it lies under both buildings and the whole rope.
    ground->transform().SetPosition({-20.0f, 0.0f, -20.0f});
    ground->AddComponent<engine::TerrainCollider>()->SetHeights(2, 2, 40.0f, {0.0f, 0.0f, 0.0f, 0.0f});
    engine::GameObject* crate = engine::GameObject::Create("Crate");
    // Halfway between the buildings at x = 0 and x = 12, where the slack comes down. It has no
    // Terrain tag, and that is what lets the rope pass through it.
    crate->transform().SetPosition({6.0f, 0.5f, 0.0f});
    crate->AddComponent<engine::BoxCollider>();

    GET* a = Node("A", 0, 1, {0, 0, 0});
    GET* b = Node("B", 1, 0, {12, 0, 0});
    engine::GameObject* cable = Link(a, b);
    auto* line = cable->GetComponent<engine::LineRenderer>();
    // Six seconds, so the points read below are those of the frozen line and no longer change.
    Step(6 * 60);
    ASSERT_EQ(line->positionCount(), 15);
    float lowest = 1e9f;
    for (const glm::vec3& p : line->points) {
        // The margin of half a unit lets a node dip slightly below the ground at height 0 without
        // failing, while one that falls through would be far lower by now.
        EXPECT_GT(p.y, -0.5f) << "no node falls through the ground";
        lowest = std::min(lowest, p.y);
    }
    EXPECT_LT(lowest, 0.6f) << "the slack lies on the ground, through the crate";
}

// The links run both ways between T and P, so T has P in an output slot and in an input slot, and
// the flag decides which side loses its plug. Despite its name, RemoveInputConnectorFrom also
// works on outputs.
TEST_F(ConnectionTest, RemovingPlugsLeavesTheSlots) {
    GET* t = Node("T", 2, 2);
    GET* p = Node("P", 2, 2);
    Link(t, p);
    Link(p, t);
    t->RemoveInputConnectorFrom(p, true);
    Step();
    EXPECT_FALSE(HasPlug(t->OutputCableConnector[0])) << "outputs first";
    EXPECT_TRUE(HasPlug(t->InputCableConnector[0]));
    // Only the plug is removed. The slot still names P, so the link stands until something else,
    // such as Disconnect, breaks it.
    EXPECT_EQ(t->GetOutputByIndex(0), p);
    t->RemoveInputConnectorFrom(p, false);
    Step();
    EXPECT_FALSE(HasPlug(t->InputCableConnector[0]));
    EXPECT_EQ(t->GetInputByIndex(0), p);
}

// A kind of port with no slots gives a maximum of 0, a free count of 0 and a null connector, so
// callers need no separate test for producers.
TEST_F(ConnectionTest, ABuildingWithoutPortsOfAKindHasNone) {
    GET* p = Node<GenericEnergyProducer>("P", 0, 1);
    EXPECT_EQ(p->GetMaxInputConnections(), 0);
    EXPECT_EQ(p->GetAvaliableInputCount(), 0);
    EXPECT_EQ(p->GetAvaliableInput(), nullptr);
    EXPECT_EQ(p->GetAvaliableOutputCount(), 1);
    p->ConnectOutputToInput(Node("T", 1, 1), nullptr);  // no input port: nothing happens
    EXPECT_EQ(p->GetInputByIndex(0), nullptr);
}

TEST_F(ConnectionTest, PortListsRoundTripThroughTheSaveWithoutNewCableNumbers) {
    GET* a = Node("A", 1, 2);
    GET* b = Node("B", 2, 1);
    GET* c = Node("C", 1, 1);
    Link(a, b);                                   // cable 0: a.out0 -> b.in0
    Link(c, b);                                   // cable 1: c.out0 -> b.in1
    Link(a, c);                                   // cable 2: a.out1 -> c.in0
    // Child 0 of the connector is the plug. A scale other than the default 1 is needed here, or
    // the check after loading could not tell a restored scale from a freshly made plug.
    a->OutputCableConnector[0]->childObject(0)->transform().SetLocalScale(glm::vec3(1.5f));
    EnergyLinks::Disconnect(a, c);                // a.out1 empty again
    const std::vector<uint8_t> savedA = a->GetCableDataToSave();
    const std::vector<uint8_t> savedB = b->GetCableDataToSave();
    // a: inputs (1, one empty slot), outputs (1, slot 0 used, slot 1 empty).
    EXPECT_EQ(savedA.size(), 1u + 4u + 1u + 16u + 4u);

    engine::Engine::Reset();  // a new run: the loader recreates buildings and cables first
    GET* a2 = Node("A", 1, 2);
    GET* b2 = Node("B", 2, 1);
    GET* c2 = Node("C", 1, 1);
    // Three numbers were drawn before the save, and cable 2 counts although its link was broken.
    // Loading has to leave this value alone.
    GET::cableID = 3;
    // Loading looks cables up here by number and does not create them, so the map must be filled
    // before LoadSavedCableData runs.
    for (uint32_t i = 0; i < 3; ++i) GET::loadedCables.emplace(i, engine::GameObject::Create(std::to_string(i)));
    std::vector<uint8_t> file(savedA.size() + 1, 7);  // a's record after one byte of something else
    std::copy(savedA.begin(), savedA.end(), file.begin() + 1);
    // The return value is the position just after the record, which lets a loader read records one
    // after another: starting at 1 and reading 26 bytes gives 27.
    EXPECT_EQ(a2->LoadSavedCableData(file, 1), static_cast<int>(file.size()));
    EXPECT_EQ(b2->LoadSavedCableData(savedB, 0), static_cast<int>(savedB.size()));

    EXPECT_EQ(a2->GetOutputByIndex(0), b2);
    EXPECT_EQ(a2->GetOutputByIndex(1), nullptr);
    EXPECT_EQ(b2->GetInputByIndex(0), a2);
    // C's own record is never loaded here. Each building restores only its own slots, so B finds C
    // without C's side being set.
    EXPECT_EQ(b2->GetInputByIndex(1), c2);
    EXPECT_EQ(a2->OutputCables[0].Get(), GET::loadedCables[0].Get());
    EXPECT_EQ(b2->InputCables[1].Get(), GET::loadedCables[1].Get());
    ASSERT_TRUE(HasPlug(a2->OutputCableConnector[0]));
    EXPECT_EQ(GET::PlugOf(a2->OutputCableConnector[0].Get())->transform().localScale(), glm::vec3(1.5f));
    EXPECT_FALSE(HasPlug(a2->OutputCableConnector[1]));
    EXPECT_EQ(GET::cableID, 3u) << "no number drawn";
    EXPECT_EQ(Link(a2, c2)->name(), "3");

    // A link to a building that is gone is written as an empty slot.
    engine::Destroy(c2->gameObject());
    Step();
    const std::vector<uint8_t> afterLoss = b2->GetCableDataToSave();
    // The slot that held C has shrunk from 16 bytes to 4: 1 + 16 + 4 for the inputs and 1 + 4 for
    // the outputs.
    EXPECT_EQ(afterLoss.size(), 1u + 16u + 4u + 1u + 4u);
    // Cutting two bytes leaves the last empty output slot with half of its four. Reading it must
    // throw instead of running past the end.
    const std::vector<uint8_t> truncated(afterLoss.begin(), afterLoss.end() - 2);
    EXPECT_THROW(b2->LoadSavedCableData(truncated, 0), std::out_of_range);
}

// The connection path of the taps: type rule, loop test, free ports.
TEST_F(ConnectionTest, ConnectingRefusesWithTheNotificationTexts) {
    // Connect takes the type rule and the names in its messages from these records, so each
    // building gets one below.
    SO_Build transformerRecord, centralRecord, solarRecord;
    transformerRecord.EnergyType = GameManager::EnergyType::Transformator;
    transformerRecord.EN_Name = "Transformer";
    transformerRecord.PT_Name = "Transformador";
    centralRecord.EnergyType = GameManager::EnergyType::ElectricCentral;
    centralRecord.EN_Name = "Central";
    solarRecord.EnergyType = GameManager::EnergyType::Solar;
    solarRecord.EN_Name = "Panel";
    GET* t1 = Node("T1", 1, 1);
    GET* t2 = Node("T2", 1, 1);
    auto* central = Node<ElectricCentral>("C", 4, 0);
    auto* panel = Node<GenericEnergyProducer>("S", 0, 2);
    t1->build = &transformerRecord;
    t2->build = &transformerRecord;
    central->build = &centralRecord;
    panel->build = &solarRecord;

    // With false the first building sends and the second receives. The central has four free
    // inputs, so the type rule alone can refuse this.
    EnergyLinks::Result r = EnergyLinks::Connect(panel, central, false);
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(r.alerts, std::vector<std::string>{"Only transformers can be connected to the electric central"});

    r = EnergyLinks::Connect(panel, t1, false);
    ASSERT_TRUE(r.connected);
    EXPECT_EQ(panel->GetOutputByIndex(0), t1);
    EXPECT_EQ(t1->GetInputByIndex(0), panel);
    // Both ends must hold the very object that Connect returned, since a link can later be broken
    // by naming its cable.
    EXPECT_EQ(panel->OutputCables[0].Get(), r.cable);
    EXPECT_EQ(t1->InputCables[0].Get(), r.cable);

    r = EnergyLinks::Connect(central, t1, true);  // from the central's input: t1 sends
    ASSERT_TRUE(r.connected);
    EXPECT_EQ(t1->GetOutputByIndex(0), central);
    EXPECT_EQ(central->GetInputByIndex(0), t1);

    // T1's only output is already taken by the central, yet the sole message is about the existing
    // connection. The loop test therefore comes before the port test.
    r = EnergyLinks::Connect(t1, central, false);
    EXPECT_EQ(r.alerts, std::vector<std::string>{"Central is already connected to Transformer"});

    r = EnergyLinks::Connect(t2, t1, false);
    EXPECT_EQ(r.alerts, std::vector<std::string>{"All <color=#00FF00>input</color> ports of Transformer are occupied"});
    // From here the texts are Portuguese and the building's name comes from PT_Name instead of
    // EN_Name.
    GameManager::language = 28;
    r = EnergyLinks::Connect(t2, t1, true);
    EXPECT_EQ(r.alerts,
              std::vector<std::string>{"Todas as portas de <color=#FF0000>saída</color> do Transformador já estão ocupadas"});

    // Linking a building to itself gives the player no message. The reason is in silentReason, for
    // callers that want to report it.
    r = EnergyLinks::Connect(t1, t1, false);
    EXPECT_FALSE(r.connected);
    EXPECT_TRUE(r.alerts.empty());
    EXPECT_FALSE(r.silentReason.empty());
}

}  // namespace

// A producer feeding one transformer through two links whose slots are crossed (the producer's slot 0
// holds the cable of the transformer's slot 1): breaking one link removes exactly that link and its cable,
// whichever way it is broken.
TEST_F(ConnectionTest, OneUnlinkOfADoubleFeedInCrossedSlotsBreaksExactlyOneLink) {
    // Three routes to the same break: by the pair of buildings, by the pair and a cable, and by
    // destroying the sender. In each, code that assumed equal slot numbers on both ends would take
    // out the wrong cable.
    enum class Way { ConsoleUnlink, BothSidesByCable, DestroyTheProducer };
    for (Way way : {Way::ConsoleUnlink, Way::BothSidesByCable, Way::DestroyTheProducer}) {
        SCOPED_TRACE(static_cast<int>(way));
        GameManager::GameBuildings.clear();
        auto* p = energytest::Node<GenericEnergyProducer>("P", 0, 2);
        // Q is there to hold T's slot 0 while cable a is made, which pushes a into slot 1. Once Q
        // is unlinked, cable b falls into slot 0 and the slots are crossed.
        auto* q = energytest::Node<GenericEnergyProducer>("Q", 0, 1, {0, 0, 6});
        auto* t = energytest::Node("T", 2, 0, {6, 0, 0});
        Step();
        energytest::Link(q, t);                                  // T slot 0: Q
        engine::GameObject* a = energytest::Link(p, t);          // P slot 0, T slot 1
        ASSERT_TRUE(EnergyLinks::Disconnect(q, t));              // T slot 0 free
        engine::GameObject* b = energytest::Link(p, t);          // P slot 1, T slot 0
        ASSERT_EQ(t->InputCables[0].Get(), b);
        ASSERT_EQ(t->InputCables[1].Get(), a);
        ASSERT_EQ(p->OutputCables[0].Get(), a);

        if (way == Way::DestroyTheProducer) {
            // DestroyImmediate takes effect within the call, so T's ports and plugs are checked
            // without a Step. The cables are looked for only after one.
            engine::DestroyImmediate(p->gameObject());
            EXPECT_EQ(t->GetAvaliableInputCount(), 2);
            EXPECT_EQ(GenericEnergyTechnology::PlugOf(t->InputCableConnector[0].Get()), nullptr);
            EXPECT_EQ(GenericEnergyTechnology::PlugOf(t->InputCableConnector[1].Get()), nullptr);
            Step();
            EXPECT_TRUE(engine::FindGameObjectsWithTag("ElectricCable").empty());
            continue;
        }
        // Without a cable, Disconnect takes the first slot of P that leads to T, which is slot 0
        // with cable a. It must then clear T's slot 1, the one holding that cable, and not T's
        // slot 0.
        if (way == Way::ConsoleUnlink)
            ASSERT_TRUE(EnergyLinks::Disconnect(p, t));  // the producer's first link: cable a
        else
            ASSERT_TRUE(EnergyLinks::Disconnect(t, p, a));  // the row of T's slot 1, named by its cable
        Step();
        // Exactly the link of cable a is gone; the link of cable b stands, with its cable and plugs.
        EXPECT_EQ(p->GetAvaliableOutputCount(), 1);
        EXPECT_EQ(t->GetAvaliableInputCount(), 1);
        EXPECT_EQ(p->GetOutputByIndex(0), nullptr);
        // The remaining link keeps its places, output 1 on P and input 0 on T. Nothing moves up to
        // fill the gap.
        EXPECT_EQ(p->GetOutputByIndex(1), t);
        EXPECT_EQ(t->GetInputByIndex(0), p);
        EXPECT_EQ(t->GetInputByIndex(1), nullptr);
        ASSERT_NE(p->OutputCables[1].Get(), nullptr);
        EXPECT_EQ(p->OutputCables[1].Get(), t->InputCables[0].Get());
        // One cable is left in the whole scene, so the cable of the broken Q link has gone as
        // well.
        EXPECT_EQ(engine::FindGameObjectsWithTag("ElectricCable").size(), 1u);
        EXPECT_NE(GenericEnergyTechnology::PlugOf(p->OutputCableConnector[1].Get()), nullptr);
        EXPECT_NE(GenericEnergyTechnology::PlugOf(t->InputCableConnector[0].Get()), nullptr);
        EXPECT_EQ(GenericEnergyTechnology::PlugOf(p->OutputCableConnector[0].Get()), nullptr);
        EXPECT_EQ(GenericEnergyTechnology::PlugOf(t->InputCableConnector[1].Get()), nullptr);
        // A second unlink takes the last one; a third finds nothing.
        EXPECT_TRUE(EnergyLinks::Disconnect(p, t));
        EXPECT_FALSE(EnergyLinks::Disconnect(p, t));
        Step();
        EXPECT_TRUE(engine::FindGameObjectsWithTag("ElectricCable").empty());
        engine::DestroyImmediate(p->gameObject());
        engine::DestroyImmediate(q->gameObject());
        engine::DestroyImmediate(t->gameObject());
    }
}
