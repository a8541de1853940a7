// The interface's part of the console's `state` JSON:
//   "notifications": the texts shown or queued by the scene's notification service, oldest first
//                    (an empty list without one)
#include <string>

#include "core/GameState.h"
#include "ui/Notification.h"
#include "ui/UiRegistration.h"

namespace {

nlohmann::json NotificationsState() {
    nlohmann::json out = nlohmann::json::array();
    if (const Notification* service = engine::FindObjectOfType<Notification>())
        for (std::string& text : service->ShownAndQueuedTexts()) out.push_back(std::move(text));
    return out;
}

}  // namespace

void RegisterUiState() { GameState::RegisterSection("notifications", NotificationsState); }
