// The interface's part of the console's `state` JSON:
//   "notifications": the texts shown or queued by the scene's notification service, oldest first
//                    (an empty list without one)
//   "powerFlow": null while the power-flow view is off, else {"cables": [{"cable": "12", "amount": 50,
//                "flow": "working"}, ...]}: what each cable carried in the last tick ("idle", "working",
//                "overloaded")
//   "window":        the window manager's open window (its child index), -1 for none
//   every building's "screen": where a tap lands on it, [x, y] in the pixels `tap` takes (the middle of
//                    its collider, else its position), null when that is off screen, behind the camera or
//                    on the other map
//   "tutorial": {"sequence": the sequence running (0 main screen, 1 placement, 2 building panel) or -1,
//                "balloon": the balloon showing (its index in the sequence) or -1, "text": its message,
//                "buttonReady": its "Got it" can be pressed (half a second after it showed),
//                "blocking": the full-screen blocker takes taps, "done": [3 bools], the sequences seen}
//   "offline": {"shown": the offline-bonus panel waits for the claim, "message": its text, "money",
//               "research": what the claim pays, "maxMinutes": the cap, "level": its upgrades}
//   "overview": the overview window's rows as numbers, and the graphs' sample counts:
//               {"money": [total profit, island, valley, total spent, profit per second],
//                "research": [total researched, spent, per second, progress %],
//                "production": [solar, wind, steam, nuclear, hydroelectric],
//                "samples": {"day": n, "tenDays": m}}
#include <string>

#include "core/GameState.h"
#include "platform/Render.h"
#include "energy/PObject_Base.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "ui/Notification.h"
#include "ui/PowerFlowView.h"
#include "ui/Tutorial.h"
#include "ui/TutorialBalloon.h"
#include "persistence/OfflineBonus.h"
#include "platform/SceneServices.h"
#include "ui/OverviewHistory.h"
#include "ui/OverviewPanel.h"
#include "ui/UiRegistration.h"
#include "ui/WindowManager.h"

namespace {

nlohmann::json NotificationsState() {
    nlohmann::json out = nlohmann::json::array();
    if (const Notification* service = engine::SceneService<Notification>::Get())
        for (std::string& text : service->ShownAndQueuedTexts()) out.push_back(std::move(text));
    return out;
}

nlohmann::json PowerFlowState() {
    const PowerFlowView* view = engine::FindObjectOfType<PowerFlowView>(true);
    if (!view || !view->shown()) return nullptr;
    static constexpr const char* kFlows[] = {"idle", "working", "overloaded"};
    nlohmann::json cables = nlohmann::json::array();
    for (const PowerFlowView::CableFlow& f : view->Flows())
        if (const engine::LineRenderer* line = f.line.Get())
            cables.push_back({{"cable", line->gameObject()->name()}, {"amount", f.amount},
                              {"flow", kFlows[static_cast<size_t>(f.flow)]}});
    return {{"cables", std::move(cables)}};
}

nlohmann::json TutorialState() {
    const Tutorial* tutorial = engine::SceneService<Tutorial>::Get();
    const TutorialBalloon* balloon = tutorial ? tutorial->CurrentBalloon() : nullptr;
    nlohmann::json done = nlohmann::json::array();
    for (const bool seen : Tutorial::done) done.push_back(seen);
    return {{"sequence", tutorial ? tutorial->CurrentSequence() : -1},
            {"balloon", balloon ? balloon->transform().GetSiblingIndex() : -1},
            {"text", balloon ? balloon->Message() : ""},
            {"buttonReady", balloon && balloon->ButtonReady()},
            {"blocking", tutorial && tutorial->Blocking()},
            {"done", std::move(done)}};
}

nlohmann::json OfflineState() {
    return {{"shown", OfflineBonus::panelShown},
            {"message", OfflineBonus::panelShown ? OfflineBonus::Message() : ""},
            {"money", OfflineBonus::offer.money},
            {"research", OfflineBonus::offer.research},
            {"maxMinutes", OfflineBonus::maxMinutes},
            {"level", OfflineBonus::GetCurrentUpgradeLevel()}};
}

nlohmann::json OpenWindow() {
    const WindowManager* wm = engine::SceneService<WindowManager>::Get();
    return wm ? wm->currentOpenWindow : -1;
}

void ScreenPosition(const PObject_Base& building, nlohmann::json& out) {
    const engine::Camera* camera = engine::Camera::main();
    glm::vec3 world = building.transform().position();
    if (const auto* collider = building.GetComponent<engine::Collider>(); collider && collider->isActiveAndEnabled()) {
        const engine::Bounds b = collider->bounds();
        if (!b.empty) world = b.center();
    }
    out["screen"] = nullptr;
    if (!camera || !building.childState) return;
    const glm::vec3 p = camera->WorldToScreenPoint(world);
    if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x >= static_cast<float>(engine::Screen::width()) ||
        p.y >= static_cast<float>(engine::Screen::height()))
        return;
    out["screen"] = {std::round(p.x * 10.0f) / 10.0f, std::round(p.y * 10.0f) / 10.0f};
}

nlohmann::json OverviewState() {
    const OverviewPanel::Figures f = OverviewPanel::Compute();
    return {
        {"money", f.money},
        {"research", f.research},
        {"production", f.production},
        {"samples", {{"day", OverviewHistory::Day().size()}, {"tenDays", OverviewHistory::TenDays().size()}}},
    };
}

}  // namespace

void RegisterUiState() {
    GameState::RegisterSection("notifications", NotificationsState);
    GameState::RegisterSection("powerFlow", PowerFlowState);
    GameState::RegisterSection("window", OpenWindow);
    GameState::RegisterSection("tutorial", TutorialState);
    GameState::RegisterSection("offline", OfflineState);
    GameState::RegisterBuildingFields(ScreenPosition);
    GameState::RegisterSection("overview", OverviewState);
}
