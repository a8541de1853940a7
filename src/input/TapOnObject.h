// The tap controller: turns a short touch on a building into an action (its panel, or a cable in
// connection mode) and owns the templates of what floats over buildings: the warning signs, the
// free-port icons of connection mode, and the plug and material of new cables.
//
// Until taps are read, it holds the templates and closes the building panel; the energy buildings ask it
// for signs, icons and cable parts, and fall back on the defaults here when the scene has none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Material;
}  // namespace engine

class PObject_Base;
class UIPanelItem;

class TapOnObject : public engine::Component {
    VI_COMPONENT(TapOnObject)
public:
    // Kinds of sign shown over a building: the index into buildingSigns.
    enum class BuildSign : int32_t { Overload = 0 };

    static constexpr const char* kDefaultPlug = "Templates/Plug";

    // Run-time state.
    bool movedCamera = false;  // the current touch has moved: its release is no tap
    int fingerid = -1;
    engine::Ref<PObject_Base> currentObj_Open;                 // the building whose panel is open
    engine::Ref<engine::GameObject> currentWindow_Open;        // the open building panel
    bool AnimatingWindow = false;
    bool IsInputConnection = false;
    engine::Ref<PObject_Base> selectedObjectForConnection;    // none: normal mode
    float oneSecondTapWait = 1.0f;
    bool lockTapDetection = false;

    // Scene fields.
    std::string cableTemplate = kDefaultPlug;      // the plug copied onto both ends of a new cable
    engine::Ref<engine::GameObject> ObjectUI;      // the building panel object (carries UIPanelItem)
    engine::Ref<engine::GameObject> IconsParent;   // screen-space parent of signs and removal icons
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
    // A free-port icon for inputs or outputs under inOutIconsParent; null without its template.
    engine::GameObject* CreatePortIcon(bool input);

    // The building panel of ObjectUI; null without one.
    ::UIPanelItem* Panel() const;
    // Closes the building panel if one is open.
    void CloseUI();
    void LockTapDetection() { lockTapDetection = true; }
    void UnlockTapDetection() { lockTapDetection = false; }

    void Reflect(engine::FieldVisitor& v) override;
};
