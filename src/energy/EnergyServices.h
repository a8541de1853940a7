// What the energy buildings take from the other subsystems' scene components: the tap controller (plug
// and cable templates, port icons, the building panel) and the notification service. Until those
// subsystems exist in a scene, the defaults here keep the buildings working: a plug from
// assets/Templates/Plug.json, a plain cable material, no icons, notifications to the log.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/GameObject.h"

namespace engine {
class Material;
}

namespace EnergyServices {

// The scene's tap controller / its building panel / the notification service; null when absent.
engine::Component* FindTapController();
engine::Component* FindPanel(engine::Component* tapController);
engine::Component* FindNotification();

// The plug template copied at both ends of every cable.
engine::GameObject* PlugTemplate();
// The material of the cables' lines (shared).
std::shared_ptr<engine::Material> CableMaterial();
// The component that hosts the cables' settling routines (the tap controller when there is one).
engine::Component* CableHost();

// The icon that marks free ports of one kind, created under the icons' parent; null without an icon
// template (the free-port state is still kept by the building).
engine::GameObject* CreatePortIcon(bool input);

// Alerts about connections (type rule, already connected, ports occupied).
void Alert(std::string_view text);

}  // namespace EnergyServices
