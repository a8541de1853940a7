/*
 * Keeps an energy building's ports, links, cables and plugs in step and does its work per frame.
 * One port index ties together a connector, the linked building and the cable in parallel vectors,
 * which EnsurePorts sizes from the connectors. Each building stores its own side of a link, so
 * connecting and breaking must be done on both buildings; only destruction clears the neighbour's
 * side itself. Every link change raises one class-wide version, which wakes sleeping nodes and
 * outdates cached port counts. Saving names links by building position and cable number, so
 * loading needs the building list and the loaded cables first.
 */
#include "energy/GenericEnergyTechnology.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "core/GameManager.h"
#include "energy/RopeRenderer.h"
#include "input/TapOnObject.h"
#include "persistence/CheckGameOver.h"
#include "persistence/SaveBytes.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Presentation.h"
#include "platform/Render.h"
#include "platform/SceneServices.h"
#include "platform/Scenes.h"
#include "platform/ui/RectTransform.h"
#include "world/RiverController.h"

uint32_t GenericEnergyTechnology::cableID = 0;
std::unordered_map<uint32_t, engine::Ref<engine::GameObject>> GenericEnergyTechnology::loadedCables;
// One count of link changes for all nodes together. Code that writes a slot has to raise it, or
// FreePorts keeps returning old numbers and sleeping nodes are not woken.
uint64_t GenericEnergyTechnology::linksVersion_ = 1;

void GenericEnergyTechnology::ResetStatics() {
    cableID = 0;
    loadedCables.clear();
    // Raised rather than set back to 1, so a count that was cached before the reset cannot match
    // the version by chance afterwards.
    ++linksVersion_;
}

namespace {

// What every energy node's frame work depends on besides its own fields. When any of it changes, all the
// sleeping nodes are woken for that frame. (Dusk and dawn reach the solar panels through their tick step;
// the valley's river wakes them when it comes and goes. The wind only moves the turbines' heads and
// blades, which follow it when drawn.)
struct SharedInputs {
    int32_t map = 0;
    uint64_t links = 0;
    bool operator==(const SharedInputs&) const = default;

    static SharedInputs Now() { return {GameManager::CurrentMapIndex, GenericEnergyTechnology::LinksVersion()}; }
};

// Compares the shared inputs once per frame on behalf of all nodes, so a sleeping node needs no
// check of its own. The wake happens before the update, so the nodes react to a change in the same
// frame.
class SharedInputsWatch final : public engine::EngineSystem {
public:
    SharedInputsWatch() {
        engine::Engine::RegisterSystem(this, 50);  // after input and interface events
        // A map scene coming or going changes the ground and the water the nodes stand by.
        scenes_ = engine::SceneManager::Subscribe([](const engine::SceneChange&) { engine::WakeAll<GenericEnergyTechnology>(); });
    }
    void BeforeUpdate() override {
        const SharedInputs now = SharedInputs::Now();
        if (now == last_) return;
        last_ = now;
        engine::WakeAll<GenericEnergyTechnology>();
    }
    // The cleared record holds links 0, while linksVersion_ starts at 1 and only grows. The first
    // check after a reset therefore counts as a change and wakes the nodes.
    void Reset() override { last_ = {}; }

private:
    SharedInputs last_;
    engine::SceneSubscription scenes_;
};
// The constructor registers the system and the scene subscription, so this global takes effect
// during static initialisation without a call from RegisterEnergy.
SharedInputsWatch g_sharedInputsWatch;

// Search numbers of IsAlreadyConnectedTo: a node whose mark equals the current number was visited.
uint32_t g_searchNumber = 0;

template <class T>
T* At(const std::vector<engine::Ref<T>>& v, size_t i) {
    return i < v.size() ? v[i].Get() : nullptr;
}

// Accepts the -1 that FirstFree returns for full ports and gives null for it, as it does for a
// connector whose object is gone.
engine::Transform* ConnectorAt(const std::vector<engine::Ref<engine::GameObject>>& connectors, int index) {
    if (index < 0) return nullptr;
    engine::GameObject* go = At(connectors, static_cast<size_t>(index));
    return go ? &go->transform() : nullptr;
}

}  // namespace

