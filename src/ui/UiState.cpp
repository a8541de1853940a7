// The interface's part of the console's `state` JSON:
//   "notifications": the texts shown or queued by the scene's notification service, oldest first
//                    (an empty list without one)
//   "powerFlow": null while the power-flow view is off, else {"cables": [{"cable": "12", "amount": 50,
//                "flow": "working"}, ...]}: what each cable carried in the last tick ("idle", "working",
//                "overloaded")
//   "overview": the overview window's rows as numbers, and the graphs' sample counts:
//               {"money": [total profit, island, valley, total spent, profit per second],
//                "research": [total researched, spent, per second, progress %],
//                "production": [solar, wind, steam, nuclear, hydroelectric],
//                "samples": {"day": n, "tenDays": m}}
#include <string>

#include "core/GameState.h"
#include "platform/Render.h"
#include "ui/Notification.h"
#include "ui/PowerFlowView.h"
#include "ui/OverviewHistory.h"
#include "ui/OverviewPanel.h"
#include "ui/UiRegistration.h"

namespace {

nlohmann::json NotificationsState() {
    nlohmann::json out = nlohmann::json::array();
    if (const Notification* service = engine::FindObjectOfType<Notification>())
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
    GameState::RegisterSection("overview", OverviewState);
}
