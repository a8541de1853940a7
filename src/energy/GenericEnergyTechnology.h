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
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "core/GameManager.h"
#include "energy/BuildSign.h"
#include "energy/PObject_Base.h"
#include "persistence/SaveChecks.h"

namespace engine {
class AudioSource;
class Material;
}  // namespace engine

class SO_Build;

class GenericEnergyTechnology : public PObject_Base {
    VI_COMPONENT(GenericEnergyTechnology)
public:
    // The frame work reacts to changes, so the building sleeps between them (see Update).
    static constexpr uint32_t kSweepFrames = 30;  // a field written from outside shows within half a second
    GenericEnergyTechnology() {
        isEnergyNode_ = true;
        SetUpdateMode(engine::UpdateMode::WhenWoken);
        SetSweepFrames(kSweepFrames);
    }

    // --- Flow and health (with the other fields read every frame first, side by side) ---
    float capacity = 0.0f;             // this tick's capacity (passes on, produces or sells); 0 while idle
    float Health = 100.0f;             // 0 … 100; kExploding marks a node that is exploding
    float EnergyReceived = 0.0f;       // waiting in the node: arrived and not passed on
    float TotalEnergyReceived = 0.0f;  // all energy ever added to EnergyReceived
    float TotalEnergySent = 0.0f;      // all energy ever sent through output ports
    bool AutoRepairEnabled = false;
    static constexpr float kExploding = 999.0f;

    engine::Ref<engine::GameObject> currentSign;        // the overload sign, when one is shown
    engine::Ref<engine::GameObject> iconRmInput, iconRmOutput;  // free-port screen icons (with templates)
    // The input marker is up: a free input and the building's map on screen (worked out when asked).
    bool InputIconShown() const { return CurrentActiveObject() && FreePorts().first > 0; }
    // The same for outputs.
    bool OutputIconShown() const { return CurrentActiveObject() && FreePorts().second > 0; }
    std::string buildingAudioClip;                      // template value: the loop sound; empty is silent
    engine::Ref<engine::AudioSource> audioSource;       // the loop sound, created on first need
    BuildSign currentBuildSign = BuildSign::Overload;

protected:
    enum class SoundState : uint8_t { Unknown, Playing, Stopped };
    SoundState soundApplied_ = SoundState::Unknown;  // what Sound() last did to the player
    // Free ports as last counted for the markers, and the links version they were counted at.
    mutable int freeInputs_ = 0, freeOutputs_ = 0;
    mutable uint64_t countedVersion_ = 0;
    // Free inputs and outputs, counted again only after a link changed somewhere.
    std::pair<int, int> FreePorts() const;
    // The free-port icons can show: connection mode has their layer up (or the savings are off, and they
    // are kept up to date all the time).
    bool PortIconsCanShow() const;

public:
    // --- Ports (template) ---
    std::vector<engine::Ref<engine::GameObject>> InputCableConnector;
    std::vector<engine::Ref<engine::GameObject>> OutputCableConnector;
    // --- Links (one entry per connector, created on first need) ---
    std::vector<engine::Ref<PObject_Base>> InputConnection;
    std::vector<engine::Ref<PObject_Base>> OutputConnection;
    std::vector<engine::Ref<engine::GameObject>> InputCables;
    std::vector<engine::Ref<engine::GameObject>> OutputCables;
    // --- Free-port markers ---
    engine::Ref<engine::GameObject> inputMed, outputMed;  // mean position of each kind of connector

    // The next cable number; every new cable takes it as its name. Saved with the game.
    static uint32_t cableID;
    // The cables of a save being loaded, by number (filled before the buildings re-link, then cleared): as
    // many entries as the file has cables, whatever their numbers.
    static std::unordered_map<uint32_t, engine::Ref<engine::GameObject>> loadedCables;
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
    // The same for the link with otherBuilding that runs through that cable (a producer may feed one
    // building through two links: each side must break the same one). A null cable breaks as above.
    void BreakConnection(PObject_Base* otherBuilding, const engine::GameObject* cable);
    // The cable of the link BreakConnection(otherBuilding) would break (null when none, or no cable).
    engine::GameObject* CableTo(const PObject_Base* otherBuilding) const;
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
    // The list positions of GameManager::GameBuildings, while a save is being written (null otherwise: the
    // list is searched).
    static const std::unordered_map<const PObject_Base*, int32_t>* savePositions;
    // Reads the port lists at index (the buildings and loadedCables already exist), re-links the slots and
    // puts a plug on every linked connector; returns the index after them. No cable number is drawn.
    virtual int LoadSavedCableData(const std::vector<uint8_t>& data, int index);

    // --- Save file ---
    // The common head, then TotalEnergyReceived, TotalEnergySent, Health, EnergyReceived and
    // AutoRepairEnabled: 45 bytes.
    template <class V>
    static void SaveRecord(V& v) {
        PObject_Base::SaveRecord(v);
        v.Float("TotalEnergyReceived", &GenericEnergyTechnology::TotalEnergyReceived, {SaveChecks::NotNegative});
        v.Float("TotalEnergySent", &GenericEnergyTechnology::TotalEnergySent, {SaveChecks::NotNegative});
        v.Float("Health", &GenericEnergyTechnology::Health, {SaveChecks::Health});
        v.Float("EnergyReceived", &GenericEnergyTechnology::EnergyReceived, {SaveChecks::NotNegative});
        v.Bool("AutoRepairEnabled", &GenericEnergyTechnology::AutoRepairEnabled);
    }
    SaveRecordKind SaveKind() const override { return SaveRecordKind::Node; }
    void OnSaveRecordRead() override;