// The connectors read here decide how many ports the building has. The slot and cable vectors are
// not visited; EnsurePorts sizes them to match.
void GenericEnergyTechnology::Reflect(engine::FieldVisitor& v) {
    PObject_Base::Reflect(v);
    v("InputCableConnector", InputCableConnector);
    v("OutputCableConnector", OutputCableConnector);
    v("buildingAudioClip", buildingAudioClip);
}

// ---------------------------------------------------------------------------------------------------
// Queries

bool GenericEnergyTechnology::Linked(const engine::Ref<PObject_Base>& slot) {
    const PObject_Base* b = slot.Get();
    // A neighbour marked for destruction still exists until the frame ends, so a valid reference
    // is not enough: its port already counts as free.
    return b && !b->gameObject()->IsBeingDestroyed();
}

// The number of ports comes from the connectors, because the slot vector can still be shorter
// before EnsurePorts has run. A missing slot counts as free: three ports with a slot vector
// holding one linked building give 2.
int GenericEnergyTechnology::FreeCount(const std::vector<engine::Ref<PObject_Base>>& slots, size_t ports) {
    int free = 0;
    for (size_t i = 0; i < ports; ++i)
        if (i >= slots.size() || !Linked(slots[i])) ++free;
    return free;
}

// Returns the lowest free index, so a gap left by a broken link is filled first: with ports 0 and
// 2 linked the answer is 1. Gives -1 when all ports are taken or there are none.
int GenericEnergyTechnology::FirstFree(const std::vector<engine::Ref<PObject_Base>>& slots, size_t ports) {
    for (size_t i = 0; i < ports; ++i)
        if (i >= slots.size() || !Linked(slots[i])) return static_cast<int>(i);
    return -1;
}

int GenericEnergyTechnology::GetAvaliableInputCount() const {
    return FreeCount(InputConnection, InputCableConnector.size());
}
int GenericEnergyTechnology::GetAvaliableOutputCount() const {
    return FreeCount(OutputConnection, OutputCableConnector.size());
}

// Picks the port with the same FirstFree call that ConnectOutputToInput uses. The connector given
// here is thus the one the next registration fills, provided no link changes in between; attach
// the cable first and register afterwards.
engine::Transform* GenericEnergyTechnology::GetAvaliableInput() const {
    return ConnectorAt(InputCableConnector, FirstFree(InputConnection, InputCableConnector.size()));
}
engine::Transform* GenericEnergyTechnology::GetAvaliableOutput() const {
    return ConnectorAt(OutputCableConnector, FirstFree(OutputConnection, OutputCableConnector.size()));
}

// An index out of range, an empty slot and a neighbour being destroyed all give null.
PObject_Base* GenericEnergyTechnology::GetInputByIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= InputConnection.size()) return nullptr;
    return Linked(InputConnection[static_cast<size_t>(index)]) ? InputConnection[static_cast<size_t>(index)].Get()
                                                               : nullptr;
}
PObject_Base* GenericEnergyTechnology::GetOutputByIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= OutputConnection.size()) return nullptr;
    return Linked(OutputConnection[static_cast<size_t>(index)]) ? OutputConnection[static_cast<size_t>(index)].Get()
                                                                : nullptr;
}

