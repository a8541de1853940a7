#include "energy/EnergyServices.h"

#include <glm/glm.hpp>

#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"

// The tap controller, the building panel and the notification service belong to the input and interface
// work; their lookups join here once their headers exist.

namespace EnergyServices {

engine::Component* FindTapController() { return nullptr; }

engine::Component* FindPanel(engine::Component* /*tapController*/) { return nullptr; }

engine::Component* FindNotification() { return nullptr; }

engine::GameObject* PlugTemplate() { return engine::Resources::LoadTemplate("Templates/Plug"); }

std::shared_ptr<engine::Material> CableMaterial() {
    // One material for every cable: equal materials batch.
    static std::shared_ptr<engine::Material> material = [] {
        auto m = engine::Material::Make({0.10f, 0.10f, 0.12f, 1.0f}, "Cable");
        return m;
    }();
    return material;
}

engine::Component* CableHost() { return nullptr; }

engine::GameObject* CreatePortIcon(bool /*input*/) { return nullptr; }

void Alert(std::string_view text) { engine::Log::Info("notification (Alert): {}", text); }

}  // namespace EnergyServices
