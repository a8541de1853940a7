// An energy node: the transformer, and the base of every building that takes or gives energy. It has a
// fixed number of input and output ports (one connector object each, set on the template). A link from
// A (sending) to B (receiving) fills one output slot of A (holding B) and one input slot of B (holding
// A); both refer to the same cable object, and each end of the cable has a plug as the first child of
// its connector.
//
// Slots refer to their buildings weakly: a slot whose building is destroyed (or is being destroyed)
// counts as empty everywhere, and a destroyed building also clears its neighbours' slots.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "energy/PObject_Base.h"

namespace engine {
class AudioSource;
class Material;
}  // namespace engine

class GenericEnergyTechnology : public PObject_Base {
    VI_COMPONENT(GenericEnergyTechnology)
public:
    GenericEnergyTechnology() { isEnergyNode_ = true; }

    // --- Ports (template) ---
    std::vector<engine::Ref<engine::GameObject>> InputCableConnector;
    std::vector<engine::Ref<engine::GameObject>> OutputCableConnector;
    // --- Links (one entry per connector, created on first need) ---
    std::vector<engine::Ref<PObject_Base>> InputConnection;
    std::vector<engine::Ref<PObject_Base>> OutputConnection;
    std::vector<engine::Ref<engine::GameObject>> InputCables;
    std::vector<engine::Ref<engine::GameObject>> OutputCables;
    // --- Free-port markers ---
    engine::Ref<engine::GameObject> iconRmInput, iconRmOutput;  // screen icons (when the interface has templates)
    engine::Ref<engine::GameObject> inputMed, outputMed;        // mean position of each kind of connector
    bool inputIconShown = false;   // the input marker is up: a free input and the building's map on screen
    bool outputIconShown = false;  // the same for outputs

    engine::Ref<engine::GameObject> currentSign;        // the overload sign, when one is shown
    engine::Ref<engine::AudioSource> audioSource;       // the loop sound, when the building has one

    // The next cable number; every new cable takes it as its name. Saved with the game.
    static uint32_t cableID;
    // The cables of a save being loaded, by number (filled before the buildings re-link, then cleared).
    static std::vector<engine::Ref<engine::GameObject>> loadedCables;
    static void ResetStatics();

    // --- Queries ---
    int GetMaxInputConnections() const { return static_cast<int>(InputCableConnector.size()); }
    int GetMaxOutputConnections() const { return static_cast<int>(OutputCableConnector.size()); }
    int GetAvaliableInputCount() const;
    int GetAvaliableOutputCount() const;
    // The connector of the first empty slot; null when all are taken or there are no such ports.
    engine::Transform* GetAvaliableInput() const;
    engine::Transform* GetAvaliableOutput() const;
    // The building in that slot; null when the index is outside the slots or the slot is empty.
    PObject_Base* GetInputByIndex(int index) const;
    PObject_Base* GetOutputByIndex(int index) const;
    // Whether obj is already joined to this building's network: a search over links in both directions
    // that does not pass through producers (so one producer may feed a network several times). Callers
    // pass calledBy null.
    bool IsAlreadyConnectedTo(const PObject_Base* obj, const PObject_Base* calledBy = nullptr) const;
    // A slot holds a building that counts (alive and not being destroyed).
    static bool Linked(const engine::Ref<PObject_Base>& slot);

    // --- Changes ---
    // Puts outputObj (the sender) and the cable into the first empty input slot; nothing when none is.
    void ConnectOutputToInput(PObject_Base* outputObj, engine::GameObject* cable);
    // Puts inputObj (the receiver) and the cable into the first empty output slot.
    void ConnectInputToOutput(PObject_Base* inputObj, engine::GameObject* cable);
    // Removes this building's end of one link with otherBuilding (its first input slot holding it, else
    // its first output slot): empties the slot, destroys that end's plug and the cable. Call it on both.
    void BreakConnection(PObject_Base* otherBuilding);
    // Destroys the plugs on this building's connectors whose slots are linked to myConnection (outputs,
    // then inputs); the slots keep their building. firstOnly: stop after the first plug.
    void RemoveInputConnectorFrom(PObject_Base* myConnection, bool firstOnly);
    // Creates the port arrays that are missing, sized by the connector arrays.
    void EnsurePorts();
    // The plug on a connector: its first child that is not being destroyed.
    static engine::GameObject* PlugOf(const engine::GameObject* connector);

    // A cable from connector x to connector y: an object named with the next cable number, tagged
    // "ElectricCable", whose line follows a settling rope (RopeRenderer) and freezes after 5 seconds, with
    // a copy of plug (an empty "Plug" without one) on each connector as its first child. The freezing
    // routine runs on instance, or on the rope itself when instance is null or inactive.
    static engine::GameObject* ConnectCable(engine::Transform* x, engine::Transform* y, const engine::GameObject* plug,
                                            std::shared_ptr<engine::Material> cableMaterial, engine::Component* instance);

    // --- Save file ---
    // The port lists: for inputs, then outputs, a bool (the building has ports of that kind) and one entry
    // per slot: int32 -1 when empty, else int32 slot, int32 index of the linked building in
    // GameManager::GameBuildings, uint32 cable number, float plug scale. A slot whose building is gone or
    // not listed is written empty.
    virtual std::vector<uint8_t> GetCableDataToSave();
    // Reads the port lists at index (the buildings and loadedCables already exist), re-links the slots and
    // puts a plug on every linked connector; returns the index after them. No cable number is drawn.
    virtual int LoadSavedCableData(const std::vector<uint8_t>& data, int index);

    // --- Tick (the flow work fills these in) ---
    virtual void SendEnergy() {}
    virtual void EnableAutoRepair(bool /*enabled*/) {}

    void EnableObject(bool enable) override;
    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Free-port icons: created at start-up, switched every frame.
    void CallOnStartRM();
    void CallOnUpdateRM();

protected:
    // Set by GenericEnergyProducer: producers end the network search.
    bool isProducer_ = false;

private:
    static int FreeCount(const std::vector<engine::Ref<PObject_Base>>& slots, size_t ports);
    static int FirstFree(const std::vector<engine::Ref<PObject_Base>>& slots, size_t ports);
    static void DestroyPlug(const engine::Ref<engine::GameObject>& connector);
    mutable uint32_t searchMark_ = 0;  // the network search visited this node in search number searchMark_
};