// The depth-first search over links in both directions, without passing through producers. It keeps its
// own stack and marks visited nodes, so long chains cost no recursion and a damaged network (a loop
// read from a save) still ends; on a sound network (a tree once producers are left out) it visits the
// same nodes as the plain recursive search and gives the same answer.
bool GenericEnergyTechnology::IsAlreadyConnectedTo(const PObject_Base* obj, const PObject_Base* calledBy) const {
    // Asked of a producer the answer is always false, so it matters which of the two buildings is
    // asked.
    if (isProducer_ || !obj) return false;
    const bool objIsProducer = obj->IsEnergyNode() && static_cast<const GenericEnergyTechnology*>(obj)->isProducer_;

    // A new number makes all earlier marks stale at once, with no pass over the nodes to clear
    // them. When the counter overflows, 0 is skipped so that a node whose mark is 0 does not pass
    // for visited.
    if (++g_searchNumber == 0) ++g_searchNumber;
    const uint32_t mark = g_searchNumber;
    // The stack is shared by all calls and keeps its memory between them. A search must therefore
    // not start another one while it runs, and searches must stay on one thread.
    static std::vector<const GenericEnergyTechnology*> stack;
    stack.clear();
    searchMark_ = mark;
    // Marking calledBy keeps the search from passing through it. The comparison with obj comes
    // before the mark is looked at, so calledBy is still found when it is also obj.
    if (calledBy && calledBy->IsEnergyNode()) static_cast<const GenericEnergyTechnology*>(calledBy)->searchMark_ = mark;
    stack.push_back(this);

    // Cheap tests first: the visited mark and the producer flag live on the node, which the search reads
    // anyway; whether the object is being destroyed is asked only of nodes about to be searched.
    const auto visit = [&](const PObject_Base* b) {
        if (!b->IsEnergyNode()) return;
        const auto* next = static_cast<const GenericEnergyTechnology*>(b);
        if (next->searchMark_ == mark || next->isProducer_ || next->gameObject()->IsBeingDestroyed()) return;
        next->searchMark_ = mark;
        stack.push_back(next);
    };
    // In a chain where node 1 feeds node 2 and node 2 feeds node 3, asking node 1 about node 3
    // pops node 1, pushes node 2 and finds node 3 among its outputs. Two nodes joined only by a
    // common producer stay unconnected, since visit never pushes the producer.
    while (!stack.empty()) {
        const GenericEnergyTechnology* node = stack.back();
        stack.pop_back();
        for (const engine::Ref<PObject_Base>& slot : node->InputConnection) {
            const PObject_Base* b = slot.Get();
            if (!b) continue;
            if (b == obj) {
                // A producer feeding the network directly does not count.
                if (!objIsProducer && !b->gameObject()->IsBeingDestroyed()) return true;
                continue;
            }
            visit(b);
        }
        for (const engine::Ref<PObject_Base>& slot : node->OutputConnection) {
            const PObject_Base* b = slot.Get();
            if (!b) continue;
            if (b == obj) {
                // Unlike in the input list above, a producer found in an output list does count as
                // connected.
                if (!b->gameObject()->IsBeingDestroyed()) return true;
                continue;
            }
            visit(b);
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Changes

void GenericEnergyTechnology::EnsurePorts() {
    const size_t inputs = InputCableConnector.size();
    const size_t outputs = OutputCableConnector.size();
    if (InputConnection.size() < inputs || OutputConnection.size() < outputs) ++linksVersion_;
    // The vectors only grow, so existing links keep their port index and calling this again is
    // harmless.
    if (InputConnection.size() < inputs) InputConnection.resize(inputs);
    if (InputCables.size() < inputs) InputCables.resize(inputs);
    if (OutputConnection.size() < outputs) OutputConnection.resize(outputs);
    if (OutputCables.size() < outputs) OutputCables.resize(outputs);
}

// Records only this building's side: outputObj sends and this building receives. The sender has to
// record the same cable through ConnectInputToOutput. With no free input nothing is stored and the
// cable is left as it is, so the caller must check for a free port before creating one.
void GenericEnergyTechnology::ConnectOutputToInput(PObject_Base* outputObj, engine::GameObject* cable) {
    EnsurePorts();
    const int slot = FirstFree(InputConnection, InputCableConnector.size());
    if (slot < 0) return;
    InputConnection[static_cast<size_t>(slot)] = outputObj;
    InputCables[static_cast<size_t>(slot)] = cable;
    ++linksVersion_;
}

// The sender's half of the link, where inputObj is the building that receives from this one. It
// fills the first free output and, like its counterpart, does nothing when the outputs are full.
void GenericEnergyTechnology::ConnectInputToOutput(PObject_Base* inputObj, engine::GameObject* cable) {
    EnsurePorts();
    const int slot = FirstFree(OutputConnection, OutputCableConnector.size());
    if (slot < 0) return;
    OutputConnection[static_cast<size_t>(slot)] = inputObj;
    OutputCables[static_cast<size_t>(slot)] = cable;
    ++linksVersion_;
}

// Takes the connector's first live child as the plug without testing what it is. Code that adds a
// plug must therefore move it to the front, as ConnectCable and LoadSavedCableData do, or another
// child would be returned and destroyed in its place.
engine::GameObject* GenericEnergyTechnology::PlugOf(const engine::GameObject* connector) {
    if (!connector) return nullptr;
    // A plug destroyed earlier in this frame is still there until the frame ends: skip it.
    for (int i = 0; i < connector->childObjectCount(); ++i)
        if (engine::GameObject* child = connector->childObject(i); !child->IsBeingDestroyed()) return child;
    return nullptr;
}

void GenericEnergyTechnology::DestroyPlug(const engine::Ref<engine::GameObject>& connector) {
    if (engine::GameObject* plug = PlugOf(connector.Get())) engine::Destroy(plug);
}

void GenericEnergyTechnology::BreakConnection(PObject_Base* otherBuilding) { BreakConnection(otherBuilding, nullptr); }

// Searches inputs before outputs and from the lowest slot up, the same order as BreakConnection.
// The cable returned is thus that of the link BreakConnection would break without a cable
// argument, and can be handed to the other building to break the same one.
engine::GameObject* GenericEnergyTechnology::CableTo(const PObject_Base* otherBuilding) const {
    if (!otherBuilding) return nullptr;
    for (auto [slots, cables] : {std::pair{&InputConnection, &InputCables}, std::pair{&OutputConnection, &OutputCables}})
        for (size_t i = 0; i < slots->size(); ++i)
            if ((*slots)[i] == otherBuilding) return At(*cables, i);
    return nullptr;
}

// Frees at most one slot, on this building only, and destroys its cable and this end's plug. The
// outputs are tried only when no input matched.
void GenericEnergyTechnology::BreakConnection(PObject_Base* otherBuilding, const engine::GameObject* cable) {
    if (!otherBuilding) return;
    ++linksVersion_;
    const auto breakIn = [&](std::vector<engine::Ref<PObject_Base>>& slots, std::vector<engine::Ref<engine::GameObject>>& cables,
                             const std::vector<engine::Ref<engine::GameObject>>& connectors) {
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i] != otherBuilding) continue;
            // Tells apart several links to the same building. With cables 4 and 7 from it in slots
            // 0 and 1, passing cable 7 skips slot 0 and frees slot 1; passing null would free slot
            // 0.
            if (cable && At(cables, i) != cable) continue;
            slots[i].Reset();
            if (i < connectors.size()) DestroyPlug(connectors[i]);
            if (i < cables.size()) {
                if (engine::GameObject* cable = cables[i].Get()) engine::Destroy(cable);
                cables[i].Reset();
            }
            return true;
        }
        return false;
    };
    if (breakIn(InputConnection, InputCables, InputCableConnector)) return;
    breakIn(OutputConnection, OutputCables, OutputCableConnector);
}

