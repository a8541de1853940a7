// The input's part of the console's `state` JSON, and what each building shows on screen:
//   "camera": the camera rig, or null without one:
//     "position"  [x, y, z] of the rig (the pivot stands above it, over the ground)
//     "rotationY" the view's heading in degrees (the pivot's yaw)
//     "pitch"     the pivot's pitch in degrees (-90 level .. -10 eighty degrees down)
//     "zoom"      the zoom distance: how far behind the pivot the camera wants to be
//     "distance"  how far behind the pivot it is now (nearer while a hill or the water is in the way)
//     "height"    the pivot's height
//     "mode"      "move" or "rotate": what one finger does
//     "frozen"    true while nothing may move it (a building held by the finger)
//   "panel": null, or {"building": 3 (a scene object not in the building list: its name, "Harbor"), "tab": 0, "tabTitle": "Overview", "tabs": [0, 2, 8],
//                      "buttons": ["Move", "Repair", "Destroy"], "disabled": ["Move"], "open": true,
//                      "info": [["Production p/ second", "50.00"], ...]}
//            (open: grown fully, not growing or shrinking; tabs: the tab numbers shown; info: the
//            information tab's rows as drawn); on the harbor also "orders": {"view": "buy" | "progress",
//            "amounts": [4] dialled, "info": [warehouse, limit, total], "message": why the last confirm
//            was refused, "progress": [time left, containers, refund]} as drawn, and "warehouse":
//            {"stock": [4] as drawn, "containers": "standing / room"}; on a steam furnace "steam" and on the
//            nuclear plant "nuclear": {"status": "Working" | "Stopped" | "Stopping..." as drawn, "fuel": the
//            fuel's name, "stock": as drawn, "offersStart": the on/off button is green}, the plant's also
//            "step": the fuel per step as drawn, "gauge": the temperature gauge's fill
//   "connectionMode": null, or {"building": 3, "side": "input" | "output"}
//   per building:
//     "signs": ["Overload"]  the signs shown over it, with "signScreen": [x, y] and "signScale"
//     "portIcons": {"input": {"shown": true, "screen": [x, y]} | null, "output": ...}: the connection-mode
//                        port icons as drawn (shown only while connection mode is on)
#include <cmath>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "core/GameState.h"
#include "energy/GenericEnergyTechnology.h"
#include "harbor/FurnaceTechnology.h"
#include "harbor/NuclearTechnology.h"
#include "input/CameraTouchControl.h"
#include "input/InputRegistration.h"
#include "input/TapOnObject.h"
#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "ui/HomeButtonInfo.h"
#include "ui/HarborStorageWindow.h"
#include "ui/InformationPanel.h"
#include "ui/NuclearTechWindow.h"
#include "ui/ShipOrdersWindow.h"
#include "ui/SteamTechWindow.h"
#include "ui/TopWindowMenu.h"
#include "ui/UIHomeWindow.h"
#include "ui/UIPanelItem.h"

namespace {

float Round(float v, float step = 0.01f) { return std::round(v / step) * step; }

nlohmann::json CameraState() {
    const CameraTouchControl* c = engine::SceneService<CameraTouchControl>::Get();
    if (!c) return nullptr;
    const glm::vec3 p = c->RigPosition();
    const engine::GameObject* pivot = c->rot.Get();
    return {
        {"position", {Round(p.x), Round(p.y), Round(p.z)}},
        {"rotationY", Round(c->yaw)},
        {"pitch", Round(c->pitch)},
        {"zoom", Round(c->Zoom())},
        {"distance", Round(c->CameraDistance())},
        {"height", pivot ? Round(pivot->transform().position().y) : 0.0f},
        {"mode", c->rotateMode ? "rotate" : "move"},
        {"frozen", CameraTouchControl::forceNoMovement},
    };
}


// A building's index in the building list; a scene object that is not listed (the harbor, a tree or a
// rock) by its object's name.
nlohmann::json IndexOf(const PObject_Base* building) {
    const auto& list = GameManager::GameBuildings;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == building) return i;
    if (building) return building->gameObject()->name();
    return nullptr;
}

TapOnObject* Tap() { return engine::SceneService<TapOnObject>::Get(); }

