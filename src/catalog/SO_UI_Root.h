// One list of the build menu and the purchase under way. The scene holds several (ThisWindowIndex 0 the
// buildings, then the upgrades), each on the content object of a scroll view inside its window: the object
// four levels above the list is that window. A tap on an entry buys its record:
//   - a building record opens the build window (the list's window slides away but stays loaded, window
//     switching is blocked, the red no-build areas show) and creates the building from its template,
//     unregistered; the player drags it into place and confirms: only a valid spot is accepted, and only
//     then is the price taken and the building listed in GameManager::GameBuildings. Cancel destroys it.
//   - an upgrade or research record is paid and applied at once.
// Too little money or a locked entry refuses the tap without a word.
//
// The build window is also the place where an existing building is moved (the building panel's Move
// action): see BeginMove. Content fills the list with record names: "items": ["Solar_Small", ...].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace engine {
class Button;
class Image;
class Slider;
class Text;
}  // namespace engine

class PObject_Base;
class PlaceableObject;
class SO_Base;
class SO_Build;
class SO_UI_Item;
class WindowManager;

class SO_UI_Root : public engine::Component {
    VI_COMPONENT(SO_UI_Root)
public:
    SO_UI_Root() { ++made_; }
    // Lists made so far (in the scenes, in templates, in copies): a search for the lists holds until it
    // changes, or one of those found goes away.
    static uint64_t MadeCount() { return made_; }

    // Scene fields.
    int ThisWindowIndex = 0;  // identifies the list; 0 is the building list
    int ConfirmPurchaseBuildingIndex = 3;
    engine::Ref<engine::GameObject> ConfirmPurchaseBuilding;  // the build window
    engine::Ref<engine::GameObject> Confirm_Money, Confirm_Research;  // price displays holding a text
    std::string buildEntryTemplate;  // entry template of building records (a resource path)
    std::string otherEntryTemplate;  // entry template of every other record
    std::vector<SO_Base*> items;     // the records the list sells, in list order
    engine::Ref<engine::GameObject> BuildingParent;  // new buildings go under it (default: "Buildings")

    // Looked up at start (LoadConfirmPanel).
    engine::Ref<WindowManager> windowManager;
    engine::Ref<engine::Slider> BuildPanel_Slider;  // the rotation slider
    engine::Ref<engine::Image> BuildPanel_ItemIcon, BuildPanel_ItemIconOutline;
    engine::Ref<engine::Text> BuildPanel_WindowTitle;
    engine::Ref<engine::Text> BuildPanel_Reason;  // why the spot is refused ("Reason"), empty while free

    // Run-time state.
    std::vector<engine::Ref<SO_UI_Item>> instances;  // one entry per record, same order
    int CurrentPurchase = -1;                        // the entry being bought; -1 none
    engine::Ref<PObject_Base> BuildReference;         // the building being placed
    engine::Ref<PlaceableObject> tempReference;       // its placement, cached on the first frame
    engine::Ref<PObject_Base> MovedBuilding;          // a move under way: the building it takes away
    bool UpdateItems = false;                         // a refresh of every entry is pending

    // Starts the purchase of entry index (silently refused when locked or too dear).
    void PurchaseItem(int index);
    // Finishes the purchase under way: a building only at a valid spot (else nothing happens).
    void ConfirmCurrentPurchase();
    // Abandons the purchase under way: the unplaced building vanishes, nothing is paid.
    void CancelCurrentPurchase();
    bool IsPurchasing() const { return CurrentPurchase != -1; }
    bool IsMoving() const;
    // The build window's Ok_ and Cancel_: finish or abandon whatever is under way (a purchase or a move).
    void ConfirmPlacement();
    void CancelPlacement();

    // The build window's parts (failures are silent).
    void LoadConfirmPanel();
    // Opens the build window for a record (title, icon, red areas) and blocks window switching;
    // EndBuildWindow closes it and unblocks.
    void PrepareBuildWindow(const SO_Build& item);
    void EndBuildWindow();
    void SetBuildReference(PObject_Base* building);
    void ClearBuildReference();

    // The build window's Ok_ and Cancel_ buttons (bound to ConfirmPlacement and CancelPlacement when the
    // list starts).
    engine::Button* ConfirmButton() const;
    engine::Button* CancelButton() const;

    // Moving an existing building: opens the build window for its record and puts a copy of the building
    // (unregistered, its building component off) at its place, in placement; the building itself stays
    // until the move is confirmed. Returns the copy (null when the building has no placement component or
    // a purchase or move is under way).
    PObject_Base* BeginMove(PObject_Base* building);
    // When the copy's spot is free: the copy takes the building's state, place and links
    // (BuildingActions::Relocate) and the move ends; else false and the move goes on. A copy or building
    // that went meanwhile (or a copy destroyed by damage) cancels the move.
    bool ConfirmMove();
    // The copy goes; the building stays as it was.
    void CancelMove();
    // Closes the build window after a move, clears the build reference and releases the camera.
    void EndMove();

    void InstantiateItems();
    void UpdateItem(int index);
    void UpdateAllItems() { UpdateItems = true; }
    engine::Routine updateAllSmooth();

    // The root of the list with this window index in the scene, or null.
    static SO_UI_Root* Find(int windowIndex);

    // The records travel by their asset names; an unknown name fails the content file.
    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::GameObject* MenuRoot() const;  // the object four levels above the list
    void PositionAtViewCentre(PObject_Base* building, const PlaceableObject& placement) const;
    bool created_ = false;
    bool firstPlacingFrame_ = true;
    static inline uint64_t made_ = 0;
};