// Destroys plugs on both output and input connectors, whatever the name suggests, and leaves slots
// and cables alone. It finds the plugs through the slots, so it must run before the slots to
// myConnection are cleared.
void GenericEnergyTechnology::RemoveInputConnectorFrom(PObject_Base* myConnection, bool firstOnly) {
    if (!myConnection) return;
    for (auto [slots, connectors] : {std::pair{&OutputConnection, &OutputCableConnector},
                                     std::pair{&InputConnection, &InputCableConnector}}) {
        for (size_t i = 0; i < slots->size(); ++i) {
            if ((*slots)[i] != myConnection || i >= connectors->size()) continue;
            engine::GameObject* plug = PlugOf((*connectors)[i].Get());
            // PlugOf passes over plugs already being destroyed, so with firstOnly a second call in
            // the same frame goes on to the plug of the next link.
            if (!plug) continue;
            engine::Destroy(plug);
            if (firstOnly) return;
        }
    }
}

// Builds the visible cable and its two plugs but records no link; that is left to the two Connect
// methods. A missing end returns null before a cable number is used up.
engine::GameObject* GenericEnergyTechnology::ConnectCable(engine::Transform* x, engine::Transform* y,
                                                          const engine::GameObject* plug,
                                                          std::shared_ptr<engine::Material> cableMaterial,
                                                          engine::Component* instance) {
    if (!x || !y) return nullptr;
    // The name is the cable's number in the save file: CableNumber parses it back. A cable renamed
    // to anything but a number would have its port saved as empty.
    engine::GameObject* cable = engine::GameObject::Create(std::to_string(cableID));
    ++cableID;
    cable->SetTag("ElectricCable");
    cable->transform().SetPosition(x->position() + glm::vec3(0.0f, 5.0f, 0.0f));

    auto* line = cable->AddComponent<engine::LineRenderer>();
    line->widthMultiplier = 0.3f;
    line->material = std::move(cableMaterial);
    line->useWorldSpace = true;
    auto* rope = cable->AddComponent<RopeRenderer>();
    rope->lineRenderer = line;
    const float length = glm::distance(x->position(), y->position());
    // The node count follows the span: 12.7 units give 12 + 5 = 17 nodes, and connectors at the
    // same point still get 5.
    rope->nodesNumber = static_cast<int32_t>(std::trunc(length)) + 5;
    rope->distance = 1.0f;
    const glm::vec3 along = y->position() - x->position();
    // Normalising a zero vector would divide by zero, so coinciding connectors get a rope that
    // points straight down.
    rope->direction = glm::length(along) > 0.0f ? glm::normalize(along) : glm::vec3(0.0f, -1.0f, 0.0f);
    rope->Init();
    rope->ignoreCollisionWithAllExceptTag("Terrain");

    // A plug on each end, as the connector's first child.
    const auto attach = [plug](engine::Transform* connector) -> engine::Transform* {
        // Without a template an empty object named Plug takes its place, so PlugOf and the save
        // code still find a plug on the connector.
        engine::GameObject* copy = plug ? engine::Instantiate(plug, connector) : engine::GameObject::Create("Plug", connector);
        copy->transform().SetLocalPosition(glm::vec3(0.0f));
        copy->transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        copy->transform().SetAsFirstSibling();
        engine::Transform& t = copy->transform();
        // The cable point is the plug's first child; a plug without children serves as its own
        // cable point.
        return t.childCount() > 0 ? t.GetChild(0) : &t;
    };
    const engine::Transform* endX = attach(x);
    const engine::Transform* endY = attach(y);

    // The end nodes hang from the plugs' cable points.
    rope->HangBetween(endX, endY);
    // A host that cannot run routines (on an inactive object) would leave the rope unfrozen.
    engine::Component* host = instance && instance->gameObject()->activeInHierarchy() ? instance : rope;
    host->StartRoutine(RopeRenderer::FreezeAfter(rope, 5.0f));
    return cable;
}