nlohmann::json PanelState() {
    const TapOnObject* tap = Tap();
    if (!tap || !tap->PanelOpen()) return nullptr;
    nlohmann::json out = {{"building", IndexOf(tap->currentObj_Open.Get())}, {"open", !tap->AnimatingWindow}};
    if (const UIPanelItem* panel = tap->Panel()) {
        if (const TopWindowMenu* menu = panel->topMenu.Get()) {
            out["tab"] = menu->currentTab;
            out["tabTitle"] = menu->TitleOf(menu->currentTab);
        }
        nlohmann::json tabs = nlohmann::json::array();
        for (size_t i = 0; i < panel->ActiveWindows.size(); ++i)
            if (panel->ActiveWindows[i]) tabs.push_back(i);
        out["tabs"] = std::move(tabs);
        nlohmann::json info = nlohmann::json::array();
        if (const InformationPanel* window = panel->Information())
            for (const auto& [label, value] : window->Rows()) info.push_back({label, value});
        out["info"] = std::move(info);
        nlohmann::json buttons = nlohmann::json::array(), disabled = nlohmann::json::array();
        if (const UIHomeWindow* home = panel->homeWindow.Get())
            for (UIHomeWindow::Items item : home->ShownItems()) {
                buttons.push_back(UIHomeWindow::ItemName(item));
                const HomeButtonInfo* info = home->ButtonOf(item);
                const auto* button = info ? info->GetComponent<engine::Button>() : nullptr;
                if (button && !button->interactable) disabled.push_back(UIHomeWindow::ItemName(item));
            }
        out["buttons"] = std::move(buttons);
        out["disabled"] = std::move(disabled);
        const ShipOrdersWindow* orders = panel->Orders();
        if (orders && orders->p && orders->p.Get() == tap->currentObj_Open.Get())
            out["orders"] = {{"view", orders->InProgress() ? "progress" : "buy"},
                             {"amounts", orders->currentValues},
                             {"info", orders->InfoTexts()},
                             {"message", orders->MessageText()},
                             {"progress", orders->ProgressTexts()}};
        const PObject_Base* open = tap->currentObj_Open.Get();
        if (const auto* storage = panel->Window<HarborStorageWindow>(); storage && storage->p && storage->p.Get() == open) {
            std::vector<std::string> shown = storage->Shown();
            const std::string containers = shown.empty() ? std::string() : shown.back();
            if (!shown.empty()) shown.pop_back();
            out["warehouse"] = {{"stock", shown}, {"containers", containers}};
        }
        const auto burner = [](const FuelBurnerWindow& w) {
            const std::vector<std::string> line = w.FuelLine();
            return nlohmann::json{{"status", w.StatusShown()}, {"fuel", line[0]}, {"stock", line[1]},
                                  {"offersStart", w.OffersStart()}};
        };
        if (const auto* steam = panel->Window<SteamTechWindow>(); steam && steam->build && static_cast<const PObject_Base*>(steam->build.Get()) == open)
            out["steam"] = burner(*steam);
        if (const auto* nuclear = panel->Window<NuclearTechWindow>(); nuclear && nuclear->build && static_cast<const PObject_Base*>(nuclear->build.Get()) == open) {
            out["nuclear"] = burner(*nuclear);
            out["nuclear"]["step"] = nuclear->StepShown();
            out["nuclear"]["gauge"] = nuclear->GaugeShown();
        }
    }
    return out;
}

nlohmann::json ConnectionState() {
    const TapOnObject* tap = Tap();
    if (!tap || !tap->InConnectionMode()) return nullptr;
    return {{"building", IndexOf(tap->selectedObjectForConnection.Get())},
            {"side", tap->IsInputConnection ? "input" : "output"}};
}

// Where an interface element is drawn: its pivot on the screen, while it is shown.
nlohmann::json Drawn(const engine::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return nullptr;
    const engine::RectTransform* rect = engine::RectTransform::Of(go);
    if (!rect) return nullptr;
    const glm::vec2 p = rect->position();
    return {p.x, p.y};
}

void WriteBuilding(const PObject_Base& building, nlohmann::json& out) {
    const auto* node = dynamic_cast<const GenericEnergyTechnology*>(&building);
    if (!node) return;
    nlohmann::json signs = nlohmann::json::array();
    if (const engine::GameObject* sign = node->currentSign.Get()) {
        signs.push_back("Overload");
        out["signScreen"] = Drawn(sign);
        if (const engine::RectTransform* rect = engine::RectTransform::Of(sign)) out["signScale"] = rect->localScale().x;
    }
    out["signs"] = std::move(signs);
    const auto icon = [](const engine::Ref<engine::GameObject>& ref) -> nlohmann::json {
        const engine::GameObject* go = ref.Get();
        if (!go) return nullptr;
        return {{"shown", go->activeInHierarchy()}, {"screen", Drawn(go)}};
    };
    out["portIcons"] = {{"input", icon(node->iconRmInput)}, {"output", icon(node->iconRmOutput)}};
}

}  // namespace

void RegisterInputState() {
    GameState::RegisterSection("camera", CameraState);
    GameState::RegisterSection("panel", PanelState);
    GameState::RegisterSection("connectionMode", ConnectionState);
    GameState::RegisterBuildingFields(WriteBuilding);
}
