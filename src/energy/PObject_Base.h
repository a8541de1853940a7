// Base of every object the player places or owns on a map: energy buildings, the research center, the
// harbor, the heliport, removable trees and rocks. It ties the object to its catalog record, remembers
// when and on which map it was built, hides it while the other map is on screen (hidden buildings keep
// working: only their colliders, children and red areas are switched off), and leaves the game's
// building list when destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "persistence/SaveRecordKind.h"
#include "platform/Device.h"
#include "platform/GameObject.h"
#include "persistence/SaveChecks.h"

class AdjustRedMesh;
class Notification;
class SO_Base;
class TapOnObject;
class UIPanelItem;

class PObject_Base : public engine::Component {
    VI_COMPONENT(PObject_Base)
public:
    // The fields read every frame come first, side by side (one or two cache lines for all of them).
    int32_t builtMapIndex = 1;                // 1 the island, 2 the valley
    bool childState = true;                   // the building is currently shown
    bool loadSaveGame = false;                // created from the save file: keeps the saved date and map
protected:
    bool isEnergyNode_ = false;  // set by GenericEnergyTechnology
public:
    // The building panel (UIPanelItem), the tap controller (TapOnObject) and the notification service
    // (Notification), looked up at start and, while missing, again every frame (the services are searched
    // for at most every few seconds); empty while the scene has none.
    engine::Ref<::UIPanelItem> UIPanelItem;
    engine::Ref<Notification> notification;
    engine::Ref<TapOnObject> tapOnObject;
    // The catalog record of this building (records live for the process). Content files name it by its
    // asset name: "build": "Solar_Small".
    SO_Base* build = nullptr;
    engine::Device::LocalDateTime buildDate;  // when the building was placed (local clock)
    std::vector<engine::Ref<AdjustRedMesh>> redMeshes;  // the building's own placement-limit areas

    // The building belongs to the map on screen.
    bool CurrentActiveObject() const;
    // Shows or hides the building: its own colliders, its direct children and its red areas. The
    // component stays enabled, so a hidden building goes on working.
    virtual void EnableObject(bool enable);
    // buildDate as "dd/MM/yyyy".
    std::string GetBuildDate() const;
    // Time since buildDate: "2 d 4 h ", "3 h 5 min", "7 min".
    std::string GetTimeInGame() const;
    // The time text of a duration in minutes (negative durations count as 0).
    static std::string FormatTimeInGame(int64_t minutes);

    // The common head of every building's save record (28 bytes: map index, build date, position x, y,
    // z, heading); subclasses append their own fields to it in their own SaveRecord.
    template <class V>
    static void SaveRecord(V& v) {
        v.Int32("builtMapIndex", &PObject_Base::builtMapIndex, {SaveChecks::MapIndex});
        v.Date("buildDate", &PObject_Base::buildDate);
        v.Vec3("position", SaveFields::Computed{[](const PObject_Base& b) { return b.transform().position(); },
                                                [](PObject_Base& b, const glm::vec3& p) { b.transform().SetPosition(p); }},
               {SaveChecks::WorldCoordinate});
        // The heading about the vertical axis; the other two angles keep the template's.
        v.Float("rotationY", SaveFields::Computed{[](const PObject_Base& b) { return b.transform().eulerAngles().y; },
                                                  [](PObject_Base& b, float y) {
                                                      const glm::vec3 e = b.transform().eulerAngles();
                                                      b.transform().SetEulerAngles({e.x, y, e.z});
                                                  }},
                {nullptr, SaveChecks::Angle});
    }
    // The record the building writes in the buildings section (None: it is not saved there).
    virtual SaveRecordKind SaveKind() const { return SaveRecordKind::None; }
    // The record of the building's class (of its kind; the head alone for a building the file does not
    // hold), and its reading at index, which returns the index after it (std::out_of_range when cut short).
    std::vector<uint8_t> GetDataToSave() const;
    int LoadSavedData(const std::vector<uint8_t>& data, int index);
    // What reading the record does besides storing the values; each class first calls its base's. The
    // head marks the building as loaded (start-up then keeps the saved date and map) and ends its placement.
    virtual void OnSaveRecordRead();

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The building is an energy node (GenericEnergyTechnology or a subclass): lets the network search
    // step through slots without a cast per slot.
    bool IsEnergyNode() const { return isEnergyNode_; }

protected:
    // The lookups of start-up and of every frame; false when no panel was found.
    bool FindPanel();
    void FindNotification();
};