// ---------------------------------------------------------------------------------------------------
// Save file

namespace {

// The whole name must be a number that fits 32 bits: "12" gives 12, while "12a", an empty name or
// a larger number gives none. Zero is a valid cable number, the first one handed out, so absence
// needs the optional.
std::optional<uint32_t> CableNumber(const engine::GameObject* cable) {
    if (!cable) return std::nullopt;
    const std::string& name = cable->name();
    uint32_t n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return n;
}

}  // namespace

// When set, this replaces the scan of GameBuildings for each link during a save. The map is not
// owned here, must outlive the calls that use it, and must hold positions in the order the list
// will have on loading.
const std::unordered_map<const PObject_Base*, int32_t>* GenericEnergyTechnology::savePositions = nullptr;

// Writes the inputs, then the outputs: a flag that says whether the side has ports, then one entry
// per port. A linked port takes slot, building position, cable number and plug scale; an empty one
// only -1. Two inputs, the first linked to building 3 by cable 12 with plug scale 1, give true, 0,
// 3, 12, 1.0, -1. LoadSavedCableData must read the same layout.
std::vector<uint8_t> GenericEnergyTechnology::GetCableDataToSave() {
    std::vector<uint8_t> out;
    const auto& list = GameManager::GameBuildings;
    const auto positionOf = [&list](const PObject_Base* other) -> int32_t {
        if (!other) return -1;
        if (savePositions) {
            const auto found = savePositions->find(other);
            return found == savePositions->end() ? -1 : found->second;
        }
        const auto listed = std::find(list.begin(), list.end(), engine::Ref<PObject_Base>(other));
        return listed == list.end() ? -1 : static_cast<int32_t>(listed - list.begin());
    };
    const auto write = [&](const std::vector<engine::Ref<engine::GameObject>>& connectors,
                           const std::vector<engine::Ref<PObject_Base>>& slots,
                           const std::vector<engine::Ref<engine::GameObject>>& cables) {
        SaveBytes::PutBool(out, !connectors.empty());
        for (size_t i = 0; i < connectors.size(); ++i) {
            const PObject_Base* other = i < slots.size() && Linked(slots[i]) ? slots[i].Get() : nullptr;
            const int32_t position = positionOf(other);
            const std::optional<uint32_t> number = CableNumber(At(cables, i));
            // A link whose building is not listed or whose cable has no number cannot be restored
            // by reference, so its port is written as empty.
            if (position < 0 || !number) {
                SaveBytes::Put<int32_t>(out, -1);
                continue;
            }
            const engine::GameObject* plug = PlugOf(connectors[i].Get());
            SaveBytes::Put<int32_t>(out, static_cast<int32_t>(i));
            SaveBytes::Put<int32_t>(out, position);
            SaveBytes::Put<uint32_t>(out, *number);
            // Only the x scale is stored, and loading applies it to all three axes, so a plug is
            // expected to be scaled evenly.
            SaveBytes::Put<float>(out, plug ? plug->transform().localScale().x : 1.0f);
        }
    };
    write(InputCableConnector, InputConnection, InputCables);
    write(OutputCableConnector, OutputConnection, OutputCables);
    return out;
}

