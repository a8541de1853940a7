// The interface's part of the console's `state` JSON:
//   "notifications": the texts shown or queued by the scene's notification service, oldest first
//                    (an empty list without one)
//   "overview": the overview window's rows as numbers, and the graphs' sample counts:
//               {"money": [total profit, island, valley, total spent, profit per second],
//                "research": [total researched, spent, per second, progress %],
//                "production": [solar, wind, steam, nuclear, hydroelectric],
//                "samples": {"day": n, "tenDays": m}}
#include <string>

#include "core/GameState.h"
#include "ui/Notification.h"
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
    GameState::RegisterSection("overview", OverviewState);
}
