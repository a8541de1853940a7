// What the energy buildings take from the other subsystems' scene components: the tap controller (plug
// and cable templates, port icons, signs, the building panel), the notification service, the river, the
// day clock and the wind. Until those subsystems exist in a scene, the defaults here keep the buildings
// working: a plug from assets/Templates/Plug.json, a plain cable material, no icons, a bare sign object,
// notifications to the log, no river, always daytime and a steady wind.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Material;
class Sprite;
}  // namespace engine

class PObject_Base;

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

// --- Notifications ---

// The kinds of message (values as the notification service's).
enum class NoticeKind : int32_t { Hint = 0, Alert = 1, Error = 2 };
struct Notice {
    std::string text;
    NoticeKind kind = NoticeKind::Hint;
    std::shared_ptr<const engine::Sprite> icon;
};
// Shows a message through the notification service `service` (the building's, looked up at its start);
// without one the message goes to the log.
void Notify(engine::Component* service, std::string text, NoticeKind kind, std::shared_ptr<const engine::Sprite> icon);
// Every message handed to Notify since the last engine reset, in order (the service shows them, drops
// duplicates and queues the rest; this is what the buildings asked for).
const std::vector<Notice>& SentNotices();

// --- Signs and the building panel (tap controller) ---

// Kinds of sign shown over a building (the index into the tap controller's sign templates).
enum class BuildSign : int32_t { Overload = 0 };
// A new sign of that kind from the tap controller; without one, a bare object named "Overload Sign" at the
// scene root, so that the building still shows (and later removes) a sign. The caller places and destroys it.
engine::GameObject* InstantiateSign(engine::Component* tapController, BuildSign sign);
// Closes the building panel when it is open and shows this building.
void ClosePanelShowing(engine::Component* tapController, const PObject_Base* building);

// --- River (the flood test) ---

// What the flood test reads of the valley's water: the world height of the river's surface, the dam
// level on the river (-1: no dam) and the world z of the reservoir's water front.
struct FloodLevels {
    float riverSurface = 0.0f;
    int32_t damLevel = -1;
    float damFrontZ = 0.0f;
};
// The river controller's levels now; none while there is no river controller (the island, or no river yet).
std::optional<FloodLevels> RiverLevels();
// Whether a river source is set at all (a cheap test before RiverLevels, asked every frame).
extern bool riverSourceSet;
// Where RiverLevels reads from (the river work plugs its controller in here; tests set levels). An empty
// function means no river. Reset by Engine::Reset.
void SetRiverSource(std::function<std::optional<FloodLevels>()> source);

// --- Day and wind ---

// Stand-ins for the day clock and the wind until they exist: class-wide, settable, reset by Engine::Reset.
// Solar panels produce while `night` is false; wind turbines produce windSpeed / 50 of their table value
// and turn their heads toward windDirection.
struct WorldStandIn {
    static constexpr bool kNight = false;                       // always daytime
    static constexpr float kWindSpeed = 50.0f;                  // km/h: a turbine yields its table value
    static constexpr glm::vec3 kWindDirection{0.0f, 0.0f, 1.0f};  // toward +z
    static bool night;
    static float windSpeed;
    static glm::vec3 windDirection;
    static void ResetStatics();
};
bool IsNight();
float WindSpeed();
glm::vec3 WindDirection();

}  // namespace EnergyServices