// Restores this building's side only; the neighbour reads its own side from its own data.
// GameBuildings must already be in the saved order and loadedCables filled, because the entries
// refer to both. Returns the position just after the data it read.
int GenericEnergyTechnology::LoadSavedCableData(const std::vector<uint8_t>& data, int index) {
    const TapOnObject* tap = tapOnObject.Get();
    const engine::GameObject* plug = tap ? tap->PlugTemplate() : TapOnObject::DefaultPlugTemplate();
    const auto read = [&](const std::vector<engine::Ref<engine::GameObject>>& connectors,
                          std::vector<engine::Ref<PObject_Base>>& slots, std::vector<engine::Ref<engine::GameObject>>& cables) {
        // A false flag has no entries behind it, and the slots of that side stay as they are.
        if (!SaveBytes::TakeBool(data, index)) return;
        slots.assign(connectors.size(), {});
        cables.assign(connectors.size(), {});
        // The number of entries is not stored, so the connectors must be as many as when saving;
        // otherwise the bytes that follow would be read out of step.
        for (size_t entry = 0; entry < connectors.size(); ++entry) {
            const int32_t slot = SaveBytes::Take<int32_t>(data, index);
            if (slot == -1) continue;
            // All four values are taken before any is tested, so a rejected entry does not shift
            // the ones after it.
            const int32_t building = SaveBytes::Take<int32_t>(data, index);
            const uint32_t number = SaveBytes::Take<uint32_t>(data, index);
            const float scale = SaveBytes::Take<float>(data, index);
            // A damaged entry (a slot, building or cable that does not exist) leaves the slot empty.
            if (slot < 0 || static_cast<size_t>(slot) >= connectors.size()) continue;
            if (building < 0 || static_cast<size_t>(building) >= GameManager::GameBuildings.size()) continue;
            const auto s = static_cast<size_t>(slot);
            slots[s] = GameManager::GameBuildings[static_cast<size_t>(building)];
            if (const auto cable = loadedCables.find(number); cable != loadedCables.end()) cables[s] = cable->second;
            if (engine::GameObject* connector = connectors[s].Get()) {
                engine::GameObject* copy = plug ? engine::Instantiate(plug, &connector->transform())
                                                : engine::GameObject::Create("Plug", &connector->transform());
                copy->transform().SetLocalPosition(glm::vec3(0.0f));
                copy->transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
                copy->transform().SetLocalScale(glm::vec3(scale));
                copy->transform().SetAsFirstSibling();
            }
        }
    };
    read(InputCableConnector, InputConnection, InputCables);
    read(OutputCableConnector, OutputConnection, OutputCables);
    EnsurePorts();
    ++linksVersion_;
    return index;
}

// ---------------------------------------------------------------------------------------------------
// Life

void GenericEnergyTechnology::Start() {
    PObject_Base::Start();
    // Links made or loaded before this point survive, since EnsurePorts only adds empty slots.
    EnsurePorts();
    CallOnStartRM();
}

// The node sleeps after this frame unless NeedsFrameWork says otherwise. A new step in FrameWork
// that must run every frame needs a matching condition there, or it stops as soon as the node
// falls asleep.
void GenericEnergyTechnology::Update() {
    FrameWork();
    KeepAwake(NeedsFrameWork());
}

