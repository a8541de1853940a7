#include "energy/EnergyServices.h"

#include <glm/glm.hpp>

#include <utility>

#include <cstdint>
#include <limits>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Sprites.h"
#include "platform/Time.h"
#include "ui/Notification.h"

// The tap controller, the building panel, the river and the day clock belong to the input, interface and
// world work; their lookups join here once their headers exist.

namespace EnergyServices {

namespace {

constexpr size_t kNoticesKept = 1000;  // the record of requests keeps the latest ones
std::vector<Notice> g_sent;
std::function<std::optional<FloodLevels>()> g_river;

// A scene service found once and kept. While there is none, every building asks every frame: the scene is
// searched at most once every 300 frames (5 s at the headless step) for all of them.
template <class T>
struct CachedLookup {
    static constexpr uint64_t kRetryFrames = 300;
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
    engine::Ref<T> found;
    uint64_t lastSearch = kNever;

    T* Get() {
        if (T* t = found.Get()) return t;
        const uint64_t frame = engine::Time::frameCount();
        if (lastSearch != kNever && frame >= lastSearch && frame - lastSearch < kRetryFrames) return nullptr;
        lastSearch = frame;
        found = engine::FindObjectOfType<T>();
        return found.Get();
    }
};
CachedLookup<Notification> g_notification;

void ResetServices() {
    g_sent.clear();
    g_river = nullptr;
    riverSourceSet = false;
    g_notification = {};
}

}  // namespace

bool riverSourceSet = false;

bool WorldStandIn::night = WorldStandIn::kNight;
float WorldStandIn::windSpeed = WorldStandIn::kWindSpeed;
glm::vec3 WorldStandIn::windDirection = WorldStandIn::kWindDirection;

void WorldStandIn::ResetStatics() {
    night = kNight;
    windSpeed = kWindSpeed;
    windDirection = kWindDirection;
}
VI_STATIC_RESET(WorldStandIn::ResetStatics);
VI_STATIC_RESET(ResetServices);

engine::Component* FindTapController() { return nullptr; }

engine::Component* FindPanel(engine::Component* /*tapController*/) { return nullptr; }

engine::Component* FindNotification() { return g_notification.Get(); }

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

void Alert(std::string_view text) { Notify(FindNotification(), std::string(text), NoticeKind::Alert, nullptr); }

void Notify(engine::Component* service, std::string text, NoticeKind kind, std::shared_ptr<const engine::Sprite> icon) {
    if (auto* notification = dynamic_cast<Notification*>(service)) {
        notification->DisplayNotification(text, static_cast<Notification::Type>(kind), icon);
    } else {
        static constexpr const char* kKinds[] = {"Hint", "Alert", "Error"};
        const auto k = static_cast<size_t>(kind);
        engine::Log::Info("notification ({}): {}", k < 3 ? kKinds[k] : "?", text);
    }
    if (g_sent.size() >= kNoticesKept) g_sent.erase(g_sent.begin(), g_sent.begin() + kNoticesKept / 2);
    g_sent.push_back({std::move(text), kind, std::move(icon)});
}

const std::vector<Notice>& SentNotices() { return g_sent; }

engine::GameObject* InstantiateSign(engine::Component* /*tapController*/, BuildSign /*sign*/) {
    return engine::GameObject::Create("Overload Sign");
}

void ClosePanelShowing(engine::Component* /*tapController*/, const PObject_Base* /*building*/) {}

std::optional<FloodLevels> RiverLevels() { return g_river ? g_river() : std::nullopt; }

void SetRiverSource(std::function<std::optional<FloodLevels>()> source) {
    g_river = std::move(source);
    riverSourceSet = static_cast<bool>(g_river);
}

bool IsNight() { return WorldStandIn::night; }
float WindSpeed() { return WorldStandIn::windSpeed; }
glm::vec3 WindDirection() { return WorldStandIn::windDirection; }

}  // namespace EnergyServices
