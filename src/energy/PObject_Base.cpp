/*
 * Ties a placed building to its catalog record, build date and map, and shows or hides it as the
 * map on screen changes. Start stamps date and map on a new building but leaves a loaded one's
 * alone; Update then compares the building's map with the current one and calls EnableObject when
 * the answer changes. Saving and loading go through SaveBlocks, and OnDestroy takes the building
 * out of GameManager::GameBuildings.
 */
#include "energy/PObject_Base.h"

#include <fmt/format.h>

#include <algorithm>
#include <typeinfo>

#include "catalog/AdjustRedMesh.h"
#include "catalog/Catalog.h"
#include "catalog/PlaceableObject.h"
#include "core/GameManager.h"
#include "energy/ElectricCentral.h"
#include "input/TapOnObject.h"
#include "persistence/SaveBlocks.h"
#include "platform/Content.h"
#include "platform/Physics.h"
#include "ui/Notification.h"
#include "ui/UIPanelItem.h"

namespace {

// A tick is thus 100 ns.
constexpr int64_t kTicksPerMinute = 600'000'000;

}  // namespace

bool PObject_Base::CurrentActiveObject() const { return builtMapIndex == GameManager::CurrentMapIndex; }

void PObject_Base::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    // The record travels by its asset name.
    std::string record = build ? build->name() : std::string();
    v("build", record);
    // The visitor may have replaced the name: an empty one clears the record, an unchanged one
    // skips the catalog search, and an unknown one throws with build already null.
    if (record.empty()) {
        build = nullptr;
    } else if (!build || build->name() != record) {
        build = Catalog::Find(record);
        if (!build)
            throw engine::ContentError(fmt::format("{}: component {}: field \"build\": no catalog record named \"{}\"",
                                                   gameObject() ? gameObject()->transform().Path() : "?", TypeName(),
                                                   record));
    }
    v("builtMapIndex", builtMapIndex);
}

void PObject_Base::Start() {
    if (!loadSaveGame) {
        buildDate = engine::Device::Now();
        // With no current map (-1) the index keeps its earlier value, as it does for an object
        // whose exact class is ElectricCentral; a subclass of that would take the current map.
        if (GameManager::CurrentMapIndex != -1 && typeid(*this) != typeid(ElectricCentral))
            builtMapIndex = GameManager::CurrentMapIndex;
    }
    redMeshes.clear();
    for (AdjustRedMesh* mesh : GetComponentsInChildren<AdjustRedMesh>(true)) redMeshes.emplace_back(mesh);
    FindPanel();
    FindNotification();
}

bool PObject_Base::FindPanel() {
    if (!tapOnObject) tapOnObject = engine::SceneService<TapOnObject>::Get();
    if (!UIPanelItem)
        if (const TapOnObject* tap = tapOnObject.Get()) UIPanelItem = tap->Panel();
    return static_cast<bool>(UIPanelItem);
}

void PObject_Base::FindNotification() {
    if (!notification) notification = engine::SceneService<Notification>::Get();
}

void PObject_Base::Update() {
    // The panel and the notification service are looked up until they are found (the services live as long
    // as the game scene, and the buildings with it). A building without them (no interface in the scene)
    // still follows the map on screen.
    if (UIPanelItem.IsUnset()) FindPanel();
    if (notification.IsUnset()) FindNotification();
    const bool shown = CurrentActiveObject();
    // childState starts true, so a new building on the map shown gets no call, while one on the
    // other map is hidden in its first Update.
    if (shown != childState) {
        childState = shown;
        EnableObject(shown);
    }
}

void PObject_Base::EnableObject(bool enable) {
    for (engine::Collider* collider : gameObject()->GetComponents<engine::Collider>()) collider->SetEnabled(enable);
    engine::GameObject* go = gameObject();
    // The children are deactivated but not the object itself, because Update must go on running to
    // notice when the map returns.
    for (int i = 0; i < go->childObjectCount(); ++i) go->childObject(i)->SetActive(enable);
    for (const engine::Ref<AdjustRedMesh>& mesh : redMeshes)
        if (AdjustRedMesh* m = mesh.Get()) m->SetEnabled(enable);
}

void PObject_Base::OnDestroy() {
    const engine::Ref<PObject_Base> self(this);
    std::erase(GameManager::GameBuildings, self);
}

std::string PObject_Base::GetBuildDate() const {
    return fmt::format("{:02}/{:02}/{:04}", buildDate.day, buildDate.month, buildDate.year);
}

std::string PObject_Base::FormatTimeInGame(int64_t minutes) {
    minutes = std::max<int64_t>(minutes, 0);
    const int64_t days = minutes / 1440;
    const int64_t hours = minutes / 60 % 24;
    const std::string hoursPart = hours > 0 ? fmt::format("{} h ", hours) : std::string();
    // From one day on the minutes are dropped: 3000 gives "2 d 2 h " with its trailing space,
    // while 185 gives "3 h 5 min".
    if (days > 0) return fmt::format("{} d ", days) + hoursPart;
    return hoursPart + fmt::format("{} min", minutes % 60);
}

std::string PObject_Base::GetTimeInGame() const {
    const int64_t elapsed = engine::Device::Ticks(engine::Device::Now()) - engine::Device::Ticks(buildDate);
    // Integer division drops the unfinished minute: 119 s count as 1 min.
    return FormatTimeInGame(elapsed / kTicksPerMinute);
}

std::vector<uint8_t> PObject_Base::GetDataToSave() const {
    std::vector<uint8_t> out;
    SaveBlocks::WriteBuilding(*this, out);
    return out;
}

int PObject_Base::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    return SaveBlocks::ReadBuilding(*this, data, index);
}

void PObject_Base::OnSaveRecordRead() {
    // Must be set before Start runs, or Start would overwrite the date and map just read.
    loadSaveGame = true;
    if (auto* placement = GetComponent<PlaceableObject>()) {
        placement->Placed = true;
        placement->SetEnabled(false);
    }
}