void GenericEnergyTechnology::FrameWork() {
    PObject_Base::Update();
    DestroyOnHighWaterLevel();
    if (currentSign) PlaceSign();
    CallOnUpdateRM();
    if (!buildingAudioClip.empty()) UpdateLoopSound();
    if (Health <= 0.0f) CheckHealth();
}

// Mirrors the steps of FrameWork that cannot wait: a sign to place, health used up, the flood test
// and visible port icons. The loop sound has no condition here, so whatever changes it has to wake
// the node.
bool GenericEnergyTechnology::NeedsFrameWork() const {
    return currentSign || Health <= 0.0f || (builtMapIndex == 2 && engine::SceneService<RiverController>::Get()) ||
           PortIconsCanShow();
}

// The cables are created without a parent, so hiding the building does not reach them and their
// lines are switched here. A cable is shared by two buildings, and the later call of the two
// decides whether its line shows.
void GenericEnergyTechnology::EnableObject(bool enable) {
    PObject_Base::EnableObject(enable);
    for (const auto* cables : {&InputCables, &OutputCables})
        for (const engine::Ref<engine::GameObject>& cable : *cables)
            if (engine::GameObject* c = cable.Get())
                if (auto* line = c->GetComponent<engine::LineRenderer>()) line->SetEnabled(enable);
    if (engine::AudioSource* sound = audioSource.Get()) sound->SetEnabled(enable);
    soundApplied_ = SoundState::Unknown;  // a player switched back on plays again if it should
}

void GenericEnergyTechnology::OnDestroy() {
    PObject_Base::OnDestroy();
    ++linksVersion_;
    CheckGameOver::Check();
    if (engine::GameObject* sign = currentSign.Get()) engine::Destroy(sign);

    const auto cleanUp = [this](std::vector<engine::Ref<PObject_Base>>& slots, std::vector<engine::Ref<engine::GameObject>>& cables,
                                const std::vector<engine::Ref<engine::GameObject>>& connectors) {
        for (size_t i = 0; i < slots.size(); ++i) {
            engine::GameObject* cable = At(cables, i);
            PObject_Base* other = slots[i].Get();
            if (cable) {
                engine::Destroy(cable);
                if (i < connectors.size()) DestroyPlug(connectors[i]);
                // This has to come before the neighbour's slots are reset below, because the plugs
                // are found through them. Passing false removes the plugs of all links to this
                // building in one go, so a second link to the same neighbour finds only this side
                // left to clean.
                if (auto* node = dynamic_cast<GenericEnergyTechnology*>(other)) node->RemoveInputConnectorFrom(this, false);
            }
            // The neighbour's ports linked to this building are free at once.
            if (auto* node = dynamic_cast<GenericEnergyTechnology*>(other)) {
                for (auto [theirSlots, theirCables] : {std::pair{&node->InputConnection, &node->InputCables},
                                                       std::pair{&node->OutputConnection, &node->OutputCables}})
                    for (size_t k = 0; k < theirSlots->size(); ++k)
                        if ((*theirSlots)[k] == this) {
                            (*theirSlots)[k].Reset();
                            if (k < theirCables->size()) (*theirCables)[k].Reset();
                        }
            }
        }
    };
    cleanUp(InputConnection, InputCables, InputCableConnector);
    cleanUp(OutputConnection, OutputCables, OutputCableConnector);
    if (engine::GameObject* icon = iconRmInput.Get()) engine::Destroy(icon);
    if (engine::GameObject* icon = iconRmOutput.Get()) engine::Destroy(icon);
}

// ---------------------------------------------------------------------------------------------------
// Free-port icons