    // --- Flow, health and damage (in the order of the virtual operations) ---
    // Starts the loop sound while the node works (capacity above 0) and stops it while it is idle.
    virtual void Sound();
    // The flood test of the valley: a building under the river's surface (2 units or more) or behind the
    // reservoir's water front explodes. Not the dam.
    virtual void DestroyOnHighWaterLevel();
    // Explodes the node when Health is 0 or less: notification, panel closed, sign removed, the explosion
    // object with sound and particles, the building destroyed 0.5 s later; Health becomes kExploding.
    virtual void CheckHealth();
    // The first steps of a destruction, shared by every node that goes: "<name> was destroyed" in the player's
    // language, its panel closed if open, its overload sign removed.
    void AnnounceDestroyed(const std::string& name);
    // After a transfer: wear by the overload step, automatic repair, the overload sign and its alert.
    virtual void DealDamage();
    // The transport step of the tick: passes on at most the capacity of what waits, keeps the rest.
    virtual void SendEnergy();
    // Hands amount to the buildings on the linked output ports in equal shares; with none linked, the node
    // takes it back (and counts it as received again).
    virtual void SendEnergy(float amount);

    void ReceiveEnergy(float amount) {
        EnergyReceived += amount;
        TotalEnergyReceived += amount;
    }
    // Health 0: the explosion follows on the next frame. Nothing for a node already exploding.
    void Explode();
    // Adds value to Health (clamped to 0 … 100) while the node is working; false (and no change) at 0 or
    // below and while it explodes.
    bool Repair(float value);
    float GetHealth() const { return Health; }
    // The panel's paid repair: 5 health for 5 % of the catalog price (the price truncated when charged).
    // Nothing (false) when Health is not below 100, the player has less than the price or the repair
    // cannot apply.
    bool RepairForMoney();
    // 5 % of the catalog price (0 without a record).
    float GetRepairPrice() const;
    // Sets AutoRepairEnabled, but only while the catalog record has automatic repair unlocked.
    virtual void EnableAutoRepair(bool enable);
    bool IsAutoRepairEnabled() const { return AutoRepairEnabled; }
    // What waits beyond the capacity (which it stores into capacity), at least 0.
    float GetExtraEnergy();
    // Energy per tick toward the output ports: a producer's capacity per output port; any other node
    // what reaches its inputs. Networks read from a save may loop: a node met twice counts once.
    virtual float GetOutputPerTick() const;
    // The sum of GetOutputPerTick of the buildings on the linked input ports.
    float GetInputPerTick() const;
    float GetTotalEnergyReceived() const { return TotalEnergyReceived; }
    float GetTotalEnergySent() const { return TotalEnergySent; }
    // An overload sign is shown over the building.
    bool IsOverloaded() const { return static_cast<bool>(currentSign); }

    // The building's record when it is a building record, else null.
    const SO_Build* BuildRecord() const;
    // The table capacity of the record's type and level (GameManager::GetProductionPerSecond); 0 without
    // a building record.
    float RecordProduction() const;
    // The wear factor of the record's level (GameManager::GetDamagePerSecond).
    float RecordDamageFactor() const;
    // The overload step for what waits against a capacity: 0.2 while it is at most 20 % of the capacity,
    // 0.7 up to 70 %, 1.2 up to 120 %, … (one step of 0.5 for every further 50 %; the bounds belong to the
    // lower step exactly). 0.2 when capacity is 0 or less.
    static float OverloadStep(float waiting, float capacity);

    // --- Frame work ---
    // The building's frame steps: the building base, the flood test, the sign, the free-port icons, the
    // loop sound, the explosion at health 0. Subclasses add theirs after calling it. It reacts only to
    // changes: the map on screen, links, the wind, the river, and the building's own capacity, health and
    // sign. So the building sleeps (UpdateMode::WhenWoken) and Update does the frame work
    //   - in the frame it starts or is enabled again,
    //   - every frame while NeedsFrameWork (kept awake),
    //   - in the frame after something woke it (Wake(): its tick step, damage, repair, loading), or after
    //     one of the shared inputs changed (map, links, wind, day, river: all energy nodes are woken),
    //   - and at least every kSweepFrames frames.
    // A subclass whose work needs an Update every frame sets UpdateMode::EveryFrame.
    virtual void FrameWork();
    // The frame work has something to do in every frame: a sign shown, health at 0, a valley building while
    // a river exists, free-port icons (subclasses add theirs).
    virtual bool NeedsFrameWork() const;
    // Changes with every link made, broken or cleared anywhere.
    static uint64_t LinksVersion() { return linksVersion_; }

    void EnableObject(bool enable) override;
    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    // The frame work, then awake for the next frame while NeedsFrameWork.
    void Update() override;
    void OnDestroy() override;

    // Free-port icons: created at start-up, switched in the frame work.
    void CallOnStartRM();
    void CallOnUpdateRM();

protected:
    // Set by GenericEnergyProducer: producers end the network search.
    bool isProducer_ = false;

    // The sign over the building: at its screen point 7 units above it, scaled with the camera distance.
    void PlaceSign();
    // The loop sound's player, created with the building's clip when missing.
    void EnsureAudioSource();
    // The frame's loop-sound step: the player created when missing and, while it is on, Sound(). The player
    // is touched only when what Sound() would do differs from what it did last (a working node's player
    // is not asked every frame whether it still plays).
    void UpdateLoopSound();


private:
    static int FreeCount(const std::vector<engine::Ref<PObject_Base>>& slots, size_t ports);
    static int FirstFree(const std::vector<engine::Ref<PObject_Base>>& slots, size_t ports);
    static void DestroyPlug(const engine::Ref<engine::GameObject>& connector);
    mutable uint32_t searchMark_ = 0;  // the network search visited this node in search number searchMark_
    mutable bool summing_ = false;     // GetInputPerTick is running on this node
    static uint64_t linksVersion_;  // changes with every link made, broken or cleared
};
