// The tap controller: turns a short touch on a building into an action (its panel, or a cable in
// connection mode) and owns the templates of what floats over buildings: the warning signs, the
// removal-progress icon, the free-port icons of connection mode, and the plug and material of new cables.
//
// Normal mode: a tap (a touch, or a left click, released without moving) on a building opens its panel,
// which grows out of the building's screen point into the middle of the screen in 0.2 s. Connection mode
// (entered from a connection window): a tap on a second building lays a cable between the two through
// EnergyLinks::Connect, or tells in an alert why it cannot. Buildings under an unbought plot ("Terrenos")
// or a "BlockArea" blocker cannot be tapped; taps pause for half a second after each tap and each closing
// of the panel, and are off while a menu window other than the build (3) or connection (6) window is open.
//
// Desktop: right click (without dragging) or Esc cancels a placement as its Cancel button does, else leaves
// connection mode and closes the panel; the building
// under the mouse is lit while it can be tapped.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "energy/BuildSign.h"
#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "platform/Routine.h"

namespace engine {
class Image;
class Material;
class MeshRenderer;
class Text;
struct Ray;
}  // namespace engine

class Notification;
class PObject_Base;
class UIPanelItem;
class WindowManager;

class TapOnObject : public engine::Component {
    VI_COMPONENT(TapOnObject)
public:
    // Kinds of sign shown over a building: the index into buildingSigns.
    using BuildSign = ::BuildSign;

    static constexpr const char* kDefaultPlug = "Templates/Plug";
    static constexpr float kPanelGrowPerSecond = 5.0f;  // the panel grows or shrinks in 0.2 s
    static constexpr float kTapPausePerSecond = 2.0f;   // taps pause for 0.5 s after a tap or a closing

    // Run-time state.
    bool movedCamera = false;  // the current touch has moved: its release is no tap
    int fingerid = -1;
    glm::vec3 mouseDelta{0.0f};  // pointer position of the previous frame (mouse drags)
    engine::Ref<PObject_Base> currentObj_Open;                 // the building whose panel is open
    engine::Ref<engine::GameObject> currentWindow_Open;        // the open building panel
    bool AnimatingWindow = false;
    bool IsInputConnection = false;
    engine::Ref<PObject_Base> selectedObjectForConnection;    // none: normal mode
    float oneSecondTapWait = 1.0f;
    bool lockTapDetection = false;
    engine::Ref<PObject_Base> hovered;  // the building lit under the mouse

    // Scene fields.
    std::string cableTemplate = kDefaultPlug;      // the plug copied onto both ends of a new cable
    engine::Ref<engine::GameObject> ObjectUI;      // the building panel object (carries UIPanelItem)
    engine::Ref<engine::GameObject> IconsParent;   // screen-space parent of signs and removal icons
    std::string removalIconTemplate;               // the removal-progress icon (trees and rocks)
    int connectionUI_WindowIndex = 6;
    engine::Ref<engine::Text> connectionUI_WindowTitle, connectionUI_InfoText;
    engine::Ref<engine::Image> connectionUI_BuildIcon, connectionUI_BuildIconOutline;
    engine::Ref<engine::GameObject> connectionUI_CancelButton;  // leaves connection mode
    // The build window's Cancel: Esc and a right click press it while a building is placed (it ends a
    // purchase or a move, whichever has it bound).
    engine::Ref<engine::GameObject> placementCancelButton;
    engine::Ref<WindowManager> WindowManagerRef;
    engine::Ref<Notification> notification;
    std::vector<std::string> buildingSigns;        // sign templates by BuildSign
    std::string inputIconTemplate, outputIconTemplate;  // connection-mode port icons
    engine::Ref<engine::GameObject> inOutIconsParent;

    // The plug and the cable material of new cables: the scene's, or the shared defaults.
    const engine::GameObject* PlugTemplate() const;
    std::shared_ptr<engine::Material> CableMaterial() const;
    static const engine::GameObject* DefaultPlugTemplate();
    static std::shared_ptr<engine::Material> DefaultCableMaterial();

    // A new sign of that kind under IconsParent; without its template a bare object named "Overload Sign"
    // at the scene root, so that the building still shows (and later removes) a sign. The caller places
    // and destroys it.
    engine::GameObject* InstantiateSign(BuildSign sign);
    // A new removal-progress icon under IconsParent (null without its template).
    engine::GameObject* InstantiateRemovalIcon();
    // A free-port icon for inputs or outputs under inOutIconsParent; null without its template.
    engine::GameObject* CreatePortIcon(bool input);

    // The building panel of ObjectUI; null without one.
    ::UIPanelItem* Panel() const;
    // Closes the building panel if one is open (it shrinks back to its building in 0.2 s).
    void CloseUI();
    void LockTapDetection() { lockTapDetection = true; }
    void UnlockTapDetection() { lockTapDetection = false; }
    // The panel is open or growing (not closed, not shrinking).
    bool PanelOpen() const;
    // The press now down closed a window or the building panel: its release does nothing else (and taps
    // pause as after any closing).
    void SwallowPress();

    // Connection mode from obj's input side (IsInputConnection) or output side.
    void StartCableConnection(PObject_Base* obj, bool IsInputConnection);
    // Leaves connection mode: the connection window closes and taps open panels again.
    void ConnectionUI_CancelConnection();
    bool InConnectionMode() const;

    // What a tap on obj (the hit collider's object) does in normal and in connection mode.
    void handleTap(engine::GameObject* obj);
    void handleConnectionTap(engine::GameObject* obj);

    // The building a screen point would tap: among the buildings' pick boxes (tagged "PlaceableObject", not
    // a plot or BlockArea blocker) the ray meets before anything else, the one whose drawn shape it meets
    // first, else the nearest box; and no blocker may lie over that building. Returns the hit collider's
    // object, or null.
    static engine::GameObject* TappableAt(glm::vec2 screenPoint);
    // How far along the ray it first meets a triangle drawn for the object or its children; nothing when
    // it meets none.
    static std::optional<float> ShapeDistance(const engine::GameObject& object, const engine::Ray& ray);
    // The building component of a tapped object (on it or its parent), or null.
    static PObject_Base* BuildingOf(engine::GameObject* obj);

    void DetectTap();
    void DetectDrag();
    // Grows (open) or shrinks the panel between the building's screen point and the screen centre.
    engine::Routine windowAnimation(bool open, engine::Ref<engine::GameObject> uiElement,
                                    engine::Ref<PObject_Base> building, glm::vec3 fallbackPosition);

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    // The scene's tap component (engine::SceneService<TapOnObject>) while enabled.
    void OnEnable() override;
    void OnDisable() override;

private:
    bool TapsAllowedByWindows() const;
    void FindServices();
    void DesktopCancel();
    static bool Released();  // the first touch or the left button was released this frame
    void UpdateHover();
    void Highlight(PObject_Base* building, bool on);

    engine::RoutineHandle panelAnimation_;
    glm::vec3 openPosition_{0.0f};     // the open panel's building position (it may be gone at closing)
    glm::vec2 rightDownAt_{0.0f};      // where the right button went down (a right drag is no click)
    bool swallowPress_ = false;        // the next release is no tap (its press closed something)
    struct LitRenderer {
        engine::Ref<engine::MeshRenderer> renderer;
        std::vector<std::shared_ptr<engine::Material>> materials;
    };
    std::vector<LitRenderer> lit_;     // the hovered building's renderers and their own materials
};