void GenericEnergyTechnology::CallOnStartRM() {
    // Any existing icon or reference point means the set-up was done, so a repeated call creates
    // no duplicates.
    if (iconRmInput || iconRmOutput || inputMed || outputMed) return;
    const auto median = [](const std::vector<engine::Ref<engine::GameObject>>& connectors, const char* name) {
        engine::GameObject* first = At(connectors, 0);
        // Also guarantees at least one live connector, so the division by n below is never by
        // zero.
        if (!first) return engine::Ref<engine::GameObject>();
        glm::vec3 sum(0.0f);
        int n = 0;
        for (const engine::Ref<engine::GameObject>& c : connectors)
            if (engine::GameObject* go = c.Get()) sum += go->transform().localPosition(), ++n;
        // The mean is taken over local positions and placed under the first connector's parent, so
        // it is right only when the connectors share that parent. Connectors at x 0, 2 and 7 give
        // 3, the mean, not the middle value 2.
        engine::GameObject* ref = engine::GameObject::Create(name, first->transform().parent());
        ref->transform().SetLocalPosition(sum / static_cast<float>(n));
        return engine::Ref<engine::GameObject>(ref);
    };
    if (!InputCableConnector.empty()) {
        if (TapOnObject* tap = tapOnObject.Get()) iconRmInput = tap->CreatePortIcon(true);
        inputMed = median(InputCableConnector, "Input Median -- Icon Ref");
    }
    if (!OutputCableConnector.empty()) {
        if (TapOnObject* tap = tapOnObject.Get()) iconRmOutput = tap->CreatePortIcon(false);
        outputMed = median(OutputCableConnector, "Output Median -- Icon Ref");
    }
}

// Counts again only after a link has changed somewhere, on this node or another, since the version
// is class-wide.
std::pair<int, int> GenericEnergyTechnology::FreePorts() const {
    // A neighbour being destroyed shows at the end of its frame, when its links are cleared.
    if (countedVersion_ != linksVersion_) {
        freeInputs_ = GetAvaliableInputCount();
        freeOutputs_ = GetAvaliableOutputCount();
        countedVersion_ = linksVersion_;
    }
    return {freeInputs_, freeOutputs_};
}

bool GenericEnergyTechnology::PortIconsCanShow() const {
    for (const engine::Ref<engine::GameObject>* icon : {&iconRmInput, &iconRmOutput})
        if (const engine::GameObject* go = icon->Get()) {
            // Without savings a node that has an icon never sleeps. With savings it works only
            // while the icon's layer is on, so switching the layer on must come with a wake: a
            // sleeping node does not look.
            if (!engine::Presentation::Savings()) return true;
            const engine::GameObject* layer = go->parentObject();
            if (!layer || layer->activeInHierarchy()) return true;
        }
    return false;
}

void GenericEnergyTechnology::CallOnUpdateRM() {
    if (!iconRmInput && !iconRmOutput) return;
    // The free ports are counted only for an icon whose layer is on (connection mode).
    for (auto [icon, input] : {std::pair{&iconRmInput, true}, std::pair{&iconRmOutput, false}}) {
        engine::GameObject* go = icon->Get();
        if (!go) continue;
        engine::GameObject* parent = go->parentObject();
        // Leaves the method instead of moving on to the second icon, which relies on both icons
        // being on the same layer.
        if (parent && !parent->activeInHierarchy()) return;
        // Done even when the building is off screen, and before the placing loop, which skips
        // icons that are not active.
        go->SetActive(input ? InputIconShown() : OutputIconShown());
    }
    const bool onScreen = CurrentActiveObject();
    // The icons stand over the mean point of their connectors, sized by the camera distance like signs.
    const engine::Camera* camera = engine::Camera::main();
    if (!onScreen || !camera) return;
    for (auto [icon, ref] : {std::pair{&iconRmInput, &inputMed}, std::pair{&iconRmOutput, &outputMed}}) {
        engine::GameObject* go = icon->Get();
        const engine::GameObject* point = ref->Get();
        if (!go || !point || !go->activeInHierarchy()) continue;
        const glm::vec3 world = point->transform().position();
        const glm::vec3 screen = camera->WorldToScreenPoint(world);
        const float distance = glm::distance(camera->transform().position(), world);
        // The scale falls with distance: 70 units give (-1 + 2) / 3, about 0.33. Up to 35 units it
        // stays at 0.5, and from 98 units on at 0.2.
        const float scale = std::clamp((distance / -70.0f + 2.0f) / 3.0f, 0.2f, 0.5f);
        if (engine::RectTransform* rect = engine::RectTransform::Of(go)) {
            // Position and scale are written only when they differ, so a still camera over a still
            // building causes no writes.
            if (rect->position() != glm::vec2(screen)) rect->SetPosition(glm::vec2(screen));
            if (rect->localScale() != glm::vec2(scale)) rect->SetLocalScale(scale);
        }
    }
}
